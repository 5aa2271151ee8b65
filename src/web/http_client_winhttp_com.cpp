#include "web/http_client_winhttp_com.h"
#include "platform/http/http_syntax.h"
#include "platform/script_control/automation.h"
#include "web/http_client_common.h"

using winhttp_com::WinHttpRequestOption_EnableRedirects;
using winhttp_com::WinHttpRequestOption_SslErrorIgnoreFlags;

HttpClientWinHttpCom::HttpClientWinHttpCom() {
    open_session();
    reset_options();
}

HttpClientWinHttpCom::~HttpClientWinHttpCom() {
    close_session();
}

void HttpClientWinHttpCom::open_session() {
    script_control::CoInitialize(nullptr);
    request_object_ = winhttp_com::create_object("WinHttp.WinHttpRequest.5.1");
}

void HttpClientWinHttpCom::close_session() {
    if (!request_object_) return;
    request_object_.reset();
    script_control::CoUninitialize();
}

void HttpClientWinHttpCom::reset_options() {
    auto_headers_ = true;
    cookie_mode_ = 0;
    follow_redirects_ = true;
    if (request_object_) request_object_->set_Option(WinHttpRequestOption_SslErrorIgnoreFlags, 0L);
    cookie_store_ = "; ";
    cookie_store_length_ = 2;
}

void HttpClientWinHttpCom::merge_set_cookies(bool keep) {
    cookie_store_merge_set_cookies({cookie_store_, cookie_store_length_}, response_headers(), keep);
}

void HttpClientWinHttpCom::store_set_cookies(bool keep) {
    system_store_set_cookies(url_, response_headers(), keep);
}

void HttpClientWinHttpCom::store_cookie_text(const Text& text) {
    system_store_cookie_text(url_, text);
}

void HttpClientWinHttpCom::send_stored_cookies() {
    if (request_object_)
        request_object_->SetRequestHeader("Cookie",
                                          cookie_store_sent_text(cookie_store_, cookie_store_length_));
}

void HttpClientWinHttpCom::send_system_cookies() {
    Text cookies = system_cookie_text(url_);
    if (!cookies.empty() && request_object_) request_object_->SetRequestHeader("Cookie", cookies);
}

void HttpClientWinHttpCom::add_default_headers(bool has_body) {
    if (!request_object_) return;
    if (!user_agent_set_) request_object_->SetRequestHeader("User-Agent", Text(http_defaults::user_agent));
    if (!accept_language_set_)
        request_object_->SetRequestHeader("Accept-Language", Text(http_defaults::accept_language));
    if (!content_type_set_ && (is_post_ || has_body))
        request_object_->SetRequestHeader("Content-Type", Text(http_defaults::content_type));
}

void HttpClientWinHttpCom::prepare_request() {
    if (cookie_mode_ == 1)
        send_stored_cookies();
    else if (cookie_mode_ == 2)
        send_system_cookies();
}

void HttpClientWinHttpCom::finish_response(bool keep) {
    if (async_) return;
    if (cookie_mode_ == 1)
        merge_set_cookies(keep);
    else if (cookie_mode_ == 2)
        store_set_cookies(keep);
    if (follow_redirects_) follow_redirect(false);
}

void HttpClientWinHttpCom::follow_redirect(bool keep) {
    follow_redirect_loop(*this, keep, 0);
}

void HttpClientWinHttpCom::redirect_hop(const Text& location, bool, int) {
    Text verb = "GET";
    open(verb, location);
    send_text(std::nullopt, false);
}

winhttp_com::WinHttpRequestPtr HttpClientWinHttpCom::com_object(winhttp_com::WinHttpRequestPtr object) {
    if (object) request_object_ = std::move(object);
    return request_object_;
}

Text HttpClientWinHttpCom::last_error() {
    return request_object_ ? request_object_->LastErrorText() : Text();
}

void HttpClientWinHttpCom::cookie_mode(int mode) {
    cookie_mode_ = (mode < 0 || mode > 2) ? 0 : mode;
    if (!request_object_) return;
    if (cookie_mode_ == 0) {
        if (follow_redirects_) request_object_->set_Option(WinHttpRequestOption_EnableRedirects, true);
    } else {
        request_object_->set_Option(WinHttpRequestOption_EnableRedirects, false);
    }
}

void HttpClientWinHttpCom::reopen() {
    close_session();
    open_session();
    reset_options();
}

void HttpClientWinHttpCom::open(Text& verb, const Text& url, bool async) {
    async_ = async;
    if (verb.empty()) verb = "GET";
    if (auto_headers_) {
        is_post_ = ascii_lower(verb) == "post";
        user_agent_set_ = accept_language_set_ = content_type_set_ = false;
    }
    url_ = normalise_url(url);
    if (request_object_) request_object_->Open(verb, url_, async_);
}

void HttpClientWinHttpCom::open(const Text& url) {
    Text verb;
    open(verb, url);
}

void HttpClientWinHttpCom::send_with(const Variant* body, bool has_body, bool keep) {
    prepare_request();
    if (auto_headers_) add_default_headers(has_body);
    if (request_object_) {
        if (!body)
            request_object_->Send();
        else if (auto* t = std::get_if<Text>(body))
            request_object_->Send(*t);
        else
            request_object_->Send(std::get<ByteSet>(*body));
    }
    finish_response(keep);
}

void HttpClientWinHttpCom::send_bytes(const std::optional<ByteSet>& body, bool keep) {
    if (!body) return send_with(nullptr, false, keep);
    Variant v = *body;
    send_with(&v, true, keep);
}

void HttpClientWinHttpCom::send_text(const std::optional<Text>& body, bool keep) {
    if (!body) return send_with(nullptr, false, keep);
    Variant v = *body;
    send_with(&v, true, keep);
}

bool HttpClientWinHttpCom::wait_for_response(long seconds) {
    return request_object_ && request_object_->WaitForResponse(seconds);
}

void HttpClientWinHttpCom::abort() {
    if (request_object_) request_object_->Abort();
}

const ByteSet& HttpClientWinHttpCom::response_bytes() {
    static const ByteSet none;
    return request_object_ ? request_object_->ResponseBody() : none;
}
Text HttpClientWinHttpCom::response_text() {
    return bytes_as_text(response_bytes());
}
Text HttpClientWinHttpCom::native_response_text() {
    return request_object_ ? request_object_->ResponseText() : Text();
}
Text HttpClientWinHttpCom::response_text_utf8() {
    return utf8_bytes_to_text(response_bytes());
}
ByteSet HttpClientWinHttpCom::response_stream() {
    return request_object_ ? request_object_->ResponseStream() : ByteSet();
}
int HttpClientWinHttpCom::status() {
    return request_object_ ? int(request_object_->Status()) : 0;
}
Text HttpClientWinHttpCom::status_text() {
    return request_object_ ? request_object_->StatusText() : Text();
}
Text HttpClientWinHttpCom::response_headers() {
    return request_object_ ? request_object_->GetAllResponseHeaders() : Text();
}
Text HttpClientWinHttpCom::response_header(const Text& name) {
    return request_object_ ? request_object_->GetResponseHeader(name) : Text();
}
Text HttpClientWinHttpCom::response_cookies() {
    return headers_response_cookies(response_headers());
}
Text HttpClientWinHttpCom::response_cookie(const Text& name) {
    return headers_response_cookie(response_headers(), name);
}

Text HttpClientWinHttpCom::redirect_url(bool absolute) {
    Text scheme, host;
    int port = 0;
    split_url(url_, &scheme, &host, &port);
    return headers_redirect_url(response_headers(), absolute, url_,
                                scheme + host + ":" + std::to_string(port));
}

void HttpClientWinHttpCom::set_timeouts(long resolve, long connect, long send, long receive) {
    if (request_object_) request_object_->SetTimeouts(resolve, connect, send, receive);
}

void HttpClientWinHttpCom::set_proxy(const Text& server, const Text& user, const Text& password) {
    if (!request_object_) return;
    if (server.empty()) {
        request_object_->SetProxy(winhttp_com::HTTPREQUEST_PROXYSETTING_DIRECT, "", "");
        return;
    }
    request_object_->SetProxy(winhttp_com::HTTPREQUEST_PROXYSETTING_PROXY, server, "");
    if (!user.empty() || !password.empty()) set_credentials(user, password, 1);
}

void HttpClientWinHttpCom::set_credentials(const Text& user, const Text& password, int flags) {
    if (request_object_) request_object_->SetCredentials(user, password, flags);
}

void HttpClientWinHttpCom::set_client_certificate(const Text& name) {
    if (request_object_) request_object_->SetClientCertificate(name);
}

void HttpClientWinHttpCom::set_auto_logon_policy(int policy) {
    if (request_object_) request_object_->SetAutoLogonPolicy(policy);
}

HttpClientWinHttpCom::Variant HttpClientWinHttpCom::option(int index, std::optional<long> int_value,
                                                           std::optional<Text> text_value,
                                                           std::optional<ByteSet> bytes_value,
                                                           std::optional<Variant> any_value) {
    if (!request_object_) return {};
    if (int_value)
        request_object_->set_Option(index, *int_value);
    else if (text_value)
        request_object_->set_Option(index, *text_value);
    else if (bytes_value)
        request_object_->set_Option(index, *bytes_value);
    else if (any_value)
        request_object_->set_Option(index, *any_value);
    return request_object_->Option(index);
}

void HttpClientWinHttpCom::follow_redirects(bool on) {
    follow_redirects_ = on;
    if (request_object_) request_object_->set_Option(WinHttpRequestOption_EnableRedirects, on);
}

void HttpClientWinHttpCom::ignore_cert_errors(bool on) {
    if (request_object_)
        request_object_->set_Option(WinHttpRequestOption_SslErrorIgnoreFlags, on ? 0x3300L : 0L);
}

void HttpClientWinHttpCom::note_header(const Text& name) {
    if (!auto_headers_) return;
    Text lower = ascii_lower(name);
    if (lower == "user-agent") user_agent_set_ = true;
    if (lower == "accept-language") accept_language_set_ = true;
    if (lower == "content-type") content_type_set_ = true;
}

void HttpClientWinHttpCom::set_header(const Text& name, const Text& value) {
    if (name.empty()) return;
    if (cookie_mode_ > 0 && ascii_lower(name) == "cookie") return set_cookies(value);
    // The object refuses a header that would not stay one line; then no default gives way to it.
    if (http_syntax::is_token(name) && http_syntax::is_field_value(value)) note_header(name);
    if (request_object_) request_object_->SetRequestHeader(name, value);
}

void HttpClientWinHttpCom::remove_header(const Text& name) {
    if (name.empty()) return;
    if (http_syntax::is_token(name)) note_header(name);
    if (request_object_) request_object_->SetRequestHeader(name, 0L);
}

void HttpClientWinHttpCom::set_cookies(const Text& text) {
    if (cookie_mode_ == 0) {
        if (request_object_) request_object_->SetRequestHeader("Cookie", text);
    } else if (cookie_mode_ == 1) {
        merge_cookies(text);
    } else {
        store_cookie_text(text);
    }
}

void HttpClientWinHttpCom::set_user_agent(const Text& agent) {
    if (auto_headers_) user_agent_set_ = true;
    if (request_object_) request_object_->SetRequestHeader("User-Agent", agent);
}

void HttpClientWinHttpCom::set_referer(const std::optional<Text>& referer) {
    if (request_object_) request_object_->SetRequestHeader("Referer", referer ? *referer : url_);
}

void HttpClientWinHttpCom::set_accept(const Text& value) {
    if (request_object_) request_object_->SetRequestHeader("Accept", value);
}

void HttpClientWinHttpCom::set_accept_language(const Text& value) {
    if (auto_headers_) accept_language_set_ = true;
    if (request_object_) request_object_->SetRequestHeader("Accept-Language", value);
}

void HttpClientWinHttpCom::set_content_type(const Text& value) {
    if (auto_headers_) content_type_set_ = true;
    if (request_object_) request_object_->SetRequestHeader("Content-Type", value);
}

void HttpClientWinHttpCom::set_ajax_header() {
    if (request_object_) request_object_->SetRequestHeader("x-requested-with", Text("XMLHttpRequest"));
}

void HttpClientWinHttpCom::set_forwarded_for(const Text& address) {
    if (!request_object_) return;
    for (const char* name : {"X-Forwarded-For", "CLIENT_IP", "VIA", "REMOTE_ADDR"})
        request_object_->SetRequestHeader(name, address);
}

Text HttpClientWinHttpCom::stored_cookies() {
    return cookie_mode_ == 1 ? HttpClientCookies::stored_cookies() : Text();
}

Text HttpClientWinHttpCom::stored_cookies(const Text& text) {
    return cookie_mode_ == 1 ? HttpClientCookies::stored_cookies(text) : Text();
}

Text HttpClientWinHttpCom::cookie_value(const Text& name, bool with_name) {
    return cookie_mode_ == 1 ? HttpClientCookies::cookie_value(name, with_name) : Text();
}

bool HttpClientWinHttpCom::merge_cookies(const Text& text) {
    return cookie_mode_ == 1 && HttpClientCookies::merge_cookies(text);
}

bool HttpClientWinHttpCom::delete_cookies(const Text& text) {
    return cookie_mode_ == 1 && HttpClientCookies::delete_cookies(text);
}
