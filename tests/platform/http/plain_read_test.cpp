/*
 * Checks a page read done in one call against a local server: the body comes back undecoded,
 * redirects are followed, and a failure shows just as an empty result.
 */
#include "fixtures/http/test_server.h"
#include "platform/codepage.h"
#include "platform/http/plain_read.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpPlainRead, ReturnsTheBodyBytesAsSent) {
    test_http::TestServer server;
    Text page = to_text(http_plain_read(server.url("/charset?cs=gbk")));
    EXPECT_NE(page.find("中文页面"_gbk), Text::npos); // GBK bytes, not decoded
    Text after_redirects = to_text(http_plain_read(server.url("/redirect/2")));
    EXPECT_FALSE(after_redirects.empty());
    // Two redirects must end at the same body as none.
    EXPECT_EQ(after_redirects, to_text(http_plain_read(server.url("/redirect/0"))));
    EXPECT_EQ(http_plain_read(server.url("/big?n=70000")).size(), 70000u);
}

TEST(HttpPlainRead, FailuresGiveNothing) {
    // Covers a port nobody listens on, a scheme other than HTTP and a malformed address.
    for (std::string url : {"http://127.0.0.1:" + std::to_string(test_http::refused_port()) + "/",
                            std::string("file:///etc/hostname"), std::string("not a url")})
        EXPECT_TRUE(http_plain_read(url).empty()) << url;
}

} // namespace
