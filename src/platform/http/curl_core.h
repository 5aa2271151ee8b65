// The libcurl core under the three Windows HTTP layers: one easy handle per connection object,
// header lines kept as received but each ended by CR LF, the body handed out as it arrives, our
// own redirect loop (so a cookie store can see every hop) and the errors mapped to Windows'
// numbers. Private to src/platform/http.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace curl_core {

using DWORD = std::uint32_t;

enum class Failure {
    none,
    invalid_url,
    name_not_resolved,
    cannot_connect,
    timeout,
    connection_reset,
    connection_aborted,
    invalid_response,
    cert_unknown_ca,
    cert_date,
    cert_name,
    secure_channel,
    redirect_failed,
    internal,
};

// The Windows error number of a failure; WinINet and WinHTTP differ only for a reset connection.
DWORD win_error(Failure f, bool wininet);

// The thread's last error, shared by the layers' GetLastError.
DWORD last_error();
void set_last_error(DWORD e);

// A cookie store the transfer consults on every hop.
class CookieHook {
  public:
    virtual ~CookieHook() = default;
    // "name=value; ..." for the URL, or empty.
    virtual std::string cookie_header(const std::string& url) = 0;
    // One call per Set-Cookie value of a response.
    virtual void take_set_cookie(const std::string& url, const std::string& set_cookie) = 0;
};

struct Options {
    // The host name's resolve has its own bound when given (<= 0 no limit); without one it counts
    // under the connect bound.
    std::optional<long> resolve_ms;
    long connect_ms = 15000;  // <= 0 no limit
    long send_ms = 120000;    // idle limit while the body goes out
    long receive_ms = 300000; // idle limit while waiting for and reading the response
    std::string proxy;        // "host:port", empty for none
    std::string proxy_user, proxy_password;
    std::string user, password; // server Basic credentials
    bool verify_peer = true;    // certificate chain and dates
    bool verify_host = true;    // certificate name
    bool decode = false;        // gzip/deflate
    bool follow = false;
    int max_redirects = 10;
    std::string user_agent;
};

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
};

class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // send() then receive(). A transfer still running on this connection is dropped.
    bool start(const Request& req, const Options& opt, CookieHook* cookies = nullptr);
    // Returns once the request is written (resolve, connect, request line, headers and body).
    // false: see failure(); a failure after the request is out shows in receive().
    bool send(const Request& req, const Options& opt, CookieHook* cookies = nullptr);
    // Waits for the final response's headers, following redirects when asked. false: see failure().
    bool receive();
    Failure failure() const { return failure_; }
    std::string error_text() const { return error_text_; }

    const std::string& raw_headers() const { return raw_; }
    int status() const { return status_; }
    std::string reason() const { return reason_; }
    std::string url() const { return url_; } // of the response, after redirects

    // Bytes ready to read; blocks until some arrive or the body ends (then 0).
    // false when the body broke off (reset, truncated, time-out) and nothing is left.
    bool available(std::size_t* n);
    // Reads up to n bytes; 0 at the end. false on a failure while reading.
    bool read(void* buf, std::size_t n, std::size_t* got);
    // Drops a running transfer (its connection is closed).
    void cancel();
    // Lets a short rest of the body come in, so the connection stays open for the next request,
    // else drops the transfer.
    void release();

  private:
    bool begin_hop();
    bool resolve_host(); // the name the hop connects to, within the resolve bound
    bool wait_headers();
    bool pump();    // one round; false when the transfer has finished
    void perform(); // what curl can do now, without waiting
    void aim_prefault(const void* buf);
    void finish(int code);
    void fail(Failure f);
    // Faults in the pages of the read's buffer a piece ahead of the next k bytes.
    void prefault_target(std::size_t k);

    void* multi_ = nullptr;
    void* easy_ = nullptr;
    void* header_list_ = nullptr;
    bool running_ = false;
    bool paused_ = false; // the body waits in curl until pending_ is read
    bool done_ = false;
    bool headers_done_ = false;
    bool discard_body_ = false;
    bool uploading_ = false;
    bool request_out_ = false; // the request's head is written
    std::size_t body_out_ = 0; // bytes of the request body written
    Failure failure_ = Failure::none;
    std::string error_text_;
    char errbuf_[256] = {};
    std::string raw_;
    std::vector<std::string> set_cookies_;
    std::string location_;
    int status_ = 0;
    std::string reason_;
    std::string url_;
    // The request of the hop under way, with what the hop loop needs.
    Request req_;
    Options opt_;
    CookieHook* cookies_ = nullptr;
    std::string origin_;
    int hops_ = 0;
    void* resolve_list_ = nullptr;
    std::string pending_;
    std::size_t pending_off_ = 0;
    char* target_ = nullptr; // the buffer of a read waiting for bytes
    std::size_t target_cap_ = 0, target_len_ = 0;
    std::uintptr_t prefault_begin_ = 0, prefault_end_ = 0; // pages of read buffers faulted in
    std::uint64_t progress_ = 0;                           // header lines and body pieces seen
    long send_ms_ = 0, receive_ms_ = 0;
    std::chrono::steady_clock::time_point last_activity_;
    double last_ul_ = 0, last_dl_ = 0;

    friend struct Callbacks;
};

} // namespace curl_core
