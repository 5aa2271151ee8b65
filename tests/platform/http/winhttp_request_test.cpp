/*
 * Drives a request object in the order Open, SetRequestHeader, Send, then reads its result
 * properties. Failures are not thrown to the tests but show in LastErrorNumber, with Status 0 when
 * no answer came. /echo sends the request back as the response body, which lets a test check what
 * really went out. The tests share one plain server, while the certificate test starts a TLS
 * server of its own.
 */
#include "fixtures/http/test_server.h"
#include "platform/codepage.h"
#include "platform/http/adodb_stream.h"
#include "platform/http/winhttp_request.h"

#include <gtest/gtest.h>

using namespace winhttp_com;
using test_http::TestServer;

class WinHttpRequestTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new TestServer(); }
    static void TearDownTestSuite() { delete server_; }
    static TestServer* server_;
    // Built anew for each test, so options and headers set in one don't reach the next.
    WinHttpRequestPtr req = create_object("WinHttp.WinHttpRequest.5.1");
};
TestServer* WinHttpRequestTest::server_ = nullptr;

TEST_F(WinHttpRequestTest, OnlyItsProgIdMakesAnObject) {
    EXPECT_NE(req, nullptr);
    // The name is matched without regard to case.
    EXPECT_NE(create_object("winhttp.winhttprequest.5.1"), nullptr);
    EXPECT_EQ(create_object("Msxml2.XMLHTTP"), nullptr);
}

TEST_F(WinHttpRequestTest, StringBodyGoesAsUtf8AndHeadersAsSet) {
    req->Open("POST", server_->url("/echo"));
    req->SetRequestHeader("X-Keep", Text("yes"));
    req->SetRequestHeader("X-Drop", Text("no"));
    // A numeric 0 in place of a text takes the header out again, as the missing X-Drop below
    // shows.
    req->SetRequestHeader("X-Drop", 0L);
    req->Send("中文"_gbk);
    EXPECT_EQ(req->Status(), 200);
    EXPECT_EQ(req->StatusText(), "OK");
    std::string body = to_text(req->ResponseBody());
    // These six bytes are the two characters in UTF-8; in GBK they were four. The body comes last
    // in the echo, so ends_with is enough.
    EXPECT_TRUE(body.ends_with("\xE4\xB8\xAD\xE6\x96\x87")) << body;
    EXPECT_NE(body.find("X-Keep: yes"), std::string::npos);
    EXPECT_EQ(body.find("X-Drop"), std::string::npos);
    Text all = req->GetAllResponseHeaders();
    // The status line is left out, so the list starts directly with the first header.
    EXPECT_EQ(all.find("HTTP/1.1"), Text::npos);
    EXPECT_EQ(all.rfind("Server:", 0), 0u);
    EXPECT_EQ(req->GetResponseHeader("content-type"), "text/plain");
    EXPECT_EQ(req->LastErrorNumber(), 0);
}

TEST_F(WinHttpRequestTest, ResponseTextFollowsTheDeclaredCharset) {
    req->Open("GET", server_->url("/charset?cs=gbk"));
    req->Send();
    // The header says text/html without charset: the object reads UTF-8, the page is GBK.
    EXPECT_EQ(req->ResponseText().find("中文页面"_gbk), Text::npos);
    adodb::Stream st;
    st.Open();
    st.Write(req->ResponseBody());
    // Writing left the position at the end. ADO allows Type to change only at position 0, and
    // ReadText also starts from the current position.
    st.Position = 0;
    st.Type = adodb::adTypeText;
    st.Charset = "gbk";
    EXPECT_NE(st.ReadText().find("中文页面"_gbk), Text::npos);
}

TEST_F(WinHttpRequestTest, RedirectOptionAndFailures) {
    req->Open("GET", server_->url("/redirect/2"));
    req->Send();
    EXPECT_EQ(req->Status(), 200);
    // Set before Open and still in force for the request that follows. Now the first 302 itself is
    // the result, pointing one step on to /redirect/1.
    req->set_Option(WinHttpRequestOption_EnableRedirects, false);
    req->Open("GET", server_->url("/redirect/2"));
    req->Send();
    EXPECT_EQ(req->Status(), 302);
    EXPECT_NE(req->GetResponseHeader("Location").find("/redirect/1"), Text::npos);

    req->Open("GET", "ftp://127.0.0.1/");
    // Open alone records the error, with no Send. The cast is there because a code with the top
    // bit set is negative as a signed 32-bit number.
    EXPECT_EQ(std::uint32_t(req->LastErrorNumber()), 0x80072EE6u);
    req->Open("GET", "http://127.0.0.1:" + std::to_string(test_http::refused_port()) + "/");
    req->Send();
    EXPECT_EQ(std::uint32_t(req->LastErrorNumber()), 0x80072EFDu);
    EXPECT_EQ(req->LastErrorText(), "无法与服务器建立连接"_gbk);
    // Nothing of the earlier 302 answer may show through after a failed send.
    EXPECT_EQ(req->Status(), 0);
    EXPECT_TRUE(req->ResponseBody().empty());
}

TEST_F(WinHttpRequestTest, ALineBreakInAHeaderIsRefused) {
    req->Open("GET", server_->url("/echo"));
    req->SetRequestHeader("X-A", Text("1\r\nX-Injected: 2"));
    // The header is refused whole, so not even X-A with the value 1 is sent. The request stays
    // usable and the Send below goes out without it.
    EXPECT_EQ(std::uint32_t(req->LastErrorNumber()), 0x80070057u);
    req->Send();
    Text echo = to_text(req->ResponseBody());
    EXPECT_EQ(echo.find("X-Injected"), Text::npos);
    EXPECT_EQ(echo.find("X-A"), Text::npos);
}

TEST(WinHttpRequestTls, IgnoreFlagsLetASelfSignedCertificateThrough) {
    auto [cert, key] = test_http::self_signed_cert();
    TestServer tls({"--tls", cert, key});
    auto req = create_object("WinHttp.WinHttpRequest.5.1");
    req->Open("GET", tls.url("/zero", true));
    req->Send();
    EXPECT_EQ(req->Status(), 0);
    EXPECT_NE(req->LastErrorNumber(), 0);
    req->set_Option(WinHttpRequestOption_SslErrorIgnoreFlags, 0x3300L);
    // The same object recovers from the failed attempt: the option is set, then the request is
    // opened and sent again.
    req->Open("GET", tls.url("/zero", true));
    req->Send();
    EXPECT_EQ(req->Status(), 200);
}
