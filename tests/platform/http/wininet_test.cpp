#include "fixtures/http/test_server.h"
#include "platform/http/cookie_jar.h"
#include "platform/http/wininet.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <zlib.h>

using namespace wininet;
using test_http::TestServer;

namespace {

// The per-user store lives in a folder of this test run.
const bool store_dir_set = [] {
    auto dir = std::filesystem::temp_directory_path() / ("toolbox_wininet_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    return true;
}();

std::string get_cookie(const std::string& url, const char* name = nullptr) {
    DWORD size = 0;
    InternetGetCookieA(url.c_str(), name, nullptr, &size);
    if (size == 0) return {};
    std::string buf(size, ' ');
    if (!InternetGetCookieA(url.c_str(), name, buf.data(), &size)) return {};
    buf.resize(size);
    return buf;
}

struct Outcome {
    bool sent = false;
    DWORD error = 0;
    int status = 0;
    std::string headers, body;
    bool read_ok = true;
};

std::string query(HINTERNET req, DWORD level) {
    DWORD size = 0;
    HttpQueryInfoA(req, level, nullptr, &size, nullptr);
    if (size == 0) return {};
    std::string buf(size, ' ');
    if (!HttpQueryInfoA(req, level, buf.data(), &size, nullptr)) return {};
    buf.resize(size);
    return buf;
}

Outcome read_all(HINTERNET req) {
    Outcome o;
    o.sent = true;
    o.status = std::atoi(query(req, HTTP_QUERY_STATUS_CODE).c_str());
    o.headers = query(req, HTTP_QUERY_RAW_HEADERS_CRLF);
    char buf[4096];
    DWORD got = 0;
    while (true) {
        if (!InternetReadFile(req, buf, sizeof buf, &got)) {
            o.read_ok = false;
            o.error = GetLastError();
            break;
        }
        if (got == 0) break;
        o.body.append(buf, got);
    }
    return o;
}

Outcome fetch(int port, const std::string& verb, const std::string& path, DWORD flags, bool decode = false,
              const std::string& extra = {}) {
    HINTERNET s = InternetOpenA("inet-agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET c =
        InternetConnectA(s, "127.0.0.1", INTERNET_PORT(port), nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET r = HttpOpenRequestA(c, verb.c_str(), path.c_str(), "HTTP/1.1", nullptr, nullptr, flags, 0);
    if (decode) {
        DWORD on = 1;
        InternetSetOptionA(r, INTERNET_OPTION_HTTP_DECODING, &on, 4);
    }
    if (!extra.empty()) HttpAddRequestHeadersA(r, extra.c_str(), DWORD(-1), HTTP_ADDREQ_FLAG_ADD);
    Outcome o;
    if (HttpSendRequestA(r, nullptr, 0, nullptr, 0))
        o = read_all(r);
    else
        o.error = GetLastError();
    InternetCloseHandle(r);
    InternetCloseHandle(c);
    InternetCloseHandle(s);
    return o;
}

std::string gunzip(const std::string& in) {
    z_stream z{};
    inflateInit2(&z, 16 + MAX_WBITS);
    std::string out(100000, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

} // namespace

TEST(WinInetCookies, DomainPathSecureAndExpiry) {
    ASSERT_TRUE(store_dir_set);
    InternetSetCookieA("http://shop.example.com/cart/list", "a", "1"); // host only, path /cart
    InternetSetCookieA("http://shop.example.com/", "b", "2; domain=example.com; path=/");
    InternetSetCookieA("https://shop.example.com/", "s", "3; secure; path=/");
    InternetSetCookieA("http://shop.example.com/", "old", "4; path=/; expires=Thu, 01 Jan 1970 00:00:10 GMT");
    EXPECT_FALSE(InternetSetCookieA("http://shop.example.com/", "x", "5; domain=other.com"));
    struct Case {
        const char* url;
        const char* want;
    } cases[] = {
        {"http://shop.example.com/cart/list", "a=1; b=2"}, {"http://shop.example.com/cart", "a=1; b=2"},
        {"http://shop.example.com/cartoon", "b=2"},        {"http://www.example.com/cart/", "b=2"},
        {"https://shop.example.com/", "b=2; s=3"},         {"http://example.org/", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(get_cookie(c.url), c.want) << c.url;
    EXPECT_EQ(get_cookie("http://shop.example.com/cart/", "b"), "b=2");
    DWORD size = 5;
    EXPECT_FALSE(InternetGetCookieA("http://example.org/", nullptr, nullptr, &size));
    EXPECT_EQ(size, 0u);
    // A later expiry in the past deletes.
    InternetSetCookieA("http://shop.example.com/", "b", "2; domain=example.com; path=/; max-age=0");
    EXPECT_EQ(get_cookie("http://www.example.com/"), "");
}

TEST(WinInetCookies, PersistentCookiesOutliveTheProcessSessionCookiesDoNot) {
    std::string file =
        (std::filesystem::temp_directory_path() / ("jar_" + std::to_string(getpid()) + ".txt")).string();
    std::filesystem::remove(file);
    {
        cookie_jar::Jar jar(file);
        std::string expires = "; expires=" + std::string("Fri, 01 Jan 2100 00:00:00 GMT");
        jar.set("http://h.example/", "keep=1; path=/" + expires);
        jar.set("http://h.example/", "session=1; path=/");
        EXPECT_EQ(jar.get("http://h.example/"), "keep=1; session=1");
    }
    cookie_jar::Jar again(file);
    EXPECT_EQ(again.get("http://h.example/"), "keep=1");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

class WinInetTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new TestServer(); }
    static void TearDownTestSuite() { delete server_; }
    static TestServer* server_;
};
TestServer* WinInetTest::server_ = nullptr;

TEST_F(WinInetTest, StoreSuppliesAndKeepsCookiesOnEveryHop) {
    Outcome o = fetch(server_->port(), "GET", "/redirect/2", 0);
    EXPECT_EQ(o.status, 200);
    std::string url = server_->url("/");
    EXPECT_EQ(get_cookie(url), "hop2=2; hop1=1; hop0=0");
    Outcome echo = fetch(server_->port(), "GET", "/echo", 0);
    EXPECT_NE(echo.body.find("Cookie: hop2=2; hop1=1; hop0=0"), std::string::npos);
    Outcome none = fetch(server_->port(), "GET", "/echo", INTERNET_FLAG_NO_COOKIES);
    EXPECT_EQ(none.body.find("Cookie:"), std::string::npos);
    Outcome noredir = fetch(server_->port(), "GET", "/redirect/2", INTERNET_FLAG_NO_AUTO_REDIRECT);
    EXPECT_EQ(noredir.status, 302);
}

TEST_F(WinInetTest, ResetIsConnectionResetAndRefusedCannotConnect) {
    EXPECT_EQ(fetch(server_->port(), "GET", "/reset", 0).error, ERROR_INTERNET_CONNECTION_RESET);
    EXPECT_EQ(fetch(test_http::refused_port(), "GET", "/", 0).error, ERROR_INTERNET_CANNOT_CONNECT);
}

TEST_F(WinInetTest, GzipDecodedOnlyWhenAsked) {
    std::string plain = std::string();
    for (int i = 0; i < 100; ++i)
        plain += "hello gzip ";
    Outcome dec = fetch(server_->port(), "GET", "/gzip", 0, true);
    EXPECT_EQ(dec.body, plain);
    Outcome raw = fetch(server_->port(), "GET", "/gzip", 0, false);
    EXPECT_NE(raw.body, plain);
    EXPECT_EQ(gunzip(raw.body), plain);
}

TEST_F(WinInetTest, OpenUrlWithRangeResumes) {
    HINTERNET s = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET r = InternetOpenUrlA(s, server_->url("/range").c_str(), "Range: bytes=95-\r\n", DWORD(-1),
                                   INTERNET_FLAG_RELOAD, 0);
    ASSERT_NE(r, nullptr);
    DWORD status = 0, size = 4;
    ASSERT_TRUE(HttpQueryInfoA(r, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr));
    EXPECT_EQ(status, 206u);
    EXPECT_EQ(read_all(r).body, "56789");
    InternetCloseHandle(r);
    EXPECT_EQ(InternetOpenUrlA(s, "not a url", nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(InternetOpenUrlA(s, "ftp://127.0.0.1/", nullptr, 0, 0, 0), nullptr);
    InternetCloseHandle(s);
}

TEST_F(WinInetTest, QueryInfoSizesAndBuffers) {
    HINTERNET s = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET r = InternetOpenUrlA(s, server_->url("/status/201").c_str(), nullptr, 0, 0, 0);
    ASSERT_NE(r, nullptr);
    DWORD size = 0;
    EXPECT_FALSE(HttpQueryInfoA(r, HTTP_QUERY_STATUS_TEXT, nullptr, &size, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 14u); // "Custom Reason" and its zero
    char small[4];
    size = sizeof small;
    EXPECT_FALSE(HttpQueryInfoA(r, HTTP_QUERY_STATUS_TEXT, small, &size, nullptr));
    EXPECT_EQ(query(r, HTTP_QUERY_STATUS_TEXT), "Custom Reason");
    EXPECT_EQ(query(r, HTTP_QUERY_CONTENT_LENGTH), "6");
    EXPECT_EQ(query(r, HTTP_QUERY_LOCATION), "");
    InternetCloseHandle(r);
    InternetCloseHandle(s);
}

TEST(WinInetState, ConnectedStateAnswersWithoutNetworkTraffic) {
    DWORD flags = 0;
    BOOL up = InternetGetConnectedState(&flags, 0);
    EXPECT_EQ(flags, up ? INTERNET_CONNECTION_LAN : INTERNET_CONNECTION_OFFLINE);
}
