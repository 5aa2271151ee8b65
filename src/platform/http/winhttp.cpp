#include "platform/http/winhttp.h"
#include "platform/codepage.h"
#include "platform/http/cookie_jar.h"
#include "platform/http/curl_core.h"
#include "platform/http/http_common.h"
#include "platform/http/http_syntax.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace winhttp {
namespace {

using curl_core::set_last_error;

std::u16string wide_of(LPCWSTR s, DWORD len = DWORD(-1)) {
    if (!s) return {};
    if (len == DWORD(-1)) return std::u16string(s);
    return std::u16string(s, len);
}
std::string text_of(LPCWSTR s, DWORD len = DWORD(-1)) {
    return codepage::WideCharToMultiByte(936, wide_of(s, len));
}
std::u16string wide_from(const std::string& t) {
    return codepage::MultiByteToWideChar(936, t);
}

struct SessionState {
    std::string agent;
    std::string proxy_list; // named proxy list; empty: direct
    int timeouts[4] = {0, 60000, 30000, 30000};
    cookie_jar::Jar jar; // the session's own cookies, in memory
};

struct ConnState {
    std::shared_ptr<SessionState> session;
    std::string host;
    INTERNET_PORT port = 0;
    curl_core::Connection conn;
    const void* owner = nullptr; // the request whose response the connection carries
};

using http_common::Object;

using Session = http_common::Holder<SessionState, Object::session>;
using Connect = http_common::Holder<ConnState, Object::connect>;

struct Request : http_common::RequestBase<ConnState> {
    std::string verb, object;
    bool secure = false;
    DWORD disabled = 0, security = 0;
    bool proxy_set = false;
    std::string proxy_list;
    std::string proxy_user, proxy_password, user, password;
    int timeouts[4] = {};
};

http_common::Handles<Object>& handles() {
    static http_common::Handles<Object> h;
    return h;
}

template <class T> T* find(HINTERNET h, Object::Kind kind) {
    return http_common::find_handle<T>(handles(), h, kind);
}

} // namespace

DWORD GetLastError() {
    return curl_core::last_error();
}

BOOL WinHttpCheckPlatform() {
    return 1;
}

BOOL WinHttpCrackUrl(LPCWSTR url, DWORD length, DWORD flags, URL_COMPONENTS* c) {
    if (!url || !c) {
        set_last_error(http_common::ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string u = wide_of(url, length == 0 ? DWORD(-1) : length);
    auto sep = u.find(u"://");
    if (sep == std::u16string::npos) {
        set_last_error(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
        return 0;
    }
    std::string scheme = codepage::WideCharToMultiByte(936, u.substr(0, sep));
    int nscheme = 0;
    if (http_common::equal_nocase(scheme, "http"))
        nscheme = INTERNET_SCHEME_HTTP;
    else if (http_common::equal_nocase(scheme, "https"))
        nscheme = INTERNET_SCHEME_HTTPS;
    else {
        set_last_error(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
        return 0;
    }
    std::size_t auth = sep + 3;
    std::size_t auth_end = u.find_first_of(u"/?#", auth);
    if (auth_end == std::u16string::npos) auth_end = u.size();
    std::size_t host_start = auth;
    std::size_t at = u.rfind(u'@', auth_end);
    std::size_t user_start = 0, user_len = 0, pass_start = 0, pass_len = 0;
    if (at != std::u16string::npos && at >= auth) {
        std::size_t colon = u.find(u':', auth);
        user_start = auth;
        if (colon != std::u16string::npos && colon < at) {
            user_len = colon - auth;
            pass_start = colon + 1;
            pass_len = at - colon - 1;
        } else {
            user_len = at - auth;
        }
        host_start = at + 1;
    }
    std::size_t host_end = auth_end;
    int port = nscheme == INTERNET_SCHEME_HTTPS ? 443 : 80;
    std::size_t colon = u.rfind(u':', auth_end);
    if (colon != std::u16string::npos && colon >= host_start && u.find(u']', colon) == std::u16string::npos) {
        host_end = colon;
        if (colon + 1 < auth_end) {
            long p = 0;
            for (std::size_t i = colon + 1; i < auth_end; ++i) {
                if (u[i] < u'0' || u[i] > u'9' || p > 65535) {
                    set_last_error(ERROR_WINHTTP_INVALID_URL);
                    return 0;
                }
                p = p * 10 + (u[i] - u'0');
            }
            if (p < 1 || p > 65535) {
                set_last_error(ERROR_WINHTTP_INVALID_URL);
                return 0;
            }
            port = int(p);
        }
    }
    if (host_end == host_start) {
        set_last_error(ERROR_WINHTTP_INVALID_URL);
        return 0;
    }
    std::size_t path_end = u.find_first_of(u"?#", auth_end);
    if (path_end == std::u16string::npos) path_end = u.size();
    auto put = [&](LPWSTR& ptr, DWORD& len, std::size_t start, std::size_t n) {
        if (len == 0) return true;
        if (!ptr) {
            ptr = const_cast<LPWSTR>(url) + start;
            len = DWORD(n);
            return true;
        }
        if (len <= n) {
            len = DWORD(n + 1);
            return false;
        }
        std::memcpy(ptr, url + start, n * 2);
        ptr[n] = 0;
        len = DWORD(n);
        return true;
    };
    bool ok = put(c->lpszScheme, c->dwSchemeLength, 0, sep) &
              put(c->lpszHostName, c->dwHostNameLength, host_start, host_end - host_start) &
              put(c->lpszUserName, c->dwUserNameLength, user_start, user_len) &
              put(c->lpszPassword, c->dwPasswordLength, pass_start, pass_len) &
              put(c->lpszUrlPath, c->dwUrlPathLength, auth_end, path_end - auth_end) &
              put(c->lpszExtraInfo, c->dwExtraInfoLength, path_end, u.size() - path_end);
    c->nScheme = nscheme;
    c->nPort = INTERNET_PORT(port);
    if (!ok) {
        set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    (void)flags;
    return 1;
}

HINTERNET WinHttpOpen(LPCWSTR agent, DWORD access_type, LPCWSTR proxy, LPCWSTR bypass, DWORD flags) {
    auto s = std::make_unique<Session>();
    s->state->agent = text_of(agent);
    if (access_type == WINHTTP_ACCESS_TYPE_NAMED_PROXY) s->state->proxy_list = text_of(proxy);
    return handles().add(std::move(s));
}

HINTERNET WinHttpConnect(HINTERNET session, LPCWSTR server, INTERNET_PORT port, DWORD) {
    auto* s = find<Session>(session, Object::session);
    if (!s) return nullptr;
    std::string host = text_of(server);
    if (host.empty()) {
        set_last_error(ERROR_WINHTTP_INVALID_URL);
        return nullptr;
    }
    auto c = std::make_unique<Connect>();
    c->state->session = s->state;
    c->state->host = host;
    c->state->port = port;
    return handles().add(std::move(c));
}

HINTERNET WinHttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR object, LPCWSTR, LPCWSTR referrer,
                             LPCWSTR*, DWORD flags) {
    auto* c = find<Connect>(connection, Object::connect);
    if (!c) return nullptr;
    std::string v = verb && *verb ? text_of(verb) : "GET";
    if (!http_syntax::is_token(v)) {
        set_last_error(http_common::ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto r = std::make_unique<Request>();
    r->conn = c->state;
    r->verb = v;
    r->object = object && *object ? text_of(object) : "/";
    r->secure = (flags & WINHTTP_FLAG_SECURE) != 0;
    std::memcpy(r->timeouts, c->state->session->timeouts, sizeof r->timeouts);
    if (referrer && *referrer) r->headers.apply("Referer: " + text_of(referrer), WINHTTP_ADDREQ_FLAG_ADD);
    return handles().add(std::move(r));
}

BOOL WinHttpCloseHandle(HINTERNET h) {
    return http_common::close_handle(handles(), h) ? 1 : 0;
}

BOOL WinHttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD length, DWORD modifiers) {
    auto* r = find<Request>(request, Object::request);
    return r && http_common::add_headers(r->headers, headers != nullptr,
                                         headers ? text_of(headers, length) : std::string(), modifiers);
}

BOOL WinHttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headers_length, const void* optional,
                        DWORD optional_length, DWORD, DWORD_PTR) {
    auto* r = find<Request>(request, Object::request);
    if (!r) return 0;
    if (headers && headers_length != 0)
        r->headers.apply(text_of(headers, headers_length), WINHTTP_ADDREQ_FLAG_ADD);
    ConnState& cs = *r->conn;
    SessionState& ss = *cs.session;
    curl_core::Request cr;
    cr.method = r->verb;
    cr.url = http_common::make_url(r->secure, cs.host, cs.port, r->object);
    cr.headers = r->headers.lines();
    if (optional && optional_length) cr.body.assign(static_cast<const char*>(optional), optional_length);
    curl_core::Options o;
    o.resolve_ms = r->timeouts[0];
    o.connect_ms = r->timeouts[1];
    o.send_ms = r->timeouts[2];
    o.receive_ms = r->timeouts[3];
    o.proxy = http_common::proxy_for(r->proxy_set ? r->proxy_list : ss.proxy_list, r->secure);
    o.proxy_user = r->proxy_user;
    o.proxy_password = r->proxy_password;
    o.user = r->user;
    o.password = r->password;
    o.verify_peer =
        !(r->security & (SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID));
    o.verify_host = !(r->security & SECURITY_FLAG_IGNORE_CERT_CN_INVALID);
    o.follow = !(r->disabled & WINHTTP_DISABLE_REDIRECTS);
    o.max_redirects = 10;
    o.user_agent = ss.agent;
    cs.owner = r;
    return http_common::send(cs.conn, cr, o, (r->disabled & WINHTTP_DISABLE_COOKIES) ? nullptr : &ss.jar,
                             &r->response, false)
               ? 1
               : 0;
}

BOOL WinHttpReceiveResponse(HINTERNET request, void*) {
    auto* r = find<Request>(request, Object::request);
    if (!r) return 0;
    if (r->response.sent) return 1;
    if (!r->response.requested || r->conn->owner != static_cast<const void*>(r)) {
        set_last_error(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return 0;
    }
    return http_common::receive(r->conn->conn, &r->response, false) ? 1 : 0;
}

BOOL WinHttpQueryHeaders(HINTERNET request, DWORD info_level, LPCWSTR name, void* buffer, DWORD* size,
                         DWORD* index) {
    auto* r = find<Request>(request, Object::request);
    if (!r) return 0;
    if (!r->response.sent) {
        set_last_error(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return 0;
    }
    std::string text;
    if (!http_common::query_text(r->response, info_level, &text)) return 0;
    if (info_level & WINHTTP_QUERY_FLAG_NUMBER) return http_common::number_out(text, buffer, size) ? 1 : 0;
    (void)name;
    (void)index;
    std::u16string w = wide_from(text);
    return http_common::copy_out(w.data(), DWORD(w.size() * 2), 2, buffer, size) ? 1 : 0;
}

BOOL WinHttpQueryDataAvailable(HINTERNET request, DWORD* available) {
    auto* r = find<Request>(request, Object::request);
    return r && http_common::body_available(r, available, false);
}

BOOL WinHttpReadData(HINTERNET request, void* buffer, DWORD to_read, DWORD* read) {
    auto* r = find<Request>(request, Object::request);
    if (read) *read = 0;
    return r && http_common::body_read(r, buffer, to_read, read, false);
}

BOOL WinHttpSetOption(HINTERNET h, DWORD option, const void* buffer, DWORD length) {
    Object* o = handles().find(h);
    if (!o) {
        set_last_error(http_common::ERROR_INVALID_HANDLE);
        return 0;
    }
    auto* r = o->kind == Object::request ? static_cast<Request*>(o) : nullptr;
    auto dword = [&]() -> DWORD {
        DWORD v = 0;
        if (buffer && length >= 4) std::memcpy(&v, buffer, 4);
        return v;
    };
    auto wtext = [&]() { return text_of(static_cast<LPCWSTR>(buffer), length); };
    switch (option) {
    case WINHTTP_OPTION_PROXY: {
        if (!buffer || length < sizeof(WINHTTP_PROXY_INFO)) break;
        auto* info = static_cast<const WINHTTP_PROXY_INFO*>(buffer);
        std::string list =
            info->dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY ? text_of(info->lpszProxy) : "";
        if (r) {
            r->proxy_set = true;
            r->proxy_list = list;
        } else if (o->kind == Object::session) {
            static_cast<Session*>(o)->state->proxy_list = list;
        } else {
            static_cast<Connect*>(o)->state->session->proxy_list = list;
        }
        return 1;
    }
    case WINHTTP_OPTION_DISABLE_FEATURE:
        if (!r) break;
        r->disabled |= dword();
        return 1;
    case WINHTTP_OPTION_SECURITY_FLAGS:
        if (!r) break;
        r->security = dword();
        return 1;
    case WINHTTP_OPTION_PROXY_USERNAME:
        if (!r) break;
        r->proxy_user = wtext();
        return 1;
    case WINHTTP_OPTION_PROXY_PASSWORD:
        if (!r) break;
        r->proxy_password = wtext();
        return 1;
    case WINHTTP_OPTION_USERNAME:
        if (!r) break;
        r->user = wtext();
        return 1;
    case WINHTTP_OPTION_PASSWORD:
        if (!r) break;
        r->password = wtext();
        return 1;
    default:
        break;
    }
    set_last_error(ERROR_WINHTTP_INVALID_OPTION);
    return 0;
}

BOOL WinHttpSetTimeouts(HINTERNET h, int resolve, int connect, int send, int receive) {
    Object* o = handles().find(h);
    if (!o) {
        set_last_error(http_common::ERROR_INVALID_HANDLE);
        return 0;
    }
    int* t = o->kind == Object::request   ? static_cast<Request*>(o)->timeouts
             : o->kind == Object::session ? static_cast<Session*>(o)->state->timeouts
                                          : static_cast<Connect*>(o)->state->session->timeouts;
    t[0] = resolve;
    t[1] = connect;
    t[2] = send;
    t[3] = receive;
    return 1;
}

BOOL WinHttpSetCredentials(HINTERNET request, DWORD target, DWORD scheme, LPCWSTR user, LPCWSTR password,
                           void*) {
    auto* r = find<Request>(request, Object::request);
    if (!r) return 0;
    if (scheme != WINHTTP_AUTH_SCHEME_BASIC) {
        set_last_error(http_common::ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (target == WINHTTP_AUTH_TARGET_PROXY) {
        r->proxy_user = text_of(user);
        r->proxy_password = text_of(password);
    } else {
        r->user = text_of(user);
        r->password = text_of(password);
    }
    return 1;
}

} // namespace winhttp
