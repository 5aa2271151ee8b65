#include "fixtures/http/test_server.h"
#include "platform/codepage.h"
#include "web/http_fetch.h"

#include <gtest/gtest.h>

using test_http::TestServer;

namespace {
Text header_of(const Text& echo, const Text& name) {
    auto p = echo.find("\r\n" + name + ": ");
    if (p == Text::npos) return "(none)";
    p += name.size() + 4;
    return echo.substr(p, echo.find("\r\n", p) - p);
}
} // namespace

TEST(FetchHelpers, UrlPieces) {
    struct Case {
        const char* url;
        int port;
        const char* host;
        const char* host_main_port;
        const char* path;
    } cases[] = {
        {"https://WWW.Example.com/a?b=1", 443, "www.example.com", "example.com", "/a?b=1"},
        {"http://a.b.example.com:8080/x/y", 8080, "a.b.example.com", "example.com:8080", "/x/y"},
        {"example.com", 80, "example.com", "example.com", "/"},
        {"localhost:81", 81, "localhost", "localhost:81", "/"},
        {"https://h.cn:9443", 9443, "h.cn", "h.cn:9443", "/"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(http_url_port(c.url), c.port) << c.url;
        EXPECT_EQ(http_url_host(c.url), c.host) << c.url;
        EXPECT_EQ(http_url_host(c.url, true, true), c.host_main_port) << c.url;
        EXPECT_EQ(http_url_path(c.url), c.path) << c.url;
    }
    EXPECT_EQ(http_header_name(" Accept : */* "), "Accept");
    EXPECT_EQ(http_header_value(" Accept : */* "), "*/*");
    EXPECT_EQ(http_header_name("no colon"), "");
    EXPECT_EQ(http_header_value("no colon"), "");
}

TEST(FetchHelpers, MergeCookies) {
    struct Case {
        const char* old_cookies;
        const char* new_cookies;
        const char* want;
    } cases[] = {
        {"a=1; b=2; c=3", "b=9; c=deleted; d=4", "b=9; d=4; a=1"},
        {"", "x=1; x=1", "x=1"},
        {"a=1", "", "a=1"},
        {"a = 1;;", "b=2;", "b=2; a=1"},
        {"a=1", "a=deleted", ""},
    };
    for (auto& c : cases) {
        Text var = c.old_cookies;
        EXPECT_EQ(http_merge_cookies(var, c.new_cookies), c.want) << c.old_cookies << " + " << c.new_cookies;
        EXPECT_EQ(var, c.want);
    }
    EXPECT_EQ(http_dedupe_list("a; b; a; c; b", "; "), "a; b; c");
    EXPECT_EQ(http_list_find({"a", "b"}, "b"), 2);
    EXPECT_EQ(http_list_find({"a", "b"}, "c"), -1);
    EXPECT_TRUE(http_cookie_list_has({"a=1", " b =2"}, "b"));
    EXPECT_EQ(http_cookie_name("flag"), "flag");
}

TEST(FetchHelpers, SetCookieLines) {
    Text normalised;
    Text pairs = http_set_cookie_pairs(
        "HTTP/1.1 200 OK\r\nset-cookie: a=1; path=/\r\nSET-COOKIE:b=2\r\nX: y\r\nSet-Cookie: c=3;\r\n\r\n",
        &normalised);
    EXPECT_EQ(pairs, "a=1; b=2; c=3");
    EXPECT_NE(normalised.find("\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie:b=2\r\n"), Text::npos);
    EXPECT_EQ(http_set_cookie_pairs("", nullptr), "");
}

class FetchTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new TestServer(); }
    static void TearDownTestSuite() { delete server_; }
    static TestServer* server_;
};
TestServer* FetchTest::server_ = nullptr;

TEST_F(FetchTest, ComDefaultHeadersCookiesAndStatus) {
    Text url = server_->url("/echo");
    Text cookies = "old=1; keep=2";
    Text headers, response_headers, response_cookies;
    int status = 0;
    ByteSet body = http_fetch_winhttp_com(url, 1, "x=1", &cookies, &response_cookies, &headers,
                                          &response_headers, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(headers,
              "Accept: */*\r\nReferer: " + url +
                  "\r\nAccept-Language: zh-cn\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT "
                  "6.1)\r\nContent-Type: application/x-www-form-urlencoded");
    Text echo = to_text(body);
    EXPECT_EQ(echo.rfind("POST /echo HTTP/1.1", 0), 0u);
    EXPECT_EQ(header_of(echo, "Cookie"), "old=1; keep=2");
    EXPECT_EQ(header_of(echo, "Referer"), url);
    EXPECT_TRUE(echo.ends_with("x=1"));

    Text set_url = server_->url("/cookies?set=old%3D9%3B+path%3D%2F&set=keep%3Ddeleted&set=new%3D3");
    http_fetch_winhttp_com(set_url, 0, {}, &cookies, &response_cookies, nullptr, &response_headers, &status);
    EXPECT_EQ(response_cookies, "old=9; keep=deleted; new=3");
    EXPECT_EQ(cookies, "old=9; new=3");
    EXPECT_NE(response_headers.find("Set-Cookie: new=3"), Text::npos);
}

TEST_F(FetchTest, ComHeaderLinesRedirectsAndFailures) {
    Text headers = "X-One: 1\r\nbroken line\r\n\r\nUser-Agent: me";
    ByteSet body = http_fetch_winhttp_com(server_->url("/echo"), 0, {}, nullptr, nullptr, &headers);
    Text echo = to_text(body);
    EXPECT_EQ(header_of(echo, "X-One"), "1");
    EXPECT_EQ(header_of(echo, "User-Agent"), "me");
    int status = 0;
    http_fetch_winhttp_com(server_->url("/redirect/2"), 0, {}, nullptr, nullptr, nullptr, nullptr, &status,
                           true);
    EXPECT_EQ(status, 302);
    http_fetch_winhttp_com(server_->url("/redirect/2"), 0, {}, nullptr, nullptr, nullptr, nullptr, &status);
    EXPECT_EQ(status, 200);
    Text refused = "http://127.0.0.1:" + std::to_string(test_http::refused_port()) + "/";
    EXPECT_TRUE(http_fetch_winhttp_com(refused, 0, {}, nullptr, nullptr, nullptr, nullptr, &status).empty());
    EXPECT_EQ(status, 0);
    // A server that never answers ends at the time-out with nothing.
    EXPECT_TRUE(http_fetch_winhttp_com(server_->url("/hang"), 0, {}, nullptr, nullptr, nullptr, nullptr,
                                       &status, false, {}, {}, 1)
                    .empty());
    EXPECT_EQ(status, 0);
}

TEST_F(FetchTest, ComUsesAGivenRequestObjectAndBytesBody) {
    auto req = winhttp_com::create_object("WinHttp.WinHttpRequest.5.1");
    ByteSet raw = {0x00, 0xFF, 0x41};
    ByteSet body = http_fetch_winhttp_com(server_->url("/echo"), 1, "ignored", nullptr, nullptr, nullptr,
                                          nullptr, nullptr, false, raw, {}, -1, {}, {}, 1, req);
    EXPECT_TRUE(to_text(body).ends_with(std::string("\x00\xFF\x41", 3)));
    EXPECT_EQ(req->Status(), 200); // still the caller's object
}

TEST_F(FetchTest, ComTimeoutMinusOneKeepsTheObjectsOwnTimeouts) {
    auto req = winhttp_com::create_object("WinHttp.WinHttpRequest.5.1");
    req->SetTimeouts(300, 300, 300, 300);
    int status = -1;
    EXPECT_TRUE(http_fetch_winhttp_com(server_->url("/hang"), 0, {}, nullptr, nullptr, nullptr, nullptr,
                                       &status, false, {}, {}, -1, {}, {}, 1, req)
                    .empty());
    EXPECT_EQ(status, 0);
    EXPECT_NE(req->LastErrorNumber(), 0); // ended by its own limit, not the routine's 15 s
}

TEST_F(FetchTest, ApiStatusTextHeadersAndCookies) {
    Text cookies = "c=1";
    Text headers = "X-Mine: 1";
    Text response_headers, response_cookies, location, status_text;
    ByteSet bytes;
    Text page = http_fetch_winhttp_api(server_->url("/echo"), 0, {}, &cookies, &response_cookies, headers,
                                       &response_headers, false, {}, {}, {}, {}, {}, 0, &location,
                                       &status_text, &bytes);
    EXPECT_EQ(status_text, "200 OK");
    EXPECT_EQ(headers, "X-Mine: 1");
    EXPECT_EQ(to_text(bytes), page);
    EXPECT_EQ(header_of(page, "User-Agent"),
              "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");
    EXPECT_EQ(header_of(page, "Accept"), "text/html, application/xhtml+xml, */*");
    EXPECT_EQ(header_of(page, "Accept-Encoding"), "gbk, GB2312");
    EXPECT_EQ(header_of(page, "Cache-Control"), "no-cache");
    EXPECT_EQ(header_of(page, "Cookie"), "c=1");
    EXPECT_EQ(header_of(page, "X-Mine"), "1");
    http_fetch_winhttp_api(server_->url("/redirect/1"), 0, {}, &cookies, &response_cookies, {},
                           &response_headers, true, {}, {}, {}, {}, {}, 0, &location, &status_text);
    EXPECT_EQ(status_text, "302 Found");
    EXPECT_EQ(location, server_->url("/redirect/0"));
    EXPECT_EQ(cookies, "hop1=1; c=1");
    EXPECT_EQ(status_text.find('\n'), Text::npos);
}

TEST_F(FetchTest, ApiDecodesTheDeclaredCharacterSet) {
    struct Case {
        const char* charset;
    } cases[] = {{"utf-8"}, {"gb2312"}, {"gbk"}, {"gb18030"}};
    for (auto& c : cases) {
        Text page = http_fetch_winhttp_api(server_->url(std::string("/charset?cs=") + c.charset));
        EXPECT_NE(page.find("中文页面"_gbk), Text::npos) << c.charset;
    }
    // Without the declaration the bytes stay as they are.
    Text raw = http_fetch_winhttp_api(server_->url("/echo"));
    EXPECT_EQ(raw.rfind("GET /echo", 0), 0u);
}

TEST_F(FetchTest, ApiNumberedFailures) {
    // A request that cannot go out fails the send; one the server took but did not answer (it stays
    // silent past the time-out, closes, or resets) fails the receive.
    struct Case {
        Text url;
        const char* want;
        int timeout = 0;
    } cases[] = {
        {"not a url", "701 解析URL地址失败!"},
        {"ftp://127.0.0.1/", "701 解析URL地址失败!"},
        {"http://127.0.0.1:" + std::to_string(test_http::refused_port()) + "/", "711 发送请求失败!"},
        {server_->url("/hang"), "712 服务器未响应!", 1},
        {server_->url("/close"), "712 服务器未响应!"},
        {server_->url("/reset"), "712 服务器未响应!"},
    };
    for (auto& c : cases) {
        Text status_text, response_headers = "unchanged";
        Text page = http_fetch_winhttp_api(c.url, 0, {}, nullptr, nullptr, {}, &response_headers, false, {},
                                           {}, {}, {}, {}, c.timeout, nullptr, &status_text);
        EXPECT_EQ(page, "");
        EXPECT_EQ(status_text, codepage::utf8_to_gbk(c.want)) << c.url;
        EXPECT_EQ(response_headers, "unchanged");
    }
    Text status_text;
    http_fetch_winhttp_api(server_->url("/resetmid"), 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, {},
                           {}, {}, 0, nullptr, &status_text);
    EXPECT_EQ(status_text, "713 读取数据失败!"_gbk);
}

TEST_F(FetchTest, ApiCredentials) {
    Text status_text;
    Text page = http_fetch_winhttp_api(server_->url("/auth"), 0, {}, nullptr, nullptr, {}, nullptr, false,
                                       "user", "pass", {}, {}, {}, 0, nullptr, &status_text);
    EXPECT_EQ(status_text, "200 OK");
    EXPECT_EQ(page, "welcome");
    TestServer proxy({"--proxy", "pu:pp"});
    Text p = "127.0.0.1:" + std::to_string(proxy.port());
    http_fetch_winhttp_api(server_->url("/zero"), 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, p,
                           "pu", "pp", 0, nullptr, &status_text);
    EXPECT_EQ(status_text, "200 OK");
    http_fetch_winhttp_api(server_->url("/zero"), 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, p,
                           "pu", "no", 0, nullptr, &status_text);
    EXPECT_EQ(status_text.substr(0, 3), "407");
}

TEST_F(FetchTest, WinInetHeadersCookiesAndAgent) {
    Text cookies = "a=1";
    Text headers = "User-Agent:  robot/1 \r\nCookie: mine=2";
    Text response_headers, response_cookies;
    ByteSet sent_body;
    ByteSet body = http_fetch_wininet(server_->url("/echo"), 1, "q=1", &cookies, &response_cookies, &headers,
                                      &response_headers, false, &sent_body);
    Text echo = to_text(body);
    EXPECT_EQ(to_text(sent_body), "q=1");
    EXPECT_TRUE(echo.ends_with("q=1"));
    EXPECT_EQ(
        headers,
        "User-Agent:  robot/1 \r\nCookie: mine=2\r\nAccept: */*\r\nReferer: " + server_->url("/echo") +
            "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\nCookie: a=1");
    EXPECT_NE(echo.find("User-Agent: robot/1"), Text::npos);
    EXPECT_NE(response_headers.find("HTTP/1.1 200 OK"), Text::npos);
    // A body for GET is not sent.
    ByteSet get = http_fetch_wininet(server_->url("/echo"), 0, "ignored");
    EXPECT_FALSE(to_text(get).ends_with("ignored"));
    http_fetch_wininet(server_->url("/redirect/1"), 0, {}, &cookies, &response_cookies);
    EXPECT_EQ(cookies, "hop0=0; a=1"); // no store: only the last hop's cookies arrive
    Text big_headers = "kept";
    http_fetch_wininet(server_->url("/bigheader?n=6000"), 0, {}, nullptr, nullptr, nullptr, &big_headers);
    EXPECT_EQ(big_headers, "");
    EXPECT_TRUE(
        http_fetch_wininet("http://127.0.0.1:" + std::to_string(test_http::refused_port()) + "/").empty());
}
