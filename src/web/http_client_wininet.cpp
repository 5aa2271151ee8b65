#include "web/http_client_wininet.h"
#include "platform/http/http_syntax.h"

#include <cstdlib>

using namespace wininet;

HttpClientWinInet::HttpClientWinInet() {
    if (!g_process_heap) g_process_heap = GetProcessHeap();
    open_session();
    reset_options();
}

HttpClientWinInet::~HttpClientWinInet() {
    close_session();
}

void HttpClientWinInet::open_session(const std::optional<Text>& agent) {
    Text a = agent ? *agent : Text(http_defaults::user_agent);
    session_ = InternetOpenA(a.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    grow_buffer(10240);
}

void HttpClientWinInet::close_session() {
    for (HINTERNET h : {request_, connection_, session_})
        if (h) InternetCloseHandle(h);
    clear_session_members();
}

void HttpClientWinInet::reset_options() {
    auto_headers_ = true;
    cookie_mode_ = 1;
    http_decoding_ = true;
    ignore_cert_errors_ = false;
    cookie_store_ = "; ";
    cookie_store_length_ = 2;
    set_timeouts();
}

bool HttpClientWinInet::add_line(const Text& line, unsigned flags) {
    return HttpAddRequestHeadersA(request_, line.c_str(), DWORD(line.size()), flags);
}

void HttpClientWinInet::add_default_headers(bool has_body) {
    add_line("Accept:*/*", HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    add_line("Accept-Language:zh-cn", HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    if (is_post_ || has_body)
        add_line(Text("Content-Type:") + http_defaults::content_type, HTTP_ADDREQ_FLAG_ADD_IF_NEW);
}

void HttpClientWinInet::prepare_request() {
    if (proxy_credentials_pending_) {
        InternetSetOptionA(connection_, INTERNET_OPTION_PROXY_USERNAME, proxy_user_.c_str(),
                           DWORD(proxy_user_.size()));
        InternetSetOptionA(connection_, INTERNET_OPTION_PROXY_PASSWORD, proxy_password_.c_str(),
                           DWORD(proxy_password_.size()));
        proxy_credentials_pending_ = false;
        proxy_user_.clear();
        proxy_password_.clear();
    }
    if (ignore_cert_errors_) {
        DWORD v = 0x1F380;
        InternetSetOptionA(request_, INTERNET_OPTION_SECURITY_FLAGS, &v, 4);
    }
    if (http_decoding_) {
        DWORD on = 1;
        InternetSetOptionA(request_, INTERNET_OPTION_HTTP_DECODING, &on, 4);
    }
    if (cookie_mode_ == 1) send_stored_cookies();
}

bool HttpClientWinInet::read_response_headers(bool keep) {
    DWORD size = 0;
    HttpQueryInfoA(request_, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
    if (size < 1) {
        content_length_ = -1;
        return false;
    }
    Text buffer(size, ' ');
    if (!HttpQueryInfoA(request_, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &size, nullptr)) {
        content_length_ = -1;
        return false;
    }
    raw_headers_ = bytes_as_text(to_bytes(buffer.substr(0, size)));
    content_length_ = headers_content_length(raw_headers_);
    if (cookie_mode_ == 1) merge_set_cookies(keep);
    return true;
}

void HttpClientWinInet::follow_redirect(bool keep, int retries) {
    if (cookie_mode_ == 1 && !redirects_disabled_) follow_redirect_loop(*this, keep, retries);
}

bool HttpClientWinInet::open(const Text& verb, const Text& url) {
    if (!session_) return false;
    url_ = normalise_url(url);
    Text host, path;
    int port = 0;
    if (!split_url(url_, &scheme_, &host, &port, &path)) return false;
    body_length_ = content_length_ = 0;
    raw_headers_.clear();
    if (request_) InternetCloseHandle(request_);
    request_ = nullptr;
    if (!(connection_ && host == host_ && port == port_)) {
        if (connection_) InternetCloseHandle(connection_);
        connection_ = InternetConnectA(session_, host.c_str(), INTERNET_PORT(port), nullptr, nullptr,
                                       INTERNET_SERVICE_HTTP, 0, 0);
        if (!connection_) return false;
        host_ = host;
        port_ = port;
    }
    Text v = verb.empty() ? Text("GET") : ascii_upper(verb);
    // A verb that is no token would not stay on the request line: no request is opened for it.
    if (!http_syntax::is_token(v)) return false;
    if (!verb.empty() && auto_headers_) is_post_ = v == "POST";
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    if (ignore_cert_errors_)
        flags |= INTERNET_FLAG_IGNORE_CERT_CN_INVALID | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID;
    if (cookie_mode_ == 1 || redirects_disabled_) flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (cookie_mode_ == 1) flags |= INTERNET_FLAG_NO_COOKIES;
    flags |= scheme_ == "https://" ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
    request_ = HttpOpenRequestA(connection_, v.c_str(), path.c_str(), "HTTP/1.1", nullptr, nullptr, flags, 0);
    return request_ != nullptr;
}

void HttpClientWinInet::read_body(std::size_t capacity) {
    auto read = [this](std::uint8_t* at, DWORD n, DWORD* got) {
        return InternetReadFile(request_, at, n, got) != 0;
    };
    bool ok = read_into_body(read_room(capacity), read);
    std::size_t got = receive_buffer_.size();
    while (ok && got > 0) {
        std::size_t total = receive_buffer_.size();
        std::size_t next = grown_capacity(total, got, capacity);
        // Room for at least one more read, so the end of the body is seen.
        if (next <= total) next = total + 10240;
        if (next > capacity && !grow_buffer(next)) break;
        capacity = std::max(capacity, next);
        ok = read_into_body(read_room(capacity), read);
        got = receive_buffer_.size() - total;
    }
}

Text HttpClientWinInet::query_text(unsigned level) {
    if (!request_) return {};
    DWORD size = 0;
    HttpQueryInfoA(request_, level, nullptr, &size, nullptr);
    if (size == 0) return {};
    Text buffer(size, ' ');
    if (!HttpQueryInfoA(request_, level, buffer.data(), &size, nullptr)) return {};
    return buffer.substr(0, size);
}

int HttpClientWinInet::status() {
    return std::atoi(query_text(HTTP_QUERY_STATUS_CODE).c_str());
}
Text HttpClientWinInet::status_text() {
    return query_text(HTTP_QUERY_STATUS_TEXT);
}

Text HttpClientWinInet::redirect_url(bool absolute) {
    return headers_redirect_url(raw_headers_, absolute, url_, scheme_ + host_ + ":" + std::to_string(port_));
}

bool HttpClientWinInet::set_timeouts(int connect, int send, int receive) {
    if (!session_) return false;
    DWORD values[3] = {DWORD(connect), DWORD(send), DWORD(receive)};
    InternetSetOptionA(session_, INTERNET_OPTION_CONNECT_TIMEOUT, &values[0], 4);
    InternetSetOptionA(session_, INTERNET_OPTION_SEND_TIMEOUT, &values[1], 4);
    InternetSetOptionA(session_, INTERNET_OPTION_RECEIVE_TIMEOUT, &values[2], 4);
    return true;
}

bool HttpClientWinInet::set_proxy(const Text& server, const Text& user, const Text& password) {
    if (!session_) return false;
    if (server.empty()) {
        INTERNET_PROXY_INFO info{INTERNET_OPEN_TYPE_DIRECT, "", ""};
        return InternetSetOptionA(session_, INTERNET_OPTION_PROXY, &info, sizeof info);
    }
    if (request_) {
        InternetSetOptionA(connection_, INTERNET_OPTION_PROXY_USERNAME, user.c_str(), DWORD(user.size()));
        InternetSetOptionA(connection_, INTERNET_OPTION_PROXY_PASSWORD, password.c_str(),
                           DWORD(password.size()));
    } else {
        proxy_credentials_pending_ = true;
        proxy_user_ = user;
        proxy_password_ = password;
    }
    INTERNET_PROXY_INFO info{INTERNET_OPEN_TYPE_PROXY, server.c_str(), ""};
    return InternetSetOptionA(session_, INTERNET_OPTION_PROXY, &info, sizeof info);
}

bool HttpClientWinInet::set_credentials(const Text& user, const Text& password) {
    if (!connection_) return false;
    if (!InternetSetOptionA(connection_, INTERNET_OPTION_USERNAME, user.c_str(), DWORD(user.size())))
        return false;
    return InternetSetOptionA(connection_, INTERNET_OPTION_PASSWORD, password.c_str(),
                              DWORD(password.size()));
}

bool HttpClientWinInet::set_option(int which, unsigned option, int value, unsigned size) {
    HINTERNET h = handle_of(which);
    if (!h) return false;
    return InternetSetOptionA(h, option, &value, size);
}

bool HttpClientWinInet::set_header(const Text& name, const Text& value, unsigned flags) {
    // One header per call: a line break in the value would start another one.
    if (!request_ || !http_syntax::is_token(name) || !http_syntax::is_field_value(value)) return false;
    return add_line(name + ":" + value, flags);
}

bool HttpClientWinInet::remove_header(const Text& name) {
    if (!request_ || !http_syntax::is_token(name)) return false;
    return add_line(name + ":", HTTP_ADDREQ_FLAG_REPLACE);
}

void HttpClientWinInet::set_cookies(const Text& text) {
    if (cookie_mode_ == 2)
        store_cookie_text(text);
    else
        merge_cookies(text);
}

unsigned HttpClientWinInet::attempt_send(const std::uint8_t* data, std::size_t n) {
    return HttpSendRequestA(request_, nullptr, 0, data, DWORD(n)) ? 0 : GetLastError();
}
