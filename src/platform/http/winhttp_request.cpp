#include "platform/http/winhttp_request.h"
#include "platform/codepage.h"
#include "platform/http/adodb_stream.h"
#include "platform/http/body_bytes.h"
#include "platform/http/curl_core.h"
#include "platform/http/http_common.h"
#include "platform/http/http_syntax.h"

#include <algorithm>
#include <cstdlib>

namespace winhttp_com {
namespace {

constexpr HRESULT hresult_of(std::uint32_t win32) {
    return HRESULT(0x80070000u | (win32 & 0xFFFF));
}

Text message_of(std::uint32_t err) {
    switch (err) {
    case 12002:
        return "操作超时"_gbk;
    case 12005:
        return "URL 无效"_gbk;
    case 12006:
        return "无法识别 URL 的协议"_gbk;
    case 12007:
        return "无法解析服务器的名称或地址"_gbk;
    case 12019:
        return "句柄的状态不正确，无法执行请求的操作"_gbk;
    case 12029:
        return "无法与服务器建立连接"_gbk;
    case 12030:
        return "与服务器的连接意外终止"_gbk;
    case 12037:
        return "证书已过期或尚未生效"_gbk;
    case 12038:
        return "证书中的主机名无效或不匹配"_gbk;
    case 12045:
        return "证书颁发机构无效或不正确"_gbk;
    case 12150:
        return "找不到请求的标头"_gbk;
    case 12152:
        return "服务器返回的响应无效或无法识别"_gbk;
    case 12156:
        return "重定向失败"_gbk;
    case 12157:
        return "安全通道出错"_gbk;
    case 0x57:
        return "参数错误"_gbk;
    default:
        return "内部错误"_gbk;
    }
}

std::string charset_of(const std::string& content_type) {
    std::string lower;
    for (char c : content_type)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    auto p = lower.find("charset=");
    if (p == std::string::npos) return {};
    std::string cs = content_type.substr(p + 8);
    auto end = cs.find_first_of("; \t");
    if (end != std::string::npos) cs.resize(end);
    if (cs.size() >= 2 && cs.front() == '"' && cs.back() == '"') cs = cs.substr(1, cs.size() - 2);
    return cs;
}

} // namespace

struct WinHttpRequest::State {
    curl_core::Connection conn;
    Text method, url;
    bool async = false;
    bool opened = false;
    bool sent = false;
    http_common::HeaderList headers;
    std::map<int, Variant> options;
    long timeouts[4] = {0, 60000, 30000, 30000};
    int proxy_setting = HTTPREQUEST_PROXYSETTING_DEFAULT;
    Text proxy_server;
    Text user, password, proxy_user, proxy_password;
    std::string raw;
    int status = 0;
    std::string reason;
    ByteSet body; // read straight into, and handed out from here
};

WinHttpRequest::WinHttpRequest() : s_(std::make_unique<State>()) {
    s_->options[WinHttpRequestOption_UserAgentString] =
        Text("Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)");
    s_->options[WinHttpRequestOption_SslErrorIgnoreFlags] = 0L;
    s_->options[WinHttpRequestOption_EnableRedirects] = true;
    s_->options[WinHttpRequestOption_MaxAutomaticRedirects] = 10L;
}

WinHttpRequest::~WinHttpRequest() = default;

void WinHttpRequest::fail(HRESULT hr) {
    hr_ = hr;
    error_text_ = message_of(std::uint32_t(hr) & 0xFFFF);
}

void WinHttpRequest::Open(const Text& method, const Text& url, bool async) {
    s_->conn.cancel();
    s_->opened = false;
    s_->sent = false;
    s_->headers.clear();
    s_->raw.clear();
    s_->status = 0;
    s_->reason.clear();
    s_->body = ByteSet(); // a large body's memory goes with it
    auto sep = url.find("://");
    std::string scheme = sep == Text::npos ? "" : url.substr(0, sep);
    if (!http_common::equal_nocase(scheme, "http") && !http_common::equal_nocase(scheme, "https")) {
        fail(hresult_of(12006));
        return;
    }
    if (method.empty() || url.size() <= sep + 3) {
        fail(hresult_of(12005));
        return;
    }
    // The verb goes onto the request line as it is: anything but a token could end the line.
    if (!http_syntax::is_token(method)) {
        fail(HRESULT(0x80070057)); // E_INVALIDARG
        return;
    }
    s_->method = method;
    s_->url = url;
    s_->async = async;
    s_->opened = true;
}

void WinHttpRequest::SetRequestHeader(const Text& name, const Variant& value) {
    if (!s_->opened) {
        fail(hresult_of(12019));
        return;
    }
    Text v;
    if (auto* t = std::get_if<Text>(&value)) {
        v = *t;
    } else if (auto* n = std::get_if<long>(&value)) {
        // A number 0 drops the header; other numbers go out as their digits.
        if (*n != 0) v = std::to_string(*n);
    } else if (auto* b = std::get_if<bool>(&value)) {
        v = *b ? "True" : "False";
    }
    // One header per call: a line break in the name or value would smuggle in another one.
    if (!http_syntax::is_token(name) || !http_syntax::is_field_value(v)) {
        fail(HRESULT(0x80070057)); // E_INVALIDARG
        return;
    }
    s_->headers.apply(name + ": " + v, http_common::ADDREQ_FLAG_ADD | http_common::ADDREQ_FLAG_REPLACE);
}

void WinHttpRequest::Send() {
    send_body({});
}
void WinHttpRequest::Send(const Text& body) {
    send_body(to_bytes(codepage::gbk_to_utf8(body)));
}
void WinHttpRequest::Send(const ByteSet& body) {
    send_body(body);
}

void WinHttpRequest::send_body(const ByteSet& body) {
    if (!s_->opened) {
        fail(hresult_of(12019));
        return;
    }
    curl_core::Request r;
    r.method = s_->method;
    for (auto& c : r.method)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    r.url = http_common::escape_url(s_->url);
    r.headers = s_->headers.lines();
    r.body.assign(body.begin(), body.end());
    curl_core::Options o;
    o.resolve_ms = s_->timeouts[0];
    o.connect_ms = s_->timeouts[1];
    o.send_ms = s_->timeouts[2];
    o.receive_ms = s_->timeouts[3];
    if (s_->proxy_setting == HTTPREQUEST_PROXYSETTING_PROXY)
        o.proxy =
            http_common::proxy_for(s_->proxy_server, http_common::equal_nocase(r.url.substr(0, 5), "https"));
    o.proxy_user = s_->proxy_user;
    o.proxy_password = s_->proxy_password;
    o.user = s_->user;
    o.password = s_->password;
    long ignore = 0;
    if (auto* v = std::get_if<long>(&s_->options[WinHttpRequestOption_SslErrorIgnoreFlags])) ignore = *v;
    o.verify_peer = !(ignore & (0x0100 | 0x2000));
    o.verify_host = !(ignore & 0x1000);
    const Variant& redirects = s_->options[WinHttpRequestOption_EnableRedirects];
    o.follow = std::holds_alternative<bool>(redirects)   ? std::get<bool>(redirects)
               : std::holds_alternative<long>(redirects) ? std::get<long>(redirects) != 0
                                                         : true;
    if (auto* v = std::get_if<long>(&s_->options[WinHttpRequestOption_MaxAutomaticRedirects]))
        o.max_redirects = int(*v);
    if (auto* v = std::get_if<Text>(&s_->options[WinHttpRequestOption_UserAgentString])) o.user_agent = *v;
    s_->sent = false;
    s_->body = ByteSet(); // a large body's memory goes with it
    if (!s_->conn.start(r, o, nullptr)) {
        fail(hresult_of(curl_core::win_error(s_->conn.failure(), false)));
        return;
    }
    s_->raw = s_->conn.raw_headers();
    s_->status = s_->conn.status();
    s_->reason = s_->conn.reason();
    s_->sent = true;
    // The object reads the whole body before Send returns, straight into the body. A length the
    // answer gives is reserved whole (and a byte more, for the read that finds the end), so the
    // body is never moved while it grows.
    ByteSet& in = s_->body;
    unsigned long long expect =
        std::strtoull(http_common::header_value(s_->raw, "Content-Length").c_str(), nullptr, 10);
    if (expect > 0 && expect < (1ull << 40)) body_bytes::reserve(in, std::size_t(expect) + 1);
    while (true) {
        if (in.capacity() == in.size() &&
            !body_bytes::reserve(in, std::max<std::size_t>(in.capacity() * 2, in.size() + 262144)))
            break;
        const std::size_t before = in.size();
        const std::size_t room = std::min(in.capacity() - before, body_bytes::kReadPiece);
        std::uint8_t* at = body_bytes::grow(in, room);
        if (!at) break;
        std::size_t got = 0;
        bool ok = s_->conn.read(at, room, &got);
        in.resize(before + got);
        if (!ok) {
            fail(hresult_of(curl_core::win_error(s_->conn.failure(), false)));
            break;
        }
        if (got == 0) break;
    }
}

bool WinHttpRequest::WaitForResponse(long) {
    return s_->sent;
}

void WinHttpRequest::Abort() {
    s_->conn.cancel();
    s_->sent = false;
}

void WinHttpRequest::SetTimeouts(long resolve, long connect, long send, long receive) {
    s_->timeouts[0] = resolve;
    s_->timeouts[1] = connect;
    s_->timeouts[2] = send;
    s_->timeouts[3] = receive;
}

void WinHttpRequest::SetProxy(int setting, const Text& server, const Text&) {
    s_->proxy_setting = setting;
    s_->proxy_server = setting == HTTPREQUEST_PROXYSETTING_PROXY ? server : Text();
}

void WinHttpRequest::SetCredentials(const Text& user, const Text& password, int flags) {
    if (flags == HTTPREQUEST_SETCREDENTIALS_FOR_PROXY) {
        s_->proxy_user = user;
        s_->proxy_password = password;
    } else {
        s_->user = user;
        s_->password = password;
    }
}

void WinHttpRequest::SetClientCertificate(const Text&) {}
void WinHttpRequest::SetAutoLogonPolicy(int) {}

Text WinHttpRequest::GetAllResponseHeaders() {
    if (!s_->sent) {
        fail(hresult_of(12019));
        return {};
    }
    // All header lines after the status line, each ended by CR LF.
    auto nl = s_->raw.find('\n');
    return nl == std::string::npos ? Text() : s_->raw.substr(nl + 1);
}

Text WinHttpRequest::GetResponseHeader(const Text& name) {
    if (!s_->sent) {
        fail(hresult_of(12019));
        return {};
    }
    Text v = http_common::header_value(s_->raw, name);
    if (v.empty()) fail(hresult_of(12150));
    return v;
}

Variant WinHttpRequest::Option(int index) const {
    if (index == WinHttpRequestOption_URL) return s_->url;
    auto it = s_->options.find(index);
    return it == s_->options.end() ? Variant() : it->second;
}

void WinHttpRequest::set_Option(int index, const Variant& value) {
    if (index == WinHttpRequestOption_URL) return;
    s_->options[index] = value;
}

const ByteSet& WinHttpRequest::ResponseBody() const {
    static const ByteSet none;
    return s_->sent ? s_->body : none;
}
ByteSet WinHttpRequest::ResponseStream() {
    return ResponseBody();
}

Text WinHttpRequest::ResponseText() {
    if (!s_->sent) return {};
    std::string cs = charset_of(http_common::header_value(s_->raw, "Content-Type"));
    std::u16string wide;
    const ByteSet& body = s_->body;
    if (cs.empty() || !adodb::decode_charset(body, cs, &wide)) adodb::decode_charset(body, "utf-8", &wide);
    return codepage::WideCharToMultiByte(936, wide);
}

long WinHttpRequest::Status() {
    return s_->sent ? s_->status : 0;
}
Text WinHttpRequest::StatusText() {
    return s_->sent ? Text(s_->reason) : Text();
}

WinHttpRequestPtr create_object(const Text& progid) {
    if (!http_common::equal_nocase(progid, "WinHttp.WinHttpRequest.5.1")) return nullptr;
    return std::make_shared<WinHttpRequest>();
}

} // namespace winhttp_com
