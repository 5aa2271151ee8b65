#include "platform/codepage.h"
#include "web/http_client_common.h"
#include "web/http_client_winhttp_api.h"

#include <gtest/gtest.h>

TEST(SplitUrl, Cases) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"https://h.example:8443/a/b?x=1", "https://", "h.example", 8443, "/a/b?x=1"},
        {"HTTPS://h.example/a", "https://", "h.example", 443, "/a"},
        {"http://h.example", "http://", "h.example", 80, "/"},
        {"http://h.example:5/x", "http://", "h.example", 80, "/x"},
        {"h.example:8080/p", "http://", "h.example", 8080, "/p"},
        {"abc", "http://", "abc", 80, "/"},
        {"http://a:81/", "http://", "a", 81, "/"}, // a short host: the scheme's ":" is not the port's
        {"http://h/p:x", "http://", "h", 80, "/p:x"},
    };
    for (auto& c : cases) {
        Text scheme, host, path;
        int port = 0;
        ASSERT_TRUE(split_url(c.url, &scheme, &host, &port, &path)) << c.url;
        EXPECT_EQ(scheme, c.scheme) << c.url;
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
    }
    EXPECT_FALSE(split_url(""));
}

TEST(NormaliseUrl, PutsHttpInFrontUnlessThere) {
    EXPECT_EQ(normalise_url("a.cn"), "http://a.cn");
    EXPECT_EQ(normalise_url("www.example.com/x"), "http://www.example.com/x");
    EXPECT_EQ(normalise_url("HTTPS://x.cn/"), "HTTPS://x.cn/");
    EXPECT_EQ(normalise_url("http://x.cn/"), "http://x.cn/");
}

// One merge of a response header text into a store, keep on or off.
struct MergeCase {
    const char* store;
    const char* headers;
    bool keep;
    const char* want;
};

TEST(CookieStore, MergeSetCookiesRules) {
    MergeCase cases[] = {
        // Two lines, one with an attribute: both pairs, nothing of the attribute.
        {"; ", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nset-cookie:b=2;\r\n\r\n", false,
         "; a=1; b=2; "},
        // A line without ";" ends at its line break.
        {"; ", "Set-Cookie: a=1\r\nX-Other: y;z\r\n\r\n", false, "; a=1; "},
        {"; a=1; b=2; ", "Set-Cookie: a=9; path=/\r\n", false, "; a=9; b=2; "},
        {"; a=1; b=2; ", "Set-Cookie: a=deleted; path=/\r\n", false, "; b=2; "},
        {"; a=1; b=2; ", "Set-Cookie: a=deleted; path=/\r\n", true, "; a=1; b=2; "},
        {"; a=1; b=2; ", "Set-Cookie: a=; path=/\r\n", true, "; a=1; b=2; "},
        {"; a=1; b=2; ", "Set-Cookie: a=; path=/\r\n", false, "; a=; b=2; "},
        {"; a=1; ", "Set-Cookie: c=DELETED;\r\n", false, "; a=1; "},
        {"; a=1; ", "Set-Cookie: novalue;\r\n", false, "; a=1; "},
        {"; ", "", false, "; "},
    };
    for (auto& c : cases) {
        Text store = c.store;
        int len = int(store.size());
        cookie_store_merge_set_cookies({store, len}, c.headers, c.keep);
        EXPECT_EQ(store, c.want) << c.headers;
        EXPECT_EQ(len, int(store.size()));
    }
}

TEST(CookieStore, MergeDeleteReplaceAndValue) {
    HttpClientCookies s;
    EXPECT_FALSE(s.merge_cookies(""));
    EXPECT_TRUE(s.merge_cookies("a=1; b=2;novalue"));
    EXPECT_EQ(s.cookie_store_, "; a=1; b=2; ");
    EXPECT_TRUE(s.merge_cookies(" b=3"));
    EXPECT_EQ(s.stored_cookies(), "a=1; b=3");
    EXPECT_EQ(s.cookie_value("b"), "3");
    EXPECT_EQ(s.cookie_value("b", true), "b=3");
    EXPECT_EQ(s.cookie_value("zz"), "");
    EXPECT_EQ(s.cookie_value(""), "");
    EXPECT_TRUE(s.delete_cookies("a=whatever"));
    EXPECT_EQ(s.cookie_store_, "; b=3; ");
    EXPECT_FALSE(s.delete_cookies("nope"));
    EXPECT_EQ(s.cookie_store_, "; b=3; ");
    for (const char* given : {"k=v", "k=v;", "; k=v; "}) {
        EXPECT_EQ(s.stored_cookies(given), given);
        EXPECT_EQ(s.cookie_store_, "; k=v; ") << given;
        EXPECT_EQ(s.cookie_store_length_, 7);
    }
}

TEST(ResponseHeaders, CookiesCookieAndLocation) {
    Text h = "HTTP/1.1 302 Found\r\nSet-Cookie: a=1; path=/\r\nSET-COOKIE: gone=deleted; path=/\r\n"
             "Set-Cookie: b=2\r\nLocation:  /next?x=1 \r\n\r\n";
    EXPECT_EQ(headers_response_cookies(h), "a=1; b=2");
    EXPECT_EQ(headers_response_cookies(""), "");
    EXPECT_EQ(headers_response_cookie(h, "a"), "1");
    EXPECT_EQ(headers_response_cookie(h, "b"), "2");
    EXPECT_EQ(headers_response_cookie(h, "c"), "");
    struct Case {
        const char* location;
        bool absolute;
        const char* url;
        const char* want;
    } cases[] = {
        {"/next?x=1", false, "http://h/a/b", "/next?x=1"},
        {"/next", true, "http://h/a/b", "http://h:80/next"},
        {"next", true, "http://h/a/b", "http://h/a/next"},
        {"next", true, "http://h", "http://h/next"},
        {"HTTPS://o/x", true, "http://h/a", "HTTPS://o/x"},
        {"//o/x", true, "http://h/a", "http://o/x"},
    };
    for (auto& c : cases) {
        Text headers = Text("HTTP/1.1 302 Found\r\nLocation: ") + c.location + "\r\n\r\n";
        EXPECT_EQ(headers_redirect_url(headers, c.absolute, c.url, "http://h:80"), c.want) << c.location;
    }
    EXPECT_EQ(headers_redirect_url("Location: /x", true, "http://h/", "http://h:80"), ""); // no CR LF
    EXPECT_EQ(headers_value(h, "location"), "/next?x=1 ");
    EXPECT_EQ(headers_content_length("HTTP/1.1 200 OK\r\ncontent-length: 12\r\n\r\n"), 12);
    EXPECT_EQ(headers_content_length("HTTP/1.1 200 OK\r\n\r\n"), -1);
}

TEST(GbkScan, TrailBytesNeverMatch) {
    // "觥" is 0xF6 0x5C in GBK: its trail byte is '\'. Searching "\" finds only the real one.
    Text t = "\xF6\x5C"
             "a\\";
    EXPECT_EQ(gbk_find(t, "\\"), 3u);
    // "乇" 0x81 0x53 ('S') before "Set-Cookie:".
    EXPECT_EQ(gbk_find("\x81Set-Cookie:", "Set-Cookie:", 0, true), Text::npos);
    EXPECT_EQ(ascii_lower("\x81SAB"), "\x81Sab");
}

TEST(Utf16Routines, RoundTripsAndTerminators) {
    int n = -1;
    ByteSet w = text_to_utf16_bytes("中a"_gbk, 936, &n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(w.size(), 6u);
    EXPECT_EQ(utf16_bytes_to_text(w), "中a"_gbk);
    EXPECT_TRUE(text_to_utf16_bytes("").empty());
    EXPECT_EQ(utf8_bytes_to_text(to_bytes("\xE4\xB8\xAD")), "中"_gbk);
    EXPECT_EQ(utf8_to_utf16_bytes({}).size(), 2u);
}
