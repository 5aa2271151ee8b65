// One HTTP request in one call over the WinHttpRequest object, the WinHTTP functions or the
// WinINet functions. Pointer parameters are the caller's variables (in/out or out); a null
// pointer is a parameter that was not passed. Method numbers: 0 GET, 1 POST, 2 HEAD (3 PUT for
// http_fetch_winhttp_api); others are GET.
#pragma once
#include "platform/http/winhttp_request.h"
#include "platform/text.h"
#include "web/http_fetch_helpers.h"

#include <functional>

ByteSet http_fetch_winhttp_com(const Text& url, int method = 0, const Text& body = {},
                               Text* cookies = nullptr, Text* response_cookies = nullptr,
                               Text* headers = nullptr, Text* response_headers = nullptr,
                               int* status = nullptr, bool no_redirects = false,
                               const ByteSet& body_bytes = {}, const Text& proxy = {}, int timeout = 0,
                               const Text& proxy_user = {}, const Text& proxy_password = {},
                               int proxy_credential_flag = 1,
                               winhttp_com::WinHttpRequestPtr request_object = nullptr,
                               bool ignore_cert_errors = false);

// The page text decoded by the character set it declares; failures leave "7xx ..." in *status_text.
Text http_fetch_winhttp_api(const Text& url, int method = 0, const Text& body = {}, Text* cookies = nullptr,
                            Text* response_cookies = nullptr, const Text& headers = {},
                            Text* response_headers = nullptr, bool no_redirects = false,
                            const Text& user = {}, const Text& password = {}, const Text& proxy = {},
                            const Text& proxy_user = {}, const Text& proxy_password = {}, int timeout = 0,
                            Text* location = nullptr, Text* status_text = nullptr,
                            ByteSet* body_bytes = nullptr);

ByteSet http_fetch_wininet(const Text& url, int method = 0, const Text& body = {}, Text* cookies = nullptr,
                           Text* response_cookies = nullptr, Text* headers = nullptr,
                           Text* response_headers = nullptr, bool no_redirects = false,
                           ByteSet* body_bytes = nullptr, const Text& proxy = {});

// What "process pending window messages" runs inside http_fetch_winhttp_api; the page sets it.
void http_fetch_set_message_pump(std::function<void()> pump);
