// The part the WinHTTP and WinINet clients have in common: their own session, connection and
// request handles, the response kept as raw header text and a body buffer, the send with its
// retries, the body read into its buffer, and the header helpers that go through the class's
// set_header. Derived supplies add_line, set_header, prepare_request, add_default_headers,
// attempt_send, read_response_headers, follow_redirect, open, read_body and redirect_url.
#pragma once
#include "platform/http/body_bytes.h"
#include "platform/http/http_syntax.h"
#include "web/http_client_common.h"

#include <algorithm>
#include <optional>

template <class Derived, class Handle> class HttpClientHandles : public HttpClientCookies {
  public:
    Handle session_handle(std::optional<Handle> handle = std::nullopt) {
        if (handle) session_ = *handle;
        return session_;
    }
    Handle connection_handle(std::optional<Handle> handle = std::nullopt) {
        if (handle) connection_ = *handle;
        return connection_;
    }
    Handle request_handle(std::optional<Handle> handle = std::nullopt) {
        if (handle) request_ = *handle;
        return request_;
    }
    void auto_headers(bool on = true) { auto_headers_ = on; }
    void reopen(const std::optional<Text>& agent = std::nullopt) {
        self().close_session();
        self().open_session(agent);
        self().reset_options();
    }
    bool send_text(const std::optional<Text>& body = std::nullopt, bool keep = false, int retries = 0) {
        Text b = body ? *body : Text();
        return send(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), keep, retries);
    }
    bool send_bytes(const std::optional<ByteSet>& body = std::nullopt, bool keep = false, int retries = 0) {
        ByteSet b = body ? *body : ByteSet();
        return send(b.data(), b.size(), keep, retries);
    }
    // The body, read from the request the first time and kept for the calls after (until the next
    // open); held once, in the buffer it was read into.
    const ByteSet& response_bytes() {
        static const ByteSet none;
        if (!request_ || content_length_ == 0) return none;
        if (body_length_ > 0) return receive_buffer_;
        std::size_t capacity = first_capacity();
        // A large earlier body's memory goes before a smaller one is read.
        if (receive_buffer_.capacity() > capacity) receive_buffer_ = ByteSet();
        receive_buffer_.clear();
        if (!body_bytes::reserve(receive_buffer_, capacity)) return none;
        self().read_body(capacity);
        body_length_ = int(receive_buffer_.size());
        return receive_buffer_;
    }
    Text response_text() { return bytes_as_text(self().response_bytes()); }
    Text response_text_utf8() { return utf8_bytes_to_text(self().response_bytes()); }
    Text response_headers() { return raw_headers_; }
    Text response_header(const Text& name) { return headers_value(raw_headers_, name); }
    Text response_cookies() { return headers_response_cookies(raw_headers_); }
    Text response_cookie(const Text& name) { return headers_response_cookie(raw_headers_, name); }
    void follow_redirects(std::optional<bool> on = std::nullopt) { redirects_disabled_ = on ? !*on : false; }
    bool set_user_agent(const Text& agent = http_defaults::user_agent) {
        return self().set_header("User-Agent", agent);
    }
    bool set_referer(const std::optional<Text>& referer = std::nullopt) {
        return self().set_header("Referer", referer ? *referer : url_);
    }
    bool set_accept(const Text& value = http_defaults::accept) { return self().set_header("Accept", value); }
    bool set_accept_language(const Text& value = http_defaults::accept_language) {
        return self().set_header("Accept-Language", value);
    }
    bool set_content_type(const Text& value = http_defaults::content_type) {
        return self().set_header("Content-Type", value);
    }
    bool set_ajax_header() { return self().set_header("x-requested-with", "XMLHttpRequest"); }
    bool set_forwarded_for(const Text& address) {
        if (!request_ || !http_syntax::is_field_value(address)) return false;
        return self().add_line("X-Forwarded-For:" + address + "\r\nCLIENT_IP:" + address +
                                   "\r\nVIA:" + address + "\r\nREMOTE_ADDR:" + address,
                               Derived::add_and_replace);
    }
    void merge_set_cookies(bool keep = false) {
        cookie_store_merge_set_cookies({cookie_store_, cookie_store_length_}, raw_headers_, keep);
    }
    void store_cookie_text(const Text& text) { system_store_cookie_text(url_, text); }
    bool send_stored_cookies() {
        Text cookies = cookie_store_sent_text(cookie_store_, cookie_store_length_);
        // A line break a caller's cookie text brought into the store must not start a header.
        if (!http_syntax::is_field_value(cookies)) return false;
        return self().add_line("Cookie:" + cookies, Derived::add_and_replace);
    }
    void redirect_hop(const Text& location, bool keep, int retries) {
        if (self().open("GET", location)) send_text(std::nullopt, keep, retries);
    }

    Handle session_ = nullptr;
    Handle connection_ = nullptr;
    Handle request_ = nullptr;
    Text host_;
    int port_ = 0;
    Text url_;
    bool is_post_ = false;
    ByteSet receive_buffer_; // the body read so far
    int body_length_ = 0;
    int content_length_ = 0; // -1: the response gives none
    Text raw_headers_;
    bool auto_headers_ = true;
    int cookie_mode_ = 0;
    bool redirects_disabled_ = false;
    int redirect_hops_ = 0;
    bool proxy_credentials_pending_ = false;
    Text proxy_user_;
    Text proxy_password_;
    bool ignore_cert_errors_ = false;

  protected:
    Derived& self() { return static_cast<Derived&>(*this); }

    // The request options, the default headers, up to retries + 1 attempts (only the two
    // connection errors go round again), then the headers, cookies and redirects.
    bool send(const std::uint8_t* data, std::size_t n, bool keep, int retries) {
        if (!request_) return false;
        self().prepare_request();
        if (auto_headers_) self().add_default_headers(n > 0);
        bool done = false;
        for (int attempt = 0; attempt <= retries && !done; ++attempt) {
            unsigned error = self().attempt_send(data, n);
            if (error == 0)
                done = true;
            else if (!Derived::retried(error))
                return false;
        }
        if (!done) return false;
        self().read_response_headers(keep);
        self().follow_redirect(keep, retries);
        return true;
    }

    // Capacity of the body buffer for `need` bytes, in the steps that keep reallocations few; a
    // buffer that has to grow at least doubles (never past a known length), so a large body is
    // moved a few times rather than once per step.
    std::size_t grown_capacity(std::size_t need, std::size_t last, std::size_t capacity) const {
        std::size_t step;
        if (content_length_ == -1 || need > std::size_t(content_length_))
            step = need + 10240;
        else if (std::size_t(content_length_) - last > 1048576)
            step = std::min(need + 1048576, first_capacity()); // the known length is reserved whole
        else
            step = std::size_t(content_length_);
        if (step <= capacity) return capacity;
        std::size_t doubled = capacity * 2;
        if (content_length_ != -1 && need <= std::size_t(content_length_))
            doubled = std::min(doubled, std::size_t(content_length_));
        return std::max(step, doubled);
    }
    // The body buffer grown to `capacity` bytes; false (the buffer as it was) if it cannot be.
    bool grow_buffer(std::size_t capacity) { return body_bytes::reserve(receive_buffer_, capacity); }
    // Room at the end of the body buffer for one read of up to `capacity` in all; its length.
    std::size_t read_room(std::size_t capacity) const {
        return std::min(capacity - receive_buffer_.size(), body_bytes::kReadPiece);
    }
    // One read into the body buffer: `read(at, room, &got)`; false when it failed.
    template <class Read> bool read_into_body(std::size_t room, Read read) {
        std::size_t before = receive_buffer_.size();
        std::uint8_t* at = body_bytes::grow(receive_buffer_, room);
        if (!at) return false;
        std::uint32_t got = 0;
        bool ok = read(at, std::uint32_t(room), &got);
        receive_buffer_.resize(before + (ok ? got : 0));
        return ok;
    }
    // The handle set_option addresses: 1 the connection, 2 the request, else the session.
    Handle handle_of(int which) const { return which == 1 ? connection_ : which == 2 ? request_ : session_; }
    // A length the response gives is reserved whole, so the body is never moved while it grows;
    // one byte more lets the read that finds the end go without growing.
    std::size_t first_capacity() const {
        return content_length_ == -1 ? 10240 : std::size_t(content_length_) + 1;
    }
    void clear_session_members() {
        request_ = connection_ = session_ = nullptr;
        receive_buffer_ = ByteSet();
        body_length_ = content_length_ = port_ = 0;
        redirects_disabled_ = proxy_credentials_pending_ = false;
        raw_headers_.clear();
        proxy_user_.clear();
        proxy_password_.clear();
        host_.clear();
        url_.clear();
    }
};
