// HTTP client over the request object "WinHttp.WinHttpRequest.5.1". Operations in the class's
// own order; members keep their names with a trailing underscore.
#pragma once
#include "platform/http/winhttp_request.h"
#include "platform/text.h"
#include "web/http_client_common.h"

#include <optional>

// The store's operations answer only in cookie mode 1.
class HttpClientWinHttpCom : public HttpClientCookies {
  public:
    using Variant = winhttp_com::Variant;

    HttpClientWinHttpCom();  // construct: open_session, reset_options
    ~HttpClientWinHttpCom(); // destroy: close_session
    HttpClientWinHttpCom(const HttpClientWinHttpCom& other) = default; // shares the object
    HttpClientWinHttpCom& operator=(const HttpClientWinHttpCom& other) = default;

    void open_session();
    void close_session();
    void reset_options();
    void merge_set_cookies(bool keep = false);
    void store_set_cookies(bool keep = false);
    void store_cookie_text(const Text& text);
    void send_stored_cookies();
    void send_system_cookies();
    void add_default_headers(bool has_body);
    void prepare_request();
    void finish_response(bool keep = false);
    void follow_redirect(bool keep = false);
    winhttp_com::WinHttpRequestPtr com_object(winhttp_com::WinHttpRequestPtr object = nullptr);
    Text last_error();
    void auto_headers(bool on = true) { auto_headers_ = on; }
    void cookie_mode(int mode = 1);
    void reopen();
    // An empty verb variable counts as omitted: "GET" is used and written back.
    void open(Text& verb, const Text& url, bool async = false);
    void open(const Text& url);
    void send_bytes(const std::optional<ByteSet>& body = std::nullopt, bool keep = false);
    void send_text(const std::optional<Text>& body = std::nullopt, bool keep = false);
    bool wait_for_response(long seconds = 0);
    void abort();
    const ByteSet& response_bytes();
    Text response_text();
    Text native_response_text();
    Text response_text_utf8();
    ByteSet response_stream();
    int status();
    Text status_text();
    Text response_headers();
    Text response_header(const Text& name);
    Text response_cookies();
    Text response_cookie(const Text& name);
    Text redirect_url(bool absolute = false);
    void set_timeouts(long resolve = 10000, long connect = 15000, long send = 120000, long receive = 300000);
    void set_proxy(const Text& server = {}, const Text& user = {}, const Text& password = {});
    void set_credentials(const Text& user, const Text& password, int flags = 0);
    void set_client_certificate(const Text& name);
    void set_auto_logon_policy(int policy);
    Variant option(int index, std::optional<long> int_value = {}, std::optional<Text> text_value = {},
                   std::optional<ByteSet> bytes_value = {}, std::optional<Variant> any_value = {});
    void follow_redirects(bool on = true);
    void ignore_cert_errors(bool on = true);
    void set_header(const Text& name, const Text& value);
    void remove_header(const Text& name);
    void set_cookies(const Text& text);
    void set_user_agent(const Text& agent = "Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2)");
    void set_referer(const std::optional<Text>& referer = std::nullopt);
    void set_accept(const Text& value = "*/*");
    void set_accept_language(const Text& value = "zh-cn");
    void set_content_type(const Text& value = "application/x-www-form-urlencoded");
    void set_ajax_header();
    void set_forwarded_for(const Text& address);
    Text stored_cookies();
    Text stored_cookies(const Text& text);
    Text cookie_value(const Text& name, bool with_name = false);
    bool merge_cookies(const Text& text);
    bool delete_cookies(const Text& text);

    // The redirect loop's step (follow_redirect_loop).
    void redirect_hop(const Text& location, bool keep, int retries);

    winhttp_com::WinHttpRequestPtr request_object_;
    Text url_;
    bool is_post_ = false;
    bool async_ = false;
    bool auto_headers_ = true;
    bool user_agent_set_ = false;
    bool content_type_set_ = false;
    bool accept_language_set_ = false;
    int cookie_mode_ = 0;
    bool follow_redirects_ = true;
    int redirect_hops_ = 0;

  private:
    void send_with(const Variant* body, bool has_body, bool keep);
    void note_header(const Text& name);
};
