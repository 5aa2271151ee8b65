#include "web/http_fetch.h"
#include "platform/codepage.h"
#include "platform/http/adodb_stream.h"
#include "platform/http/winhttp.h"
#include "platform/http/wininet.h"
#include "regexjson/regex_object.h"
#include "script/script_engine.h"
#include "web/http_client_common.h"

#include <cstring>

namespace {

std::function<void()>& message_pump() {
    static std::function<void()> pump;
    return pump;
}

void pump_messages() {
    if (message_pump()) message_pump()();
}

const char* method_word(int method, bool with_put) {
    switch (method) {
    case 1:
        return "POST";
    case 2:
        return "HEAD";
    case 3:
        return with_put ? "PUT" : "GET";
    default:
        return "GET";
    }
}

// The defaults of the COM and WinINet routines, searched in exact case, appended after CR LF.
void add_plain_defaults(Text& h, const Text& url, bool user_agent) {
    auto add = [&h](const char* name, const Text& line) {
        if (h.find(name) != Text::npos) return;
        h = h.empty() ? line : h + "\r\n" + line;
    };
    add("Accept:", "Accept: */*");
    add("Referer:", "Referer: " + url);
    add("Accept-Language:", "Accept-Language: zh-cn");
    if (user_agent) add("User-Agent:", "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
    add("Content-Type:", "Content-Type: application/x-www-form-urlencoded");
}

std::vector<Text> lines_of(const Text& text) {
    std::vector<Text> out;
    std::size_t start = 0;
    while (true) {
        std::size_t p = text.find("\r\n", start);
        out.push_back(text.substr(start, p == Text::npos ? Text::npos : p - start));
        if (p == Text::npos) return out;
        start = p + 2;
    }
}

std::u16string wide(const Text& t) {
    return codepage::MultiByteToWideChar(936, t);
}

} // namespace

void http_fetch_set_message_pump(std::function<void()> pump) {
    message_pump() = std::move(pump);
}

ByteSet http_fetch_winhttp_com(const Text& url, int method, const Text& body, Text* cookies,
                               Text* response_cookies, Text* headers, Text* response_headers, int* status,
                               bool no_redirects, const ByteSet& body_bytes, const Text& proxy, int timeout,
                               const Text& proxy_user, const Text& proxy_password, int proxy_credential_flag,
                               winhttp_com::WinHttpRequestPtr request_object, bool ignore_cert_errors) {
    using namespace winhttp_com;
    com_initialize();
    WinHttpRequestPtr req = request_object ? request_object : create_object("WinHttp.WinHttpRequest.5.1");
    if (!req) {
        com_uninitialize();
        return {};
    }
    if (timeout != -1) {
        long ms = timeout < 1 ? 15000 : long(timeout) * 1000;
        req->SetTimeouts(ms, ms, ms, ms);
    }
    if (!proxy.empty()) {
        req->SetProxy(HTTPREQUEST_PROXYSETTING_PROXY, proxy);
        if (!proxy_user.empty()) req->SetCredentials(proxy_user, proxy_password, proxy_credential_flag);
    }
    req->Open(method_word(method, false), url, false);
    if (no_redirects) req->set_Option(WinHttpRequestOption_EnableRedirects, 0L);
    if (ignore_cert_errors) req->set_Option(WinHttpRequestOption_SslErrorIgnoreFlags, 0x3300L);
    Text local_headers;
    Text& h = headers ? *headers : local_headers;
    add_plain_defaults(h, url, true);
    Text local_cookies;
    Text& c = cookies ? *cookies : local_cookies;
    if (!c.empty()) req->SetRequestHeader("Cookie", c);
    for (auto& line : lines_of(h)) {
        Text name = http_header_name(line);
        if (!name.empty()) req->SetRequestHeader(name, http_header_value(line));
    }
    // The body text goes out as its GBK bytes.
    req->Send(body_bytes.empty() ? to_bytes(body) : body_bytes);
    ByteSet result = req->ResponseBody();
    Text raw = req->GetAllResponseHeaders();
    if (status) *status = int(req->Status());
    Text normalised;
    Text pairs = http_set_cookie_pairs(raw, &normalised);
    if (response_headers) *response_headers = normalised;
    if (response_cookies) *response_cookies = pairs;
    http_merge_cookies(c, pairs);
    req.reset();
    com_uninitialize();
    return result;
}

Text http_fetch_winhttp_api(const Text& url, int method, const Text& body, Text* cookies,
                            Text* response_cookies, const Text& headers, Text* response_headers,
                            bool no_redirects, const Text& user, const Text& password, const Text& proxy,
                            const Text& proxy_user, const Text& proxy_password, int timeout, Text* location,
                            Text* status_text, ByteSet* body_bytes) {
    using namespace winhttp;
    HINTERNET session = nullptr, connection = nullptr, request = nullptr;
    auto fail = [&](const char* message) -> Text {
        if (status_text) *status_text = codepage::utf8_to_gbk(message);
        for (HINTERNET h : {request, connection, session})
            if (h) WinHttpCloseHandle(h);
        pump_messages();
        return {};
    };
    if (!WinHttpCheckPlatform()) return fail("700 当前系统不支持WinHttp服务!");
    std::u16string wurl = wide(url);
    URL_COMPONENTS uc{};
    uc.dwStructSize = sizeof uc;
    uc.dwSchemeLength = uc.dwHostNameLength = uc.dwUrlPathLength = uc.dwExtraInfoLength = DWORD(-1);
    if (wurl.empty() || !WinHttpCrackUrl(wurl.c_str(), DWORD(wurl.size()), 0, &uc))
        return fail("701 解析URL地址失败!");
    std::u16string object(uc.lpszUrlPath, uc.dwUrlPathLength);
    if (object.empty()) object.push_back(u'/');
    object += std::u16string(uc.lpszExtraInfo, uc.dwExtraInfoLength);
    bool secure = uc.nScheme == INTERNET_SCHEME_HTTPS;
    std::u16string host(uc.lpszHostName, uc.dwHostNameLength);

    std::u16string proxy_name = wide(secure ? proxy : "http=" + proxy);
    session = proxy.empty()
                  ? WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0)
                  : WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy_name.c_str(), nullptr, 0);
    if (!session) return fail("702 创建WinHttp会话失败!");
    connection = WinHttpConnect(session, host.c_str(), uc.nPort, 0);
    if (!connection) return fail("703 创建WinHttp连接失败!");
    std::u16string verb = wide(method_word(method, true));
    request = WinHttpOpenRequest(connection, verb.c_str(), object.c_str(), nullptr, nullptr, nullptr,
                                 secure ? WINHTTP_FLAG_SECURE : 0);
    if (!request) return fail("704 创建WinHttp请求失败!");
    int ms = timeout > 0 ? timeout * 1000 : 30000;
    if (!WinHttpSetTimeouts(request, ms, ms, ms, ms)) return fail("705 设置超时时间失败!");
    if (!user.empty() && !password.empty() &&
        !WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                               wide(user).c_str(), wide(password).c_str(), nullptr))
        return fail("707 设置代理凭证失败!");
    if (!proxy_user.empty() && !proxy_password.empty() &&
        !WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                               wide(proxy_user).c_str(), wide(proxy_password).c_str(), nullptr))
        return fail("707 设置代理凭证失败!");
    if (cookies) {
        DWORD v = WINHTTP_DISABLE_COOKIES;
        if (!WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &v, 4))
            return fail("708 禁止自动设置Cookies失败!");
    }
    if (no_redirects) {
        DWORD v = WINHTTP_DISABLE_REDIRECTS;
        if (!WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &v, 4))
            return fail("709 重定向设置失败!");
    }
    // Defaults: searched ignoring case (Content-Type in exact case), each line ended by CR LF.
    Text h = headers;
    if (!h.empty()) h += "\r\n";
    auto add = [&h](const char* name, const char* line, bool ignore_case) {
        if (gbk_find(h, name, 0, ignore_case) == Text::npos) h += Text(line) + "\r\n";
    };
    add("User-Agent: ", "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)",
        true);
    add("Accept: ", "Accept: text/html, application/xhtml+xml, */*", true);
    add("Accept-Encoding: ", "Accept-Encoding: gbk, GB2312", true);
    add("Accept-Language: ", "Accept-Language: zh-cn", true);
    add("Content-Type: ", "Content-Type: application/x-www-form-urlencoded", false);
    add("Cache-Control: ", "Cache-Control: no-cache", true);
    if (cookies && !cookies->empty() && gbk_find(h, "Cookie: ", 0, true) == Text::npos)
        h += "Cookie: " + *cookies + "\r\n";
    std::u16string wh = wide(h);
    if (!WinHttpAddRequestHeaders(request, wh.c_str(), DWORD(wh.size()),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
        return fail("710 设置协议头失败!");
    if (!WinHttpSendRequest(request, nullptr, 0, body.data(), DWORD(body.size()), DWORD(body.size()), 0))
        return fail("711 发送请求失败!");
    if (!WinHttpReceiveResponse(request, nullptr)) return fail("712 服务器未响应!");

    // A body that breaks off (the availability query or the read fails) is a failed read.
    ByteSet data;
    bool read_failed = false;
    while (true) {
        DWORD available = 0;
        DWORD got = 0;
        ByteSet chunk;
        bool ok = WinHttpQueryDataAvailable(request, &available);
        if (ok && available < 1) break;
        if (ok) {
            chunk.assign(available, 0);
            ok = WinHttpReadData(request, chunk.data(), available, &got);
        }
        if (!ok) {
            if (status_text) *status_text = "713 读取数据失败!"_gbk;
            read_failed = true;
            break;
        }
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
    }

    DWORD size = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size, nullptr);
    ByteSet raw_buffer(size + 2, 0);
    if (size == 0 || !WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, raw_buffer.data(),
                                          &size, nullptr)) {
        for (HINTERNET x : {request, connection, session})
            WinHttpCloseHandle(x);
        pump_messages();
        return {};
    }
    Text raw = utf16_bytes_to_text(raw_buffer);
    // A failed read keeps its 713: the body is incomplete.
    if (status_text && !read_failed) {
        std::size_t eol = raw.find("\r\n");
        Text first = raw.substr(0, eol);
        *status_text = first.size() > 9 ? first.substr(9) : Text();
    }
    Text normalised;
    Text pairs = http_set_cookie_pairs(raw, &normalised);
    for (auto& line : lines_of(normalised)) {
        if (line.size() >= 10 && ascii_lower(line.substr(0, 10)) == "location: " && location)
            *location = line.substr(10);
        pump_messages();
    }
    if (response_headers) *response_headers = normalised;
    if (response_cookies) *response_cookies = pairs;
    if (cookies) http_merge_cookies(*cookies, pairs);
    if (body_bytes) *body_bytes = data;
    Text page = bytes_as_text(data);

    com_initialize();
    RegexObject regex;
    if (regex.execute("<meta.+?charset=[^\\w]?([-\\w]+)", page.substr(0, 1024)) && regex.match_count() > 0) {
        Text charset = regex.submatch_text(1, 1);
        if (!charset.empty() && charset != "gbk" && charset != "gb2312") {
            if (auto stream = adodb::create_object("Adodb.Stream")) {
                stream->Type = adodb::adTypeBinary;
                stream->Mode = adodb::adModeReadWrite;
                stream->Open();
                stream->Write(data);
                stream->Position = 0;
                stream->Type = adodb::adTypeText;
                stream->Charset = charset;
                page = stream->ReadText();
                stream->Close();
            }
        }
    }
    com_uninitialize();
    for (HINTERNET x : {request, connection, session})
        WinHttpCloseHandle(x);
    return page;
}

ByteSet http_fetch_wininet(const Text& url, int method, const Text& body, Text* cookies,
                           Text* response_cookies, Text* headers, Text* response_headers, bool no_redirects,
                           ByteSet* body_bytes, const Text& proxy) {
    using namespace wininet;
    const char* verb = method_word(method, false);
    bool secure = ascii_lower(url.substr(0, 5)) == "https";
    Text local_headers;
    Text& h = headers ? *headers : local_headers;
    Text agent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
    std::size_t ua = gbk_find(h, "User-Agent:", 0, true);
    if (ua != Text::npos) {
        std::size_t end = h.find("\r\n", ua + 11);
        agent = trim_blanks(h.substr(ua + 11, end == Text::npos ? Text::npos : end - ua - 11));
    }
    Text proxy_name = secure ? proxy : "http=" + proxy;
    HINTERNET session =
        proxy.empty() ? InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_DIRECT, "", "", 0)
                      : InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PROXY, proxy_name.c_str(), "", 0);
    if (!session) return {};
    HINTERNET connection =
        InternetConnectA(session, http_url_host(url).c_str(), INTERNET_PORT(http_url_port(url)), "", "",
                         INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection) {
        InternetCloseHandle(session);
        return {};
    }
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE;
    if (cookies) flags |= INTERNET_FLAG_NO_COOKIES;
    if (no_redirects) flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
    flags |= secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
    HINTERNET request = HttpOpenRequestA(connection, verb, http_url_path(url).c_str(), "HTTP/1.1", nullptr,
                                         nullptr, flags, 0);
    if (!request) {
        InternetCloseHandle(connection);
        InternetCloseHandle(session);
        return {};
    }
    add_plain_defaults(h, url, false);
    if (cookies && !cookies->empty()) h += "\r\nCookie: " + *cookies;
    ByteSet local_body;
    ByteSet& b = body_bytes ? *body_bytes : local_body;
    bool sent;
    if (method == 1 || method == 2) {
        if (b.empty()) b = to_bytes(body);
        sent = HttpSendRequestA(request, h.c_str(), DWORD(h.size()), b.data(), DWORD(b.size()));
    } else {
        sent = HttpSendRequestA(request, h.c_str(), DWORD(h.size()), nullptr, 0);
    }
    ByteSet result;
    if (sent) {
        char piece[1024];
        DWORD got = 0;
        while (InternetReadFile(request, piece, sizeof piece, &got) && got > 0)
            result.insert(result.end(), piece, piece + got);
    }
    Text raw;
    char buffer[5000];
    DWORD size = sizeof buffer;
    if (sent && HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &size, nullptr))
        raw.assign(buffer, size);
    for (HINTERNET x : {request, connection, session})
        InternetCloseHandle(x);
    Text normalised;
    Text pairs = http_set_cookie_pairs(raw, &normalised);
    if (response_headers) *response_headers = normalised;
    if (response_cookies) *response_cookies = pairs;
    if (cookies) http_merge_cookies(*cookies, pairs);
    return result;
}
