// HTTP client over the WinHTTP functions: own handles, one connection kept while host and port
// stay the same, the body read into a growing buffer on the process heap, send retries after a
// connection error. Texts cross to WinHTTP as UTF-16. Operations in the class's own order; the
// ones shared with the WinINet client live in HttpClientHandles.
#pragma once
#include "platform/http/winhttp.h"
#include "platform/text.h"
#include "web/http_client_handles.h"

#include <optional>

class HttpClientWinHttpApi : public HttpClientHandles<HttpClientWinHttpApi, winhttp::HINTERNET> {
  public:
    using HINTERNET = winhttp::HINTERNET;
    static constexpr unsigned add_and_replace =
        winhttp::WINHTTP_ADDREQ_FLAG_ADD | winhttp::WINHTTP_ADDREQ_FLAG_REPLACE;
    static bool retried(unsigned error) {
        return error == winhttp::ERROR_WINHTTP_CANNOT_CONNECT ||
               error == winhttp::ERROR_WINHTTP_CONNECTION_ERROR;
    }

    HttpClientWinHttpApi();  // construct: the process heap, open_session, reset_options
    ~HttpClientWinHttpApi(); // destroy: close_session
    HttpClientWinHttpApi(const HttpClientWinHttpApi&) = delete;
    HttpClientWinHttpApi& operator=(const HttpClientWinHttpApi&) = delete;

    void open_session(const std::optional<Text>& agent = std::nullopt);
    void close_session();
    void reset_options();
    void store_set_cookies(bool keep = false);
    bool send_system_cookies();
    void add_default_headers(bool has_body);
    void prepare_request();
    bool read_response_headers(bool keep = false);
    void follow_redirect(bool keep, int retries);
    void cookie_mode(int mode = 1) { cookie_mode_ = (mode < 0 || mode > 2) ? 0 : mode; }
    bool open(const Text& verb, const Text& url);
    int status();
    Text status_text();
    Text redirect_url(bool absolute = false);
    bool set_timeouts(int resolve = 10000, int connect = 15000, int send = 120000, int receive = 300000);
    bool set_proxy(const Text& server = {}, const Text& user = {}, const Text& password = {});
    bool set_credentials(const Text& user, const Text& password, unsigned target = 0, unsigned scheme = 1);
    bool set_option(int which, unsigned option, int value, unsigned size = 4);
    bool set_header(const Text& name, const Text& value, unsigned flags = add_and_replace);
    bool remove_header(const Text& name);
    void set_cookies(const Text& text);

    // Steps HttpClientHandles calls.
    bool add_line(const Text& line, unsigned flags);
    unsigned attempt_send(const std::uint8_t* data, std::size_t n);
    void read_body(std::size_t capacity); // into receive_buffer_, reserved for `capacity` bytes

    int scheme_ = 0; // 2: https

  private:
    void disable_own_cookies();
    Text query_text(unsigned level);
};
