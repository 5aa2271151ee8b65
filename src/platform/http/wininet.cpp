#include "platform/http/wininet.h"
#include "platform/http/cookie_jar.h"
#include "platform/http/curl_core.h"
#include "platform/http/http_common.h"
#include "platform/http/http_syntax.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace wininet {
namespace {

using curl_core::set_last_error;

std::string text_of(const char* s, DWORD len = DWORD(-1)) {
    if (!s) return {};
    return len == DWORD(-1) ? std::string(s) : std::string(s, strnlen(s, len));
}

struct SessionState {
    std::string agent;
    std::string proxy_list;
    int timeouts[3] = {60000, 30000, 30000}; // connect, send, receive
};

struct ConnState {
    std::shared_ptr<SessionState> session;
    std::string host;
    INTERNET_PORT port = 0;
    std::string user, password, proxy_user, proxy_password;
    curl_core::Connection conn;
    const void* owner = nullptr;
};

using http_common::Object;

using Session = http_common::Holder<SessionState, Object::session>;
using Connect = http_common::Holder<ConnState, Object::connect>;

struct Request : http_common::RequestBase<ConnState> {
    std::string verb, object;
    DWORD flags = 0, security = 0;
    bool decoding = false;
};

http_common::Handles<Object>& handles() {
    static http_common::Handles<Object> h;
    return h;
}

template <class T> T* find(HINTERNET h, Object::Kind kind) {
    return http_common::find_handle<T>(handles(), h, kind);
}

SessionState* session_of(Object* o) {
    if (o->kind == Object::session) return static_cast<Session*>(o)->state.get();
    if (o->kind == Object::connect) return static_cast<Connect*>(o)->state->session.get();
    return static_cast<Request*>(o)->conn->session.get();
}

ConnState* conn_of(Object* o) {
    if (o->kind == Object::connect) return static_cast<Connect*>(o)->state.get();
    if (o->kind == Object::request) return static_cast<Request*>(o)->conn.get();
    return nullptr;
}

BOOL send(Request* r, const std::string& body) {
    ConnState& cs = *r->conn;
    SessionState& ss = *cs.session;
    bool secure = (r->flags & INTERNET_FLAG_SECURE) != 0;
    curl_core::Request cr;
    cr.method = r->verb;
    cr.url = http_common::make_url(secure, cs.host, cs.port, r->object);
    cr.headers = r->headers.lines();
    cr.body = body;
    curl_core::Options o;
    o.connect_ms = ss.timeouts[0];
    o.send_ms = ss.timeouts[1];
    o.receive_ms = ss.timeouts[2];
    o.proxy = http_common::proxy_for(ss.proxy_list, secure);
    o.proxy_user = cs.proxy_user;
    o.proxy_password = cs.proxy_password;
    o.user = cs.user;
    o.password = cs.password;
    o.verify_peer =
        !(r->security & (SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID)) &&
        !(r->flags & INTERNET_FLAG_IGNORE_CERT_DATE_INVALID);
    o.verify_host = !(r->security & SECURITY_FLAG_IGNORE_CERT_CN_INVALID) &&
                    !(r->flags & INTERNET_FLAG_IGNORE_CERT_CN_INVALID);
    o.decode = r->decoding;
    o.follow = !(r->flags & INTERNET_FLAG_NO_AUTO_REDIRECT);
    o.max_redirects = 20;
    o.user_agent = ss.agent;
    cs.owner = r;
    curl_core::CookieHook* jar =
        (r->flags & INTERNET_FLAG_NO_COOKIES) ? nullptr : &cookie_jar::wininet_store();
    return http_common::run(cs.conn, cr, o, jar, &r->response, true) ? 1 : 0;
}

} // namespace

DWORD GetLastError() {
    return curl_core::last_error();
}

HINTERNET InternetOpenA(const char* agent, DWORD access_type, const char* proxy, const char*, DWORD) {
    auto s = std::make_unique<Session>();
    s->state->agent = text_of(agent);
    if (access_type == INTERNET_OPEN_TYPE_PROXY) s->state->proxy_list = text_of(proxy);
    return handles().add(std::move(s));
}

HINTERNET InternetConnectA(HINTERNET session, const char* server, INTERNET_PORT port, const char* user,
                           const char* password, DWORD service, DWORD, DWORD_PTR) {
    auto* s = find<Session>(session, Object::session);
    if (!s) return nullptr;
    std::string host = text_of(server);
    if (host.empty() || service != INTERNET_SERVICE_HTTP) {
        set_last_error(host.empty() ? ERROR_INTERNET_INVALID_URL : http_common::ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto c = std::make_unique<Connect>();
    c->state->session = s->state;
    c->state->host = host;
    c->state->port = port ? port : INTERNET_DEFAULT_HTTP_PORT;
    c->state->user = text_of(user);
    c->state->password = text_of(password);
    return handles().add(std::move(c));
}

HINTERNET HttpOpenRequestA(HINTERNET connection, const char* verb, const char* object, const char*,
                           const char* referrer, const char**, DWORD flags, DWORD_PTR) {
    auto* c = find<Connect>(connection, Object::connect);
    if (!c) return nullptr;
    std::string v = verb && *verb ? verb : "GET";
    if (!http_syntax::is_token(v)) {
        set_last_error(http_common::ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto r = std::make_unique<Request>();
    r->conn = c->state;
    r->verb = v;
    r->object = object && *object ? object : "/";
    r->flags = flags;
    if (referrer && *referrer) r->headers.apply(std::string("Referer: ") + referrer, HTTP_ADDREQ_FLAG_ADD);
    return handles().add(std::move(r));
}

BOOL InternetCloseHandle(HINTERNET h) {
    return http_common::close_handle(handles(), h) ? 1 : 0;
}

BOOL HttpAddRequestHeadersA(HINTERNET request, const char* headers, DWORD length, DWORD modifiers) {
    auto* r = find<Request>(request, Object::request);
    return r && http_common::add_headers(r->headers, headers != nullptr,
                                         headers ? text_of(headers, length) : std::string(), modifiers);
}

BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headers_length, const void* optional,
                      DWORD optional_length) {
    auto* r = find<Request>(request, Object::request);
    if (!r) return 0;
    if (headers && headers_length != 0)
        r->headers.apply(text_of(headers, headers_length), HTTP_ADDREQ_FLAG_ADD);
    std::string body;
    if (optional && optional_length) body.assign(static_cast<const char*>(optional), optional_length);
    return send(r, body);
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD info_level, void* buffer, DWORD* size, DWORD*) {
    auto* r = find<Request>(request, Object::request);
    if (!r) return 0;
    if (!r->response.sent) {
        set_last_error(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return 0;
    }
    std::string text;
    if (!http_common::query_text(r->response, info_level, &text)) return 0;
    if (info_level & HTTP_QUERY_FLAG_NUMBER) return http_common::number_out(text, buffer, size) ? 1 : 0;
    return http_common::copy_out(text.data(), DWORD(text.size()), 1, buffer, size) ? 1 : 0;
}

BOOL InternetReadFile(HINTERNET request, void* buffer, DWORD to_read, DWORD* read) {
    auto* r = find<Request>(request, Object::request);
    if (read) *read = 0;
    return r && http_common::body_read(r, buffer, to_read, read, true);
}

BOOL InternetSetOptionA(HINTERNET h, DWORD option, const void* buffer, DWORD length) {
    Object* o = handles().find(h);
    if (!o) {
        set_last_error(http_common::ERROR_INVALID_HANDLE);
        return 0;
    }
    auto dword = [&]() -> DWORD {
        DWORD v = 0;
        if (buffer && length >= 4) std::memcpy(&v, buffer, 4);
        return v;
    };
    auto text = [&]() { return text_of(static_cast<const char*>(buffer), length ? length : DWORD(-1)); };
    auto* r = o->kind == Object::request ? static_cast<Request*>(o) : nullptr;
    ConnState* c = conn_of(o);
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        session_of(o)->timeouts[0] = int(dword());
        return 1;
    case INTERNET_OPTION_SEND_TIMEOUT:
        session_of(o)->timeouts[1] = int(dword());
        return 1;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        session_of(o)->timeouts[2] = int(dword());
        return 1;
    case INTERNET_OPTION_PROXY: {
        if (!buffer || length < sizeof(INTERNET_PROXY_INFO)) break;
        auto* info = static_cast<const INTERNET_PROXY_INFO*>(buffer);
        session_of(o)->proxy_list =
            info->dwAccessType == INTERNET_OPEN_TYPE_PROXY ? text_of(info->lpszProxy) : "";
        return 1;
    }
    case INTERNET_OPTION_PROXY_USERNAME:
        if (!c) break;
        c->proxy_user = text();
        return 1;
    case INTERNET_OPTION_PROXY_PASSWORD:
        if (!c) break;
        c->proxy_password = text();
        return 1;
    case INTERNET_OPTION_USERNAME:
        if (!c) break;
        c->user = text();
        return 1;
    case INTERNET_OPTION_PASSWORD:
        if (!c) break;
        c->password = text();
        return 1;
    case INTERNET_OPTION_SECURITY_FLAGS:
        if (!r) break;
        r->security = dword();
        return 1;
    case INTERNET_OPTION_HTTP_DECODING:
        if (!r) break;
        r->decoding = dword() != 0;
        return 1;
    default:
        break;
    }
    set_last_error(ERROR_INTERNET_INVALID_OPTION);
    return 0;
}

HINTERNET InternetOpenUrlA(HINTERNET session, const char* url, const char* headers, DWORD headers_length,
                           DWORD flags, DWORD_PTR) {
    auto* s = find<Session>(session, Object::session);
    if (!s) return nullptr;
    std::string u = text_of(url);
    CURLU* cu = curl_url();
    char *scheme = nullptr, *host = nullptr, *port = nullptr, *path = nullptr, *query = nullptr;
    bool ok = curl_url_set(cu, CURLUPART_URL, u.c_str(), 0) == CURLUE_OK &&
              curl_url_get(cu, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              curl_url_get(cu, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
              curl_url_get(cu, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
    std::string object = "/";
    bool secure = false;
    if (ok) {
        std::string sch = scheme;
        secure = http_common::equal_nocase(sch, "https");
        ok = secure || http_common::equal_nocase(sch, "http");
        if (curl_url_get(cu, CURLUPART_PATH, &path, 0) == CURLUE_OK && path) object = path;
        if (curl_url_get(cu, CURLUPART_QUERY, &query, 0) == CURLUE_OK && query)
            object += std::string("?") + query;
    }
    auto c = std::make_unique<Connect>();
    if (ok) {
        std::string h = host;
        if (h.size() > 2 && h.front() == '[') h = h.substr(1, h.size() - 2);
        c->state->session = s->state;
        c->state->host = h;
        c->state->port = INTERNET_PORT(std::atoi(port));
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_free(path);
    curl_free(query);
    curl_url_cleanup(cu);
    if (!ok) {
        set_last_error(ERROR_INTERNET_INVALID_URL);
        return nullptr;
    }
    auto r = std::make_unique<Request>();
    r->conn = c->state;
    r->verb = "GET";
    r->object = object;
    r->flags = flags | (secure ? INTERNET_FLAG_SECURE : 0);
    if (headers && headers_length != 0)
        r->headers.apply(text_of(headers, headers_length), HTTP_ADDREQ_FLAG_ADD);
    if (!send(r.get(), {})) return nullptr;
    return handles().add(std::move(r));
}

BOOL InternetSetCookieA(const char* url, const char* name, const char* data) {
    if (!url || !data) {
        set_last_error(http_common::ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string line = name && *name ? std::string(name) + "=" + data : std::string(data);
    if (!cookie_jar::wininet_store().set(url, line)) {
        set_last_error(http_common::ERROR_INVALID_PARAMETER);
        return 0;
    }
    return 1;
}

BOOL InternetGetCookieA(const char* url, const char* name, char* data, DWORD* size) {
    if (!url || !size) {
        set_last_error(http_common::ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text = cookie_jar::wininet_store().get(url, name ? name : "");
    if (text.empty()) {
        *size = 0;
        set_last_error(ERROR_NO_MORE_ITEMS);
        return 0;
    }
    return http_common::copy_out(text.data(), DWORD(text.size()), 1, data, size) ? 1 : 0;
}

BOOL InternetGetConnectedState(DWORD* flags, DWORD) {
    bool up = false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a; a = a->ifa_next)
            if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
                !(a->ifa_flags & IFF_LOOPBACK))
                up = true;
        freeifaddrs(list);
    }
    if (flags) *flags = up ? INTERNET_CONNECTION_LAN : INTERNET_CONNECTION_OFFLINE;
    return up ? 1 : 0;
}

} // namespace wininet
