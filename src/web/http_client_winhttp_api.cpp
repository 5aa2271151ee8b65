#include "web/http_client_winhttp_api.h"
#include "platform/http/http_syntax.h"
#include "platform/codepage.h"
#include "web/http_client_common.h"

#include <cstdlib>
#include <cstring>

using namespace winhttp;

namespace {

std::u16string to_wide(const Text& text, int* characters = nullptr) {
    ByteSet b = text_to_utf16_bytes(text, 936, characters);
    std::u16string w(b.size() / 2, u'\0');
    if (!b.empty()) std::memcpy(w.data(), b.data(), b.size());
    if (!w.empty()) w.pop_back(); // the terminator; c_str() keeps one
    return w;
}

} // namespace

HttpClientWinHttpApi::HttpClientWinHttpApi() {
    if (!g_process_heap) g_process_heap = GetProcessHeap();
    open_session();
    reset_options();
}

HttpClientWinHttpApi::~HttpClientWinHttpApi() {
    close_session();
}

void HttpClientWinHttpApi::open_session(const std::optional<Text>& agent) {
    std::u16string a = to_wide(agent ? *agent : Text(http_defaults::user_agent));
    session_ = WinHttpOpen(a.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
    grow_buffer(10240);
}

void HttpClientWinHttpApi::close_session() {
    for (HINTERNET h : {request_, connection_, session_})
        if (h) WinHttpCloseHandle(h);
    clear_session_members();
}

void HttpClientWinHttpApi::reset_options() {
    auto_headers_ = true;
    cookie_mode_ = 0;
    ignore_cert_errors_ = false;
    cookie_store_ = "; ";
    cookie_store_length_ = 2;
    if (session_) WinHttpSetTimeouts(session_, 10000, 15000, 120000, 300000);
}

void HttpClientWinHttpApi::store_set_cookies(bool keep) {
    system_store_set_cookies(url_, raw_headers_, keep);
}

bool HttpClientWinHttpApi::add_line(const Text& line, unsigned flags) {
    int n = 0;
    std::u16string w = to_wide(line, &n);
    return WinHttpAddRequestHeaders(request_, w.c_str(), DWORD(n), flags);
}

bool HttpClientWinHttpApi::send_system_cookies() {
    Text cookies = system_cookie_text(url_);
    if (cookies.empty() || !http_syntax::is_field_value(cookies)) return false;
    return add_line("Cookie:" + cookies, add_and_replace);
}

void HttpClientWinHttpApi::add_default_headers(bool has_body) {
    add_line("Accept:*/*", WINHTTP_ADDREQ_FLAG_ADD_IF_NEW);
    add_line("Accept-Language:zh-cn", WINHTTP_ADDREQ_FLAG_ADD_IF_NEW);
    add_line("Cache-Control:no-cache", WINHTTP_ADDREQ_FLAG_ADD_IF_NEW);
    if (is_post_ || has_body)
        add_line(Text("Content-Type:") + http_defaults::content_type, WINHTTP_ADDREQ_FLAG_ADD_IF_NEW);
}

void HttpClientWinHttpApi::disable_own_cookies() {
    DWORD v = WINHTTP_DISABLE_COOKIES;
    WinHttpSetOption(request_, WINHTTP_OPTION_DISABLE_FEATURE, &v, 4);
}

void HttpClientWinHttpApi::prepare_request() {
    if (proxy_credentials_pending_) {
        int n = 0;
        std::u16string u = to_wide(proxy_user_, &n);
        WinHttpSetOption(request_, WINHTTP_OPTION_PROXY_USERNAME, u.c_str(), DWORD(n));
        std::u16string p = to_wide(proxy_password_, &n);
        WinHttpSetOption(request_, WINHTTP_OPTION_PROXY_PASSWORD, p.c_str(), DWORD(n));
        proxy_credentials_pending_ = false;
        proxy_user_.clear();
        proxy_password_.clear();
    }
    if (redirects_disabled_ || cookie_mode_ > 0) {
        DWORD v = WINHTTP_DISABLE_REDIRECTS;
        WinHttpSetOption(request_, WINHTTP_OPTION_DISABLE_FEATURE, &v, 4);
    }
    if (ignore_cert_errors_) {
        DWORD v = 0x3300;
        WinHttpSetOption(request_, WINHTTP_OPTION_SECURITY_FLAGS, &v, 4);
        ignore_cert_errors_ = false;
    }
    if (cookie_mode_ != 0) {
        disable_own_cookies();
        if (cookie_mode_ == 1)
            send_stored_cookies();
        else
            send_system_cookies();
    }
}

bool HttpClientWinHttpApi::read_response_headers(bool keep) {
    DWORD size = 0;
    WinHttpQueryHeaders(request_, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size, nullptr);
    if (size < 1) {
        content_length_ = -1;
        return false;
    }
    ByteSet buffer(size, 0);
    if (!WinHttpQueryHeaders(request_, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, buffer.data(), &size,
                             nullptr)) {
        content_length_ = -1;
        return false;
    }
    raw_headers_ = utf16_bytes_to_text(buffer);
    content_length_ = headers_content_length(raw_headers_);
    if (cookie_mode_ == 1)
        merge_set_cookies(keep);
    else if (cookie_mode_ == 2)
        store_set_cookies(keep);
    return true;
}

void HttpClientWinHttpApi::follow_redirect(bool keep, int retries) {
    if (cookie_mode_ != 0 && !redirects_disabled_) follow_redirect_loop(*this, keep, retries);
}

bool HttpClientWinHttpApi::open(const Text& verb, const Text& url) {
    if (!session_) return false;
    url_ = normalise_url(url);
    int n = 0;
    std::u16string wurl = to_wide(url_, &n);
    URL_COMPONENTS uc{};
    uc.dwStructSize = sizeof uc;
    uc.dwSchemeLength = uc.dwHostNameLength = uc.dwUrlPathLength = uc.dwExtraInfoLength = DWORD(-1);
    if (!WinHttpCrackUrl(wurl.c_str(), DWORD(n), 0, &uc)) return false;
    body_length_ = content_length_ = 0;
    raw_headers_.clear();
    if (request_) WinHttpCloseHandle(request_);
    request_ = nullptr;
    Text host = codepage::WideCharToMultiByte(936, std::u16string(uc.lpszHostName, uc.dwHostNameLength));
    if (!(connection_ && host == host_ && uc.nPort == port_)) {
        if (connection_) WinHttpCloseHandle(connection_);
        std::u16string whost = to_wide(host);
        connection_ = WinHttpConnect(session_, whost.c_str(), uc.nPort, 0);
        if (!connection_) return false;
        host_ = host;
        port_ = uc.nPort;
    }
    Text v = verb.empty() ? Text("GET") : ascii_upper(verb);
    // A verb that is no token would not stay on the request line: no request is opened for it.
    if (!http_syntax::is_token(v)) return false;
    if (!verb.empty() && auto_headers_) is_post_ = v == "POST";
    // A URL without a path still keeps its query.
    std::u16string object = std::u16string(uc.lpszUrlPath, uc.dwUrlPathLength);
    if (object.empty()) object.push_back(u'/');
    object += std::u16string(uc.lpszExtraInfo, uc.dwExtraInfoLength);
    DWORD flags = uc.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    scheme_ = uc.nScheme;
    std::u16string wverb = to_wide(v);
    request_ =
        WinHttpOpenRequest(connection_, wverb.c_str(), object.c_str(), nullptr, nullptr, nullptr, flags);
    return request_ != nullptr;
}

void HttpClientWinHttpApi::read_body(std::size_t capacity) {
    auto read = [this](std::uint8_t* at, DWORD n, DWORD* got) {
        return WinHttpReadData(request_, at, n, got) != 0;
    };
    while (true) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request_, &available) || available < 1) break;
        std::size_t need = receive_buffer_.size() + available;
        if (need > capacity) {
            std::size_t next = grown_capacity(need, need, capacity);
            if (!grow_buffer(next)) break;
            capacity = next;
        }
        if (!read_into_body(std::max<std::size_t>(available, read_room(capacity)), read)) break;
    }
}

Text HttpClientWinHttpApi::query_text(unsigned level) {
    if (!request_) return {};
    DWORD size = 0;
    WinHttpQueryHeaders(request_, level, nullptr, nullptr, &size, nullptr);
    if (size == 0) return {};
    ByteSet buffer(size + 2, 0);
    if (!WinHttpQueryHeaders(request_, level, nullptr, buffer.data(), &size, nullptr)) return {};
    return utf16_bytes_to_text(buffer);
}

int HttpClientWinHttpApi::status() {
    return std::atoi(query_text(WINHTTP_QUERY_STATUS_CODE).c_str());
}
Text HttpClientWinHttpApi::status_text() {
    return query_text(WINHTTP_QUERY_STATUS_TEXT);
}

Text HttpClientWinHttpApi::redirect_url(bool absolute) {
    Text base =
        Text(scheme_ == INTERNET_SCHEME_HTTPS ? "https://" : "http://") + host_ + ":" + std::to_string(port_);
    return headers_redirect_url(raw_headers_, absolute, url_, base);
}

bool HttpClientWinHttpApi::set_timeouts(int resolve, int connect, int send, int receive) {
    if (!session_) return false;
    return WinHttpSetTimeouts(session_, resolve, connect, send, receive);
}

bool HttpClientWinHttpApi::set_proxy(const Text& server, const Text& user, const Text& password) {
    if (!session_) return false;
    if (server.empty()) {
        WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr};
        return WinHttpSetOption(session_, WINHTTP_OPTION_PROXY, &info, sizeof info);
    }
    if (request_) {
        int n = 0;
        std::u16string u = to_wide(user, &n);
        WinHttpSetOption(request_, WINHTTP_OPTION_PROXY_USERNAME, u.c_str(), DWORD(n));
        std::u16string p = to_wide(password, &n);
        WinHttpSetOption(request_, WINHTTP_OPTION_PROXY_PASSWORD, p.c_str(), DWORD(n));
    } else {
        proxy_credentials_pending_ = true;
        proxy_user_ = user;
        proxy_password_ = password;
    }
    std::u16string s = to_wide(server);
    WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NAMED_PROXY, s.data(), nullptr};
    return WinHttpSetOption(session_, WINHTTP_OPTION_PROXY, &info, sizeof info);
}

bool HttpClientWinHttpApi::set_credentials(const Text& user, const Text& password, unsigned target,
                                           unsigned scheme) {
    if (!request_) return false;
    std::u16string u = to_wide(user), p = to_wide(password);
    return WinHttpSetCredentials(request_, target, scheme, u.c_str(), p.c_str(), nullptr);
}

bool HttpClientWinHttpApi::set_option(int which, unsigned option, int value, unsigned size) {
    HINTERNET h = handle_of(which);
    if (!h) return false;
    return WinHttpSetOption(h, option, &value, size);
}

bool HttpClientWinHttpApi::set_header(const Text& name, const Text& value, unsigned flags) {
    // One header per call: a line break in the value would start another one.
    if (!request_ || !http_syntax::is_token(name) || !http_syntax::is_field_value(value)) return false;
    if (cookie_mode_ == 0 && ascii_lower(name) == "cookie") disable_own_cookies();
    return add_line(name + ":" + value, flags);
}

bool HttpClientWinHttpApi::remove_header(const Text& name) {
    if (!request_ || !http_syntax::is_token(name)) return false;
    if (cookie_mode_ == 0 && ascii_lower(name) == "cookie") disable_own_cookies();
    return add_line(name + ":", WINHTTP_ADDREQ_FLAG_REPLACE);
}

void HttpClientWinHttpApi::set_cookies(const Text& text) {
    if (cookie_mode_ == 0) {
        if (request_) disable_own_cookies();
        set_header("Cookie", text);
    } else if (cookie_mode_ == 1) {
        merge_cookies(text);
    } else {
        store_cookie_text(text);
    }
}

unsigned HttpClientWinHttpApi::attempt_send(const std::uint8_t* data, std::size_t n) {
    if (WinHttpSendRequest(request_, nullptr, 0, data, DWORD(n), DWORD(n), 0) &&
        WinHttpReceiveResponse(request_, nullptr))
        return 0;
    return GetLastError();
}
