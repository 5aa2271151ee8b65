/*
 * Exercises the WinHTTP calls against local test servers. A test normally goes through fetch,
 * which makes a connect handle and passes it to send_on; that opens, sends and receives one
 * request and lets read_all collect the answer into an Outcome. Cookies and time-outs belong to
 * the session, and the fixture gives each test a new one, while the server is shared by the suite.
 * /echo returns the request as the response body, so checks on that body are checks on what was
 * sent.
 */
#include "fixtures/http/test_server.h"
#include "platform/codepage.h"
#include "platform/http/winhttp.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace winhttp;
using test_http::TestServer;

namespace {

// The tests work with GBK strings (code page 936) and the interface with UTF-16, so text passes
// through here on the way in and through the next function on the way out.
std::u16string w(const std::string& s) {
    return codepage::MultiByteToWideChar(936, s);
}
std::string n(const std::u16string& s) {
    return codepage::WideCharToMultiByte(936, s);
}

// Owns one session handle and closes it at the end of the scope. There is no guard against
// copying: a copy would close the same handle again.
struct Session {
    HINTERNET session = WinHttpOpen(u"test-agent", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
    ~Session() { WinHttpCloseHandle(session); }
};

// One request's outcome as the tests look at it.
struct Outcome {
    // Set by read_all alone, so it is true only if the response headers came too, not just if the
    // request went out.
    bool sent = false;
    bool send_failed = false; // WinHttpSendRequest failed, not WinHttpReceiveResponse
    // Stays 0 unless a call failed; the value is taken right after the failing call, before
    // another call can change it.
    DWORD error = 0;
    int status = 0;
    std::string reason, headers, body;
    // Tells of the body only, and starts as true, so it means something only when sent is true.
    bool read_ok = true;
};

std::string query(HINTERNET req, DWORD level) {
    DWORD size = 0;
    // The first call has no buffer and just reports the size needed, in bytes and with the closing
    // zero. For "203" that is 8 bytes, so the buffer gets 4 characters; the second call sets size
    // to 6, without the zero, and the text is cut to 3. A size still at 0 means there is no such
    // header.
    WinHttpQueryHeaders(req, level, nullptr, nullptr, &size, nullptr);
    if (size == 0) return {};
    std::u16string buf(size / 2, u'\0');
    if (!WinHttpQueryHeaders(req, level, nullptr, buf.data(), &size, nullptr)) return {};
    buf.resize(size / 2);
    return n(buf);
}

Outcome read_all(HINTERNET req) {
    Outcome o;
    o.sent = true;
    // A missing status gives an empty string, which atoi turns into 0.
    o.status = std::atoi(query(req, WINHTTP_QUERY_STATUS_CODE).c_str());
    o.reason = query(req, WINHTTP_QUERY_STATUS_TEXT);
    o.headers = query(req, WINHTTP_QUERY_RAW_HEADERS_CRLF);
    while (true) {
        DWORD avail = 0;
        if (!WinHttpQueryDataAvailable(req, &avail)) {
            o.read_ok = false;
            o.error = GetLastError();
            break;
        }
        // No bytes available without an error is the end of the body.
        if (avail == 0) break;
        std::string chunk(avail, '\0');
        DWORD got = 0;
        if (!WinHttpReadData(req, chunk.data(), avail, &got)) {
            o.read_ok = false;
            o.error = GetLastError();
            break;
        }
        // Each piece is added as it arrives, so after a later failure the body still holds what
        // came before it.
        o.body.append(chunk, 0, got);
    }
    return o;
}

// Sends on an existing connection; `setup` may set options on the request first.
template <class F>
Outcome send_on(HINTERNET conn, const std::string& verb, const std::string& path, const std::string& body,
                F setup, bool secure = false) {
    HINTERNET req = WinHttpOpenRequest(conn, w(verb).c_str(), w(path).c_str(), nullptr, nullptr, nullptr,
                                       secure ? WINHTTP_FLAG_SECURE : 0);
    // Runs after the request is opened and before it is sent, the one moment when options and
    // added headers can affect it.
    setup(req);
    Outcome o;
    // The whole body goes with the send, so the length given here and the total length are the
    // same.
    if (!WinHttpSendRequest(req, nullptr, 0, body.data(), DWORD(body.size()), DWORD(body.size()), 0)) {
        o.send_failed = true;
        o.error = GetLastError();
    } else if (!WinHttpReceiveResponse(req, nullptr)) {
        o.error = GetLastError();
    } else {
        o = read_all(req);
    }
    // Reached on success and on failure alike; the error number is already stored in the outcome
    // by then.
    WinHttpCloseHandle(req);
    return o;
}

Outcome fetch(HINTERNET session, int port, const std::string& verb, const std::string& path,
              const std::string& body = {}, void (*setup)(HINTERNET) = nullptr, bool secure = false) {
    // Each call makes and closes its own connect handle. Tests that need two requests on one
    // handle use send_on directly.
    HINTERNET conn = WinHttpConnect(session, u"127.0.0.1", INTERNET_PORT(port), 0);
    Outcome o = send_on(
        conn, verb, path, body,
        [&](HINTERNET r) {
            // setup is a plain function pointer and may be null, so the lambdas passed in can't
            // capture anything.
            if (setup) setup(r);
        },
        secure);
    WinHttpCloseHandle(conn);
    return o;
}

std::string header(const std::string& raw, const std::string& name) {
    // The line break in front makes the name match only at the start of a line, and never in the
    // first line. The 4 added below covers that break, the colon and the space: for X-A the value
    // starts 7 characters on. The name must match in case, and a missing header gives an empty
    // string, just as an empty one does.
    auto p = raw.find("\r\n" + name + ": ");
    if (p == std::string::npos) return {};
    p += name.size() + 4;
    return raw.substr(p, raw.find("\r\n", p) - p);
}

} // namespace

class WinHttpTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new TestServer(); }
    static void TearDownTestSuite() { delete server_; }
    static TestServer* server_;
    Session s;
};
TestServer* WinHttpTest::server_ = nullptr;

TEST_F(WinHttpTest, GetGivesStatusReasonRawHeadersAndBody) {
    Outcome o = fetch(s.session, server_->port(), "GET", "/status/203");
    ASSERT_TRUE(o.sent) << o.error;
    EXPECT_EQ(o.status, 203);
    EXPECT_EQ(o.reason, "Custom Reason");
    // rfind with position 0 looks only at the start, so this is a test for a prefix.
    EXPECT_EQ(o.headers.rfind("HTTP/1.1 203 Custom Reason\r\n", 0), 0u);
    // The raw headers keep the blank line that ends them.
    EXPECT_TRUE(o.headers.ends_with("\r\n\r\n"));
    EXPECT_EQ(o.body, "status");
}

TEST_F(WinHttpTest, SendsOnlyTheCallersHeaders) {
    // No Accept, Expect or form Content-Type of the transport's own on a POST.
    Outcome o = fetch(s.session, server_->port(), "POST", "/echo", std::string(5000, 'b'));
    ASSERT_TRUE(o.sent);
    EXPECT_EQ(o.body.find("Accept:"), std::string::npos);
    EXPECT_EQ(o.body.find("Expect:"), std::string::npos);
    EXPECT_EQ(o.body.find("Content-Type:"), std::string::npos);
    // The agent name given to WinHttpOpen goes out as a header; it and the length belong to the
    // request even though the caller added neither as a header.
    EXPECT_NE(o.body.find("User-Agent: test-agent"), std::string::npos);
    EXPECT_NE(o.body.find("Content-Length: 5000"), std::string::npos);
    EXPECT_TRUE(o.body.ends_with(std::string(5000, 'b')));
}

TEST_F(WinHttpTest, AddRequestHeaderFlags) {
    Outcome o = fetch(s.session, server_->port(), "GET", "/echo", {}, [](HINTERNET r) {
        // A length of -1 means the text ends at its zero. One call adds three headers, separated
        // by line breaks.
        WinHttpAddRequestHeaders(r, u"X-A: 1\r\nX-B: 1\r\nX-C: 1", DWORD(-1), WINHTTP_ADDREQ_FLAG_ADD);
        // Only if new: X-A stays 1.
        EXPECT_FALSE(WinHttpAddRequestHeaders(r, u"X-A: 2", DWORD(-1), WINHTTP_ADDREQ_FLAG_ADD_IF_NEW));
        // With both flags an existing header is replaced; with REPLACE alone, as for X-D below, a
        // header that isn't there is an error and nothing is added.
        WinHttpAddRequestHeaders(r, u"X-B: 2", DWORD(-1),
                                 WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
        WinHttpAddRequestHeaders(r, u"X-C:", DWORD(-1), WINHTTP_ADDREQ_FLAG_REPLACE); // removes
        EXPECT_FALSE(WinHttpAddRequestHeaders(r, u"X-D: 1", DWORD(-1), WINHTTP_ADDREQ_FLAG_REPLACE));
        EXPECT_EQ(GetLastError(), ERROR_WINHTTP_HEADER_NOT_FOUND);
    });
    ASSERT_TRUE(o.sent);
    EXPECT_EQ(header(o.body, "X-A"), "1");
    EXPECT_EQ(header(o.body, "X-B"), "2");
    EXPECT_EQ(o.body.find("X-C"), std::string::npos);
    EXPECT_EQ(o.body.find("X-D"), std::string::npos);
}

TEST_F(WinHttpTest, ConnectionIsReusedUntilAnotherConnectHandle) {
    HINTERNET conn = WinHttpConnect(s.session, u"127.0.0.1", INTERNET_PORT(server_->port()), 0);
    auto none = [](HINTERNET) {};
    Outcome a = send_on(conn, "GET", "/echo", {}, none);
    Outcome b = send_on(conn, "GET", "/zero", {}, none);
    WinHttpCloseHandle(conn);
    Outcome c = fetch(s.session, server_->port(), "GET", "/echo");
    ASSERT_TRUE(a.sent && b.sent && c.sent);
    // X-Conn is read from the response headers, so /zero will do although it has no body. Equal
    // values mean the same connection.
    EXPECT_EQ(header(a.headers, "X-Conn"), header(b.headers, "X-Conn"));
    EXPECT_NE(header(a.headers, "X-Conn"), header(c.headers, "X-Conn"));
}

TEST_F(WinHttpTest, BodiesWithoutLengthOfZeroLengthAndLarge) {
    EXPECT_EQ(fetch(s.session, server_->port(), "GET", "/nolength").body, std::string(25000, 'x'));
    Outcome z = fetch(s.session, server_->port(), "GET", "/zero");
    EXPECT_EQ(z.status, 200);
    EXPECT_EQ(z.body, "");
    EXPECT_EQ(fetch(s.session, server_->port(), "GET", "/big?n=3000000").body.size(), 3000000u);
    // An answer to HEAD has no body whatever length its headers give, so the read loop must end at
    // once and not wait for 500 bytes.
    Outcome h = fetch(s.session, server_->port(), "HEAD", "/big?n=500");
    EXPECT_EQ(h.status, 200);
    EXPECT_EQ(h.body, "");
}

TEST_F(WinHttpTest, RedirectsFollowedDisabledAndCapped) {
    Outcome f = fetch(s.session, server_->port(), "GET", "/redirect/3");
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.body, "done");
    Outcome d = fetch(s.session, server_->port(), "GET", "/redirect/3", {}, [](HINTERNET r) {
        DWORD v = WINHTTP_DISABLE_REDIRECTS;
        WinHttpSetOption(r, WINHTTP_OPTION_DISABLE_FEATURE, &v, 4);
    });
    // With redirects off, the 302 is an ordinary answer for the caller to read.
    EXPECT_EQ(d.status, 302);
    EXPECT_NE(d.headers.find("Location: http://127.0.0.1"), std::string::npos);
    // Eleven redirects are one more than WinHTTP follows by default. The failure comes from the
    // receive, so there is no status to look at.
    Outcome many = fetch(s.session, server_->port(), "GET", "/redirect/11");
    EXPECT_FALSE(many.sent);
    EXPECT_EQ(many.error, ERROR_WINHTTP_REDIRECT_FAILED);
}

TEST_F(WinHttpTest, SessionKeepsCookiesUnlessDisabled) {
    // %3D is an escaped equals sign, so the cookie is sess=42. The answer itself is not needed;
    // what counts is that the session now holds the cookie for a later connect handle.
    fetch(s.session, server_->port(), "GET", "/cookies?set=sess%3D42");
    EXPECT_NE(fetch(s.session, server_->port(), "GET", "/echo").body.find("Cookie: sess=42"),
              std::string::npos);
    Outcome off = fetch(s.session, server_->port(), "GET", "/echo", {}, [](HINTERNET r) {
        DWORD v = WINHTTP_DISABLE_COOKIES;
        WinHttpSetOption(r, WINHTTP_OPTION_DISABLE_FEATURE, &v, 4);
    });
    // The flag is set on this request alone: the session still has the cookie but doesn't send it.
    EXPECT_EQ(off.body.find("Cookie:"), std::string::npos);
}

// A request that never goes out fails the send; once it is out, what the server does with it
// fails the receive.
TEST_F(WinHttpTest, ErrorsMapToWindowsNumbers) {
    // The last value is the receive time-out; one second keeps the /hang case short.
    WinHttpSetTimeouts(s.session, 0, 60000, 30000, 1000);
    struct Case {
        int port;
        const char* path;
        DWORD error;
        bool send_failed;
    } cases[] = {
        {test_http::refused_port(), "/", ERROR_WINHTTP_CANNOT_CONNECT, true},
        {server_->port(), "/reset", ERROR_WINHTTP_CONNECTION_ERROR, false},
        {server_->port(), "/close", ERROR_WINHTTP_CONNECTION_ERROR, false},
        {server_->port(), "/hang", ERROR_WINHTTP_TIMEOUT, false},
        {server_->port(), "/garbage", ERROR_WINHTTP_INVALID_SERVER_RESPONSE, false},
    };
    for (auto& c : cases) {
        Outcome o = fetch(s.session, c.port, "POST", c.path, "body");
        EXPECT_FALSE(o.sent) << c.path;
        EXPECT_EQ(o.error, c.error) << c.path;
        // Tells a failed send from a failed receive, which the error number alone doesn't. Of
        // these cases only the refused port fails at the send.
        EXPECT_EQ(o.send_failed, c.send_failed) << c.path;
    }
}

TEST_F(WinHttpTest, ReceiveResponseWantsASentRequest) {
    HINTERNET conn = WinHttpConnect(s.session, u"127.0.0.1", INTERNET_PORT(server_->port()), 0);
    HINTERNET req = WinHttpOpenRequest(conn, u"GET", u"/zero", nullptr, nullptr, nullptr, 0);
    // A receive before the send fails, but it leaves the request usable: the send and receive
    // below succeed on the same handle.
    EXPECT_FALSE(WinHttpReceiveResponse(req, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    ASSERT_TRUE(WinHttpSendRequest(req, nullptr, 0, nullptr, 0, 0, 0));
    EXPECT_TRUE(WinHttpReceiveResponse(req, nullptr));
    EXPECT_TRUE(WinHttpReceiveResponse(req, nullptr)); // the answer is kept
    WinHttpCloseHandle(req);
    WinHttpCloseHandle(conn);
}

TEST_F(WinHttpTest, ReceiveTimeoutIsAnIdleTimer) {
    WinHttpSetTimeouts(s.session, 1000, 1000, 1000, 400);
    auto t0 = std::chrono::steady_clock::now();
    Outcome hang = fetch(s.session, server_->port(), "GET", "/hang");
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(hang.error, ERROR_WINHTTP_TIMEOUT);
    // Far above the 400 ms limit, to allow for a slow machine, yet far below a wait of 30 seconds,
    // the usual WinHTTP default.
    EXPECT_LT(waited, std::chrono::seconds(5));
    // Six bytes 400 ms apart take longer than the limit, yet never idle that long (the gap leaves
    // a busy machine's server more than a second of slack).
    WinHttpSetTimeouts(s.session, 1000, 1000, 1000, 1500);
    // Six bytes have five gaps of 400 ms between them, 2000 ms in all against a limit of 1500.
    Outcome drip = fetch(s.session, server_->port(), "GET", "/drip?n=6&ms=400");
    EXPECT_TRUE(drip.read_ok);
    EXPECT_EQ(drip.body, "dddddd");
}

TEST_F(WinHttpTest, BrokenBodiesKeepWhatArrived) {
    Outcome mid = fetch(s.session, server_->port(), "GET", "/resetmid");
    // The headers arrived whole, so the request counts as answered; the break shows up only while
    // the body is read.
    EXPECT_TRUE(mid.sent);
    EXPECT_FALSE(mid.read_ok);
    EXPECT_EQ(mid.body, std::string(1000, 'z'));
    Outcome cut = fetch(s.session, server_->port(), "GET", "/truncated");
    // A body that stops early must be reported as an error, not taken for a normal end, or the
    // caller would accept ten bytes as the full answer.
    EXPECT_FALSE(cut.read_ok);
    EXPECT_EQ(cut.body, "0123456789");
}

TEST_F(WinHttpTest, HugeHeaderIsKept) {
    Outcome o = fetch(s.session, server_->port(), "GET", "/bigheader?n=60000");
    ASSERT_TRUE(o.sent) << o.error;
    // query asks for the size first, so no fixed buffer limits the length of a header here.
    EXPECT_EQ(header(o.headers, "X-Big").size(), 60000u);
}

TEST_F(WinHttpTest, HeaderBeyondTheTransportsLimitFailsCleanly) {
    Outcome o = fetch(s.session, server_->port(), "GET", "/bigheader?n=300000");
    EXPECT_FALSE(o.sent);
    // Only the fact of a failure with an error number is fixed here, not which number it is.
    EXPECT_NE(o.error, 0u);
}

TEST_F(WinHttpTest, ServerCredentials) {
    // A refused login is still a complete answer with a status, not a failed call.
    EXPECT_EQ(fetch(s.session, server_->port(), "GET", "/auth").status, 401);
    Outcome ok = fetch(s.session, server_->port(), "GET", "/auth", {}, [](HINTERNET r) {
        WinHttpSetCredentials(r, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC, u"user", u"pass",
                              nullptr);
    });
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "welcome");
}

TEST(WinHttpProxy, NamedProxyWithBasicCredentials) {
    TestServer target;
    TestServer proxy({"--proxy", "pu:pp"});
    // The http= prefix names the proxy for plain HTTP addresses.
    std::string list = "http=127.0.0.1:" + std::to_string(proxy.port());
    HINTERNET s = WinHttpOpen(u"a", WINHTTP_ACCESS_TYPE_NAMED_PROXY, w(list).c_str(), nullptr, 0);
    // The proxy's demand for a login arrives as status 407, in the same way as a server's 401.
    EXPECT_EQ(fetch(s, target.port(), "GET", "/zero").status, 407);
    Outcome o = fetch(s, target.port(), "GET", "/echo", {}, [](HINTERNET r) {
        // The length counts characters, not bytes: two for each of these strings.
        WinHttpSetOption(r, WINHTTP_OPTION_PROXY_USERNAME, u"pu", 2);
        WinHttpSetOption(r, WINHTTP_OPTION_PROXY_PASSWORD, u"pp", 2);
    });
    EXPECT_EQ(o.status, 200);
    // This header shows that the answer came by way of the proxy and not straight from the target.
    EXPECT_EQ(header(o.headers, "X-Via-Proxy"), "1");
    WinHttpCloseHandle(s);
}

TEST(WinHttpTls, CertificateErrorsCheckedUnlessIgnored) {
    auto [cert, key] = test_http::self_signed_cert();
    ASSERT_FALSE(cert.empty());
    TestServer tls({"--tls", cert, key});
    Session s;
    Outcome checked = fetch(s.session, tls.port(), "GET", "/zero", {}, nullptr, true);
    EXPECT_FALSE(checked.sent);
    // Either error is accepted, since the test doesn't depend on which fault of the certificate is
    // reported first.
    EXPECT_TRUE(checked.error == ERROR_WINHTTP_SECURE_INVALID_CA ||
                checked.error == ERROR_WINHTTP_SECURE_CERT_CN_INVALID)
        << checked.error;
    Outcome ignored = fetch(
        s.session, tls.port(), "GET", "/echo", {},
        [](HINTERNET r) {
            DWORD v = 0x3300;
            // Set on the request, so it covers this one only; the large download below has its own
            // handle and must set it again.
            WinHttpSetOption(r, WINHTTP_OPTION_SECURITY_FLAGS, &v, 4);
        },
        true);
    EXPECT_EQ(ignored.status, 200);
    // A body far larger than what waits for the reader comes whole through the secure channel.
    Outcome big = fetch(
        s.session, tls.port(), "GET", "/big?n=3000000", {},
        [](HINTERNET r) {
            DWORD v = 0x3300;
            WinHttpSetOption(r, WINHTTP_OPTION_SECURITY_FLAGS, &v, 4);
        },
        true);
    EXPECT_TRUE(big.read_ok);
    EXPECT_EQ(big.body, std::string(3000000, 'y'));
}

TEST(WinHttpCrackUrl, Pieces) {
    struct Case {
        const char16_t* url;
        bool ok;
        int scheme;
        int port;
        const char* host;
        const char* path;
        const char* extra;
    } cases[] = {
        {u"https://Host.example:8443/a/b?x=1#f", true, INTERNET_SCHEME_HTTPS, 8443, "Host.example", "/a/b",
         "?x=1#f"},
        {u"http://h", true, INTERNET_SCHEME_HTTP, 80, "h", "", ""},
        {u"https://u:p@h/p", true, INTERNET_SCHEME_HTTPS, 443, "h", "/p", ""},
        {u"ftp://h/", false, 0, 0, "", "", ""},
        {u"http://:80/", false, 0, 0, "", "", ""},
        {u"no scheme", false, 0, 0, "", "", ""},
        {u"http://h:99999/", false, 0, 0, "", "", ""},
    };
    for (auto& c : cases) {
        URL_COMPONENTS uc{};
        uc.dwStructSize = sizeof uc;
        // With null pointers and lengths of -1, WinHttpCrackUrl returns pointers into the address
        // it was given and copies nothing.
        uc.dwSchemeLength = uc.dwHostNameLength = uc.dwUrlPathLength = uc.dwExtraInfoLength = DWORD(-1);
        // Must outlive the checks below, because the pieces point into this string.
        std::u16string u = c.url;
        BOOL ok = WinHttpCrackUrl(u.c_str(), DWORD(u.size()), 0, &uc);
        ASSERT_EQ(bool(ok), c.ok) << n(u);
        // For a refused address the other columns of the table are just fillers and are not
        // compared.
        if (!ok) continue;
        EXPECT_EQ(uc.nScheme, c.scheme);
        EXPECT_EQ(uc.nPort, c.port);
        // The pieces have no closing zero, so each string is built from its pointer and length;
        // reading to a zero would run on to the end of the address.
        EXPECT_EQ(n(std::u16string(uc.lpszHostName, uc.dwHostNameLength)), c.host);
        EXPECT_EQ(n(std::u16string(uc.lpszUrlPath, uc.dwUrlPathLength)), c.path);
        EXPECT_EQ(n(std::u16string(uc.lpszExtraInfo, uc.dwExtraInfoLength)), c.extra);
    }
}

TEST(WinHttpHandles, StaleAndWrongHandlesFail) {
    int x = 0;
    // The address of a local variable was never given out as a handle, so closing it or connecting
    // with it must fail.
    EXPECT_FALSE(WinHttpCloseHandle(&x));
    EXPECT_EQ(WinHttpConnect(&x, u"h", 80, 0), nullptr);
    HINTERNET s = WinHttpOpen(u"a", 1, nullptr, nullptr, 0);
    // A real handle of the wrong kind: a session is passed where a connect handle is needed, and
    // that has its own error number.
    EXPECT_EQ(WinHttpOpenRequest(s, u"GET", u"/", nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    WinHttpCloseHandle(s);
    // The first close ended the handle, so the second must report failure.
    EXPECT_FALSE(WinHttpCloseHandle(s));
}
