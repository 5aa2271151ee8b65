// HTTP client over the WinINet functions: GBK texts straight through, WinINet's own cookie store
// for cookie mode 2, no cookie mode 0. Operations in the class's own order; the ones shared with
// the WinHTTP client live in HttpClientHandles.
#pragma once
#include "platform/http/wininet.h"
#include "platform/text.h"
#include "web/http_client_handles.h"

#include <optional>

class HttpClientWinInet : public HttpClientHandles<HttpClientWinInet, wininet::HINTERNET> {
  public:
    using HINTERNET = wininet::HINTERNET;
    static constexpr unsigned add_and_replace =
        wininet::HTTP_ADDREQ_FLAG_ADD | wininet::HTTP_ADDREQ_FLAG_REPLACE;
    static bool retried(unsigned error) {
        return error == wininet::ERROR_INTERNET_CANNOT_CONNECT ||
               error == wininet::ERROR_INTERNET_CONNECTION_RESET;
    }

    HttpClientWinInet();  // construct: the process heap, open_session, reset_options
    ~HttpClientWinInet(); // destroy: close_session
    HttpClientWinInet(const HttpClientWinInet&) = delete;
    HttpClientWinInet& operator=(const HttpClientWinInet&) = delete;

    void open_session(const std::optional<Text>& agent = std::nullopt);
    void close_session();
    void reset_options();
    void add_default_headers(bool has_body);
    void prepare_request();
    bool read_response_headers(bool keep = false);
    void follow_redirect(bool keep, int retries);
    void cookie_mode(int mode = 1) { cookie_mode_ = (mode < 1 || mode > 2) ? 1 : mode; }
    bool open(const Text& verb, const Text& url);
    int status();
    Text status_text();
    Text redirect_url(bool absolute = false);
    bool set_timeouts(int connect = 15000, int send = 120000, int receive = 300000);
    bool set_proxy(const Text& server = {}, const Text& user = {}, const Text& password = {});
    bool set_credentials(const Text& user, const Text& password);
    bool set_option(int which, unsigned option, int value, unsigned size = 4);
    void ignore_cert_errors(bool on = true) { ignore_cert_errors_ = on; }
    void http_decoding(bool on = true) { http_decoding_ = on; }
    bool set_header(const Text& name, const Text& value, unsigned flags = add_and_replace);
    bool remove_header(const Text& name);
    void set_cookies(const Text& text);

    // Steps HttpClientHandles calls.
    bool add_line(const Text& line, unsigned flags);
    unsigned attempt_send(const std::uint8_t* data, std::size_t n);
    void read_body(std::size_t capacity); // into receive_buffer_, reserved for `capacity` bytes

    Text scheme_; // "http://" or "https://"
    bool http_decoding_ = true;

  private:
    Text query_text(unsigned level);
};
