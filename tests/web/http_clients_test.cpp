#include "fixtures/http/test_server.h"
#include "platform/codepage.h"
#include "platform/http/wininet.h"
#include "web/http_client_winhttp_api.h"
#include "web/http_client_winhttp_com.h"
#include "web/http_client_wininet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

using test_http::TestServer;

namespace {

const bool store_dir_set = [] {
    auto dir = std::filesystem::temp_directory_path() / ("toolbox_web_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    return true;
}();

// The three clients behind one small face for the tests.
bool do_open(HttpClientWinHttpCom& c, const Text& verb, const Text& url) {
    Text v = verb;
    c.open(v, url);
    return true;
}
template <class C> bool do_open(C& c, const Text& verb, const Text& url) {
    return c.open(verb, url);
}
bool do_send(HttpClientWinHttpCom& c, std::optional<Text> body = {}, int = 0) {
    c.send_text(body);
    return c.status() != 0;
}
template <class C> bool do_send(C& c, std::optional<Text> body = {}, int retries = 0) {
    return c.send_text(body, false, retries);
}

Text header_of(const Text& echo, const Text& name) {
    auto p = echo.find("\r\n" + name + ": ");
    if (p == Text::npos) return "(none)";
    p += name.size() + 4;
    return echo.substr(p, echo.find("\r\n", p) - p);
}

void set_connect_timeout(HttpClientWinHttpCom& c, int ms) {
    c.set_timeouts(10000, ms, 120000, 300000);
}
void set_connect_timeout(HttpClientWinHttpApi& c, int ms) {
    c.set_timeouts(10000, ms, 120000, 300000);
}
void set_connect_timeout(HttpClientWinInet& c, int ms) {
    c.set_timeouts(ms, 120000, 300000);
}

// Opens with a verb the client must refuse; true when it failed as for any bad argument.
bool open_refused(HttpClientWinHttpCom& c, const Text& verb, const Text& url) {
    Text v = verb;
    c.open(v, url);
    return c.last_error() == "参数错误"_gbk;
}
template <class C> bool open_refused(C& c, const Text& verb, const Text& url) {
    return !c.open(verb, url);
}

Text lower(Text s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return s;
}

Text hits(TestServer& s, const Text& path) {
    HttpClientWinHttpCom c;
    Text v = "GET";
    c.open(v, s.url("/hits?path=" + path));
    c.send_text();
    return c.response_text();
}

} // namespace

template <class C> class HttpClientsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new TestServer();
        other_ = new TestServer();
    }
    static void TearDownTestSuite() {
        delete server_;
        delete other_;
    }
    static TestServer* server_;
    static TestServer* other_;
    C c;
};
template <class C> TestServer* HttpClientsTest<C>::server_ = nullptr;
template <class C> TestServer* HttpClientsTest<C>::other_ = nullptr;

using Clients = ::testing::Types<HttpClientWinHttpCom, HttpClientWinHttpApi, HttpClientWinInet>;
TYPED_TEST_SUITE(HttpClientsTest, Clients);

TYPED_TEST(HttpClientsTest, CookieModeOneStoresPairsAndSendsThem) {
    this->c.cookie_mode(1);
    ASSERT_TRUE(do_open(this->c, "GET", this->server_->url("/cookies?set=a%3D1%3B+path%3D%2F&set=b%3D2")));
    ASSERT_TRUE(do_send(this->c));
    EXPECT_EQ(this->c.cookie_store_, "; a=1; b=2; ");
    EXPECT_EQ(this->c.response_cookies(), "a=1; b=2");
    EXPECT_EQ(this->c.response_cookie("a"), "1");
    do_open(this->c, "GET", this->server_->url("/echo"));
    do_send(this->c);
    EXPECT_EQ(header_of(this->c.response_text(), "Cookie"), "a=1; b=2");
}

TYPED_TEST(HttpClientsTest, ClientLoopFollowsRedirectsAndKeepsEveryHopsCookies) {
    this->c.cookie_mode(1);
    do_open(this->c, "GET", this->server_->url("/redirect/3?rel=1"));
    ASSERT_TRUE(do_send(this->c));
    EXPECT_EQ(this->c.status(), 200);
    EXPECT_EQ(this->c.response_text(), "done");
    EXPECT_EQ(this->c.cookie_store_, "; hop3=3; hop2=2; hop1=1; hop0=0; ");
    EXPECT_EQ(this->c.redirect_hops_, 0);
}

TYPED_TEST(HttpClientsTest, RedirectChainLongerThanTwentyStopsAfterTheTwentieth) {
    this->c.cookie_mode(1);
    do_open(this->c, "GET", this->server_->url("/redirect/25"));
    do_send(this->c);
    EXPECT_EQ(this->c.status(), 302);
    EXPECT_NE(this->c.response_header("Location").find("/redirect/4"), Text::npos);
    EXPECT_EQ(this->c.redirect_hops_, 0);
}

TYPED_TEST(HttpClientsTest, FollowRedirectsOffKeepsTheRedirect) {
    this->c.cookie_mode(1);
    this->c.follow_redirects(false);
    do_open(this->c, "GET", this->server_->url("/redirect/2"));
    do_send(this->c);
    EXPECT_EQ(this->c.status(), 302);
    EXPECT_NE(this->c.redirect_url(true).find("/redirect/1"), Text::npos);
}

TYPED_TEST(HttpClientsTest, CallersHeaderWinsOverTheDefault) {
    do_open(this->c, "POST", this->server_->url("/echo"));
    this->c.set_header("Accept-Language", "en");
    this->c.set_header("Content-Type", "text/plain");
    do_send(this->c, Text("x=1"));
    Text echo = this->c.response_text();
    EXPECT_EQ(header_of(echo, "Accept-Language"), "en");
    EXPECT_EQ(header_of(echo, "Content-Type"), "text/plain");
    EXPECT_TRUE(echo.ends_with("x=1"));
}

TYPED_TEST(HttpClientsTest, RemoveHeaderAndForwardedFor) {
    do_open(this->c, "GET", this->server_->url("/echo"));
    this->c.set_referer();
    this->c.remove_header("Referer");
    this->c.set_forwarded_for("1.2.3.4");
    this->c.set_forwarded_for("5.6.7.8");
    this->c.set_ajax_header();
    do_send(this->c);
    Text echo = this->c.response_text();
    EXPECT_EQ(header_of(echo, "Referer"), "(none)");
    for (const char* h : {"X-Forwarded-For", "CLIENT_IP", "VIA", "REMOTE_ADDR"})
        EXPECT_EQ(header_of(echo, h), "5.6.7.8");
    EXPECT_EQ(header_of(echo, "x-requested-with"), "XMLHttpRequest");
}

TYPED_TEST(HttpClientsTest, BodiesWithoutLengthWithZeroLengthAndRange) {
    do_open(this->c, "GET", this->server_->url("/nolength"));
    do_send(this->c);
    EXPECT_EQ(this->c.response_bytes().size(), 25000u);
    EXPECT_EQ(this->c.response_bytes().size(), 25000u); // read once, kept
    do_open(this->c, "GET", this->server_->url("/zero"));
    do_send(this->c);
    EXPECT_EQ(this->c.status(), 200);
    EXPECT_TRUE(this->c.response_bytes().empty());
    do_open(this->c, "GET", this->server_->url("/range"));
    this->c.set_header("Range", "bytes=90-");
    do_send(this->c);
    EXPECT_EQ(this->c.status(), 206);
    EXPECT_EQ(this->c.response_text(), "0123456789");
    do_open(this->c, "GET", this->server_->url("/big?n=2500000"));
    do_send(this->c);
    EXPECT_EQ(this->c.response_bytes().size(), 2500000u);
}

TYPED_TEST(HttpClientsTest, FailuresGiveEmptyValues) {
    do_open(this->c, "GET", "http://127.0.0.1:" + std::to_string(test_http::refused_port()) + "/");
    EXPECT_FALSE(do_send(this->c));
    EXPECT_EQ(this->c.status(), 0);
    EXPECT_EQ(this->c.response_text(), "");
    EXPECT_EQ(this->c.response_headers(), "");
    EXPECT_EQ(this->c.response_cookies(), "");
    do_open(this->c, "GET", this->server_->url("/garbage"));
    EXPECT_FALSE(do_send(this->c));
    EXPECT_EQ(this->c.response_bytes().size(), 0u);
    do_open(this->c, "GET", this->server_->url("/resetmid"));
    do_send(this->c);
    EXPECT_EQ(this->c.response_bytes().size(), 1000u); // what arrived before the reset
}

TYPED_TEST(HttpClientsTest, ServerCredentials) {
    do_open(this->c, "GET", this->server_->url("/auth"));
    this->c.set_credentials("user", "pass");
    do_send(this->c);
    EXPECT_EQ(this->c.status(), 200);
    EXPECT_EQ(this->c.response_text(), "welcome");
}

TYPED_TEST(HttpClientsTest, ProxyWithCredentials) {
    TestServer proxy({"--proxy", "pu:pp"});
    Text server = "127.0.0.1:" + std::to_string(proxy.port());
    this->c.set_proxy(server, "pu", "pp");
    do_open(this->c, "GET", this->server_->url("/echo"));
    do_send(this->c);
    EXPECT_EQ(this->c.status(), 200);
    EXPECT_EQ(this->c.response_header("X-Via-Proxy"), "1");
    this->c.set_proxy();
    do_open(this->c, "GET", this->server_->url("/zero"));
    do_send(this->c);
    EXPECT_EQ(this->c.response_header("X-Via-Proxy"), "");
}

// Servers that end their header lines with LF alone: the clients see every line ended by CR LF.
TYPED_TEST(HttpClientsTest, BareLineFeedAnswersReadAsCrLf) {
    auto& c = this->c;
    c.cookie_mode(1); // the client's own loop follows redirects, by redirect_url
    struct Case {
        const char* path;
        bool follow;
        int status;
        const char* header;
        Text value;
        Text redirect;
    } cases[] = {
        {"/lf/ok", true, 200, "Content-Type", "text/plain", ""},
        {"/lf/redirect", false, 302, "Location", "/lf/ok", this->server_->url("/lf/ok")},
        {"/lf/redirect", true, 200, "Content-Type", "text/plain", ""},
    };
    for (auto& k : cases) {
        c.follow_redirects(k.follow);
        do_open(c, "GET", this->server_->url(k.path));
        do_send(c);
        EXPECT_EQ(c.status(), k.status) << k.path;
        EXPECT_EQ(c.status_text(), k.status == 200 ? "OK" : "Found") << k.path;
        EXPECT_EQ(c.response_header(k.header), k.value) << k.path;
        EXPECT_EQ(c.redirect_url(true), k.redirect) << k.path;
        Text headers = c.response_headers();
        EXPECT_NE(headers.find("\r\n"), Text::npos) << k.path;
        for (std::size_t i = headers.find('\n'); i != Text::npos; i = headers.find('\n', i + 1))
            EXPECT_TRUE(i > 0 && headers[i - 1] == '\r') << k.path << ": a line ended by LF alone";
        if (k.status == 200) {
            EXPECT_EQ(c.response_text(), "ok");
        }
    }
    EXPECT_EQ(c.cookie_value("lf"), "1");
}

// A listener that never accepts: the connect gives up at its own bound, the resolve bound apart.
TYPED_TEST(HttpClientsTest, ConnectTimeoutBoundsTheConnectAlone) {
    test_http::NeverAccepts listener;
    auto& c = this->c;
    for (const char* host : {"127.0.0.1", "localhost"}) {
        set_connect_timeout(c, 1000);
        auto start = std::chrono::steady_clock::now();
        do_open(c, "GET", "http://" + Text(host) + ":" + std::to_string(listener.port()) + "/");
        EXPECT_FALSE(do_send(c)) << host;
        auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_LT(waited, std::chrono::milliseconds(1500)) << host;
        EXPECT_EQ(c.status(), 0) << host;
    }
    do_open(c, "GET", "http://localhost:" + std::to_string(this->server_->port()) + "/zero");
    EXPECT_TRUE(do_send(c)); // a name resolved apart still reaches its server
    EXPECT_EQ(c.status(), 200);
}

// Verbs and header names that are no tokens, and header values with line breaks: refused, nothing
// of them on the wire, and the client goes on working.
TYPED_TEST(HttpClientsTest, VerbsAndHeadersThatWouldNotStayOnTheirLineAreRefused) {
    auto& c = this->c;
    const Text verbs[] = {
        "GET /smuggled HTTP/1.1\r\nInjected:", "GET\r", "GET\n", Text("GE\0T", 4), "GE T", "GET\t"};
    for (auto& verb : verbs) {
        EXPECT_TRUE(open_refused(c, verb, this->server_->url("/refused-verb"))) << verb;
        EXPECT_FALSE(do_send(c)) << verb;
        EXPECT_EQ(c.status(), 0) << verb;
    }
    EXPECT_EQ(hits(*this->server_, "/refused-verb"), "0");
    EXPECT_EQ(hits(*this->server_, "/smuggled"), "0");
    struct Header {
        Text name, value;
    } headers[] = {
        {"X-A\r\nInjected", "1"},         {"X-A\rInjected", "1"},    {"X-A\nInjected", "1"},
        {Text("X-A\0Injected", 12), "1"}, {"X A Injected", "1"},     {"X-B", "1\r\nInjected: 1"},
        {"X-B", "1\rInjected: 1"},        {"X-B", "1\nInjected: 1"}, {"X-B", Text("1\0Injected: 1", 13)},
    };
    for (auto& h : headers) {
        do_open(c, "GET", this->server_->url("/echo"));
        c.set_header(h.name, h.value);
        c.set_forwarded_for("1.2.3.4\r\nInjected: 1");
        c.set_header("X-Good", "yes");
        EXPECT_TRUE(do_send(c)) << h.name << h.value;
        Text echo = c.response_text();
        EXPECT_EQ(header_of(echo, "X-Good"), "yes") << h.name << h.value;
        EXPECT_EQ(lower(echo).find("injected"), Text::npos) << h.name << h.value << "\n" << echo;
        EXPECT_EQ(header_of(echo, "X-B"), "(none)");
    }
}

// Default headers: what each client adds on its own.
TEST(HttpClientDefaults, EachClientsOwnSet) {
    TestServer s;
    struct Want {
        const char *user_agent, *accept, *accept_language, *cache_control, *content_type;
    };
    const Want com{"Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2)", "(none)", "zh-cn", "(none)",
                   "application/x-www-form-urlencoded"};
    const Want api{"Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2)", "*/*", "zh-cn", "no-cache",
                   "application/x-www-form-urlencoded"};
    const Want inet{"Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.2)", "*/*", "zh-cn", "(none)",
                    "application/x-www-form-urlencoded"};
    auto check = [](const Text& echo, const Want& w, bool post) {
        EXPECT_EQ(header_of(echo, "User-Agent"), w.user_agent);
        EXPECT_EQ(header_of(echo, "Accept"), w.accept);
        EXPECT_EQ(header_of(echo, "Accept-Language"), w.accept_language);
        EXPECT_EQ(header_of(echo, "Cache-Control"), w.cache_control);
        EXPECT_EQ(header_of(echo, "Content-Type"), post ? w.content_type : "(none)");
    };
    {
        HttpClientWinHttpCom c;
        Text verb; // omitted: GET, written back
        c.open(verb, s.url("/echo"));
        EXPECT_EQ(verb, "GET");
        c.send_text();
        check(c.response_text(), com, false);
        Text post = "POST";
        c.open(post, s.url("/echo"));
        c.send_text();
        check(c.response_text(), com, true);
        Text get = "GET";
        c.open(get, s.url("/echo"));
        c.send_text(Text("")); // an empty body that is given still counts
        check(c.response_text(), com, true);
    }
    {
        HttpClientWinHttpApi c;
        c.open("GET", s.url("/echo"));
        c.send_text();
        check(c.response_text(), api, false);
        c.open("post", s.url("/echo"));
        c.send_text();
        check(c.response_text(), api, true);
        c.auto_headers(false);
        c.open("GET", s.url("/echo"));
        c.send_text(Text("body"));
        EXPECT_EQ(header_of(c.response_text(), "Accept"), "(none)");
    }
    {
        HttpClientWinInet c;
        c.open("GET", s.url("/echo"));
        c.send_text();
        check(c.response_text(), inet, false);
        c.open("GET", s.url("/echo"));
        c.send_text(Text("b=1"));
        check(c.response_text(), inet, true);
    }
}

TEST(HttpClientApi, ConnectionReusedForTheSamePortNewForAnother) {
    TestServer a, b;
    HttpClientWinHttpApi c;
    c.open("GET", a.url("/echo"));
    c.send_text();
    Text first = c.response_header("X-Conn");
    void* conn = c.connection_;
    c.open("GET", a.url("/zero"));
    c.send_text();
    EXPECT_EQ(c.response_header("X-Conn"), first);
    EXPECT_EQ(c.connection_, conn);
    c.open("GET", b.url("/zero"));
    c.send_text();
    EXPECT_NE(c.connection_, conn);
}

TEST(HttpClientApi, RetriesOnlyAfterConnectionErrors) {
    TestServer s;
    HttpClientWinHttpApi c;
    c.open("GET", s.url("/reset"));
    EXPECT_FALSE(c.send_text(std::nullopt, false, 2));
    EXPECT_EQ(hits(s, "/reset"), "3");
    c.open("GET", s.url("/garbage"));
    EXPECT_FALSE(c.send_text(std::nullopt, false, 2));
    EXPECT_EQ(hits(s, "/garbage"), "1");
    HttpClientWinInet i;
    i.open("GET", s.url("/reset"));
    EXPECT_FALSE(i.send_text(std::nullopt, false, 1));
    EXPECT_EQ(hits(s, "/reset"), "5");
}

TEST(HttpClientApi, CookieHeaderInModeZeroTurnsOwnCookiesOff) {
    TestServer s;
    HttpClientWinHttpApi c;
    c.open("GET", s.url("/cookies?set=own%3D1"));
    c.send_text(); // the session keeps "own" by itself
    c.open("GET", s.url("/echo"));
    c.send_text();
    EXPECT_EQ(header_of(c.response_text(), "Cookie"), "own=1");
    c.open("GET", s.url("/echo"));
    c.set_header("Cookie", "mine=2");
    c.send_text();
    EXPECT_EQ(header_of(c.response_text(), "Cookie"), "mine=2");
}

TEST(HttpClientApi, CookieModeTwoUsesTheSystemStore) {
    TestServer s;
    HttpClientWinHttpApi c;
    c.cookie_mode(2);
    c.open("GET", s.url("/cookies?set=sys%3D7%3B+path%3D%2F"));
    c.send_text();
    EXPECT_EQ(c.cookie_store_, "; ");
    c.open("GET", s.url("/echo"));
    c.send_text();
    EXPECT_NE(header_of(c.response_text(), "Cookie").find("sys=7"), Text::npos);
}

TEST(HttpClientWinInet, ModeTwoLeavesCookiesAndRedirectsToWinInet) {
    TestServer s;
    HttpClientWinInet c;
    c.cookie_mode(5);
    EXPECT_EQ(c.cookie_mode_, 1);
    c.cookie_mode(0);
    EXPECT_EQ(c.cookie_mode_, 1);
    c.cookie_mode(2);
    c.open("GET", s.url("/redirect/2"));
    c.send_text();
    EXPECT_EQ(c.status(), 200);
    EXPECT_EQ(c.cookie_store_, "; ");
    c.open("GET", s.url("/echo"));
    c.send_text();
    Text cookie = header_of(c.response_text(), "Cookie");
    EXPECT_NE(cookie.find("hop2=2"), Text::npos);
    EXPECT_NE(cookie.find("hop0=0"), Text::npos);
    c.follow_redirects(false);
    c.open("GET", s.url("/redirect/2"));
    c.send_text();
    EXPECT_EQ(c.status(), 302);
}

TEST(HttpClientWinInet, DecodingOnByDefault) {
    TestServer s;
    HttpClientWinInet c;
    c.open("GET", s.url("/gzip"));
    c.send_text();
    EXPECT_EQ(c.response_text().rfind("hello gzip hello gzip", 0), 0u);
    c.http_decoding(false);
    c.open("GET", s.url("/gzip"));
    c.send_text();
    EXPECT_NE(c.response_text().rfind("hello gzip", 0), 0u);
}

TEST(HttpClientCom, CookieHeaderInModeOneGoesIntoTheStore) {
    TestServer s;
    HttpClientWinHttpCom c;
    c.cookie_mode(1);
    Text v = "GET";
    c.open(v, s.url("/echo"));
    c.set_header("Cookie", "x=1; y=2");
    EXPECT_EQ(c.cookie_store_, "; x=1; y=2; ");
    c.send_text();
    EXPECT_EQ(header_of(c.response_text(), "Cookie"), "x=1; y=2");
    c.cookie_mode(0);
    EXPECT_EQ(c.stored_cookies(), "");
    EXPECT_FALSE(c.merge_cookies("z=1"));
}

TEST(HttpClientCom, FollowRedirectsAfterCookieModeHandsRedirectsBackToTheObject) {
    TestServer s;
    HttpClientWinHttpCom c;
    c.cookie_mode(1);
    c.follow_redirects();
    Text v = "GET";
    c.open(v, s.url("/redirect/2"));
    c.send_text();
    EXPECT_EQ(c.status(), 200);
    EXPECT_EQ(c.cookie_store_, "; hop0=0; "); // the object followed: only the last hop's cookies
}

TEST(HttpClientCom, UserAgentSetStopsTheDefaultAcceptDoesNot) {
    TestServer s;
    HttpClientWinHttpCom c;
    Text v = "GET";
    c.open(v, s.url("/echo"));
    c.set_header("user-agent", "mine");
    c.set_accept();
    c.send_text();
    Text echo = c.response_text();
    EXPECT_EQ(header_of(echo, "user-agent"), "mine");
    EXPECT_EQ(header_of(echo, "User-Agent"), "(none)");
    EXPECT_EQ(header_of(echo, "Accept"), "*/*");
    EXPECT_EQ(header_of(echo, "Accept-Language"), "zh-cn");
}

TEST(HttpClientTls, CertificateErrorsIgnoredOnlyWhenAsked) {
    auto [cert, key] = test_http::self_signed_cert();
    TestServer tls({"--tls", cert, key});
    Text url = tls.url("/zero", true);
    {
        HttpClientWinHttpCom c;
        Text v = "GET";
        c.open(v, url);
        c.send_text();
        EXPECT_EQ(c.status(), 0);
        EXPECT_FALSE(c.last_error().empty());
        c.ignore_cert_errors();
        c.open(v, url);
        c.send_text();
        EXPECT_EQ(c.status(), 200);
    }
    {
        HttpClientWinHttpApi c;
        c.open("GET", url);
        EXPECT_FALSE(c.send_text());
        c.ignore_cert_errors_ = true;
        c.open("GET", url);
        EXPECT_TRUE(c.send_text());
        EXPECT_EQ(c.status(), 200);
        c.open("GET", url); // one request only
        EXPECT_FALSE(c.send_text());
    }
    {
        HttpClientWinInet c;
        c.open("GET", url);
        EXPECT_FALSE(c.send_text());
        c.ignore_cert_errors(true);
        c.open("GET", url);
        EXPECT_TRUE(c.send_text());
        EXPECT_EQ(c.status(), 200);
        EXPECT_EQ(c.redirect_url(true), "");
    }
}

TEST(HttpClientBadInput, MalformedUrlsFailOpenOrSend) {
    HttpClientWinHttpApi api;
    EXPECT_FALSE(api.open("GET", "http://:80/"));
    EXPECT_FALSE(api.send_text());
    EXPECT_EQ(api.status(), 0);
    HttpClientWinInet inet;
    inet.close_session();
    EXPECT_FALSE(inet.open("GET", "http://127.0.0.1/"));
    EXPECT_FALSE(inet.send_text());
    EXPECT_FALSE(inet.set_header("A", "b"));
    HttpClientWinHttpCom com;
    Text v = "GET";
    com.open(v, "http://:80/");
    com.send_text();
    EXPECT_EQ(com.status(), 0);
    EXPECT_TRUE(com.response_bytes().empty());
}
