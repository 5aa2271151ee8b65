// Bodies larger than the transfer core keeps waiting for a reader: the transfer pauses and goes on
// when the reader comes back, whatever way the body is framed or read, and no byte is lost,
// doubled or reordered on the way. The server is a thread here so the body can be a pattern.
#include "fixtures/http/test_server.h"
#include "platform/http/body_bytes.h"
#include "platform/http/winhttp.h"
#include "platform/http/wininet.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Byte i is i * 131 plus one more for every 4099 bytes passed, cut to eight bits: byte 2 is 262 &
// 0xFF = 6, byte 4099 is 138. The first term alone would repeat every 256 bytes, and swapped
// blocks of that size would go unnoticed; the second term breaks the repetition.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = char((i * 131 + i / 4099) & 0xFF);
    return s;
}

std::string gzip_of(const std::string& in) {
    z_stream z{};
    // The window value 31 is 15 plus 16, which makes zlib write a gzip header and trailer instead
    // of its own.
    deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives an upper limit for the packed size, so the single deflate call with
    // Z_FINISH has room for the whole output. The string is cut to total_out afterwards.
    std::string out(deflateBound(&z, uLong(in.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The odd 12345 bytes keep the size off round limits. The total is 5255225, so /chunked sends 52
// pieces of 100000 bytes and a last one of 55225.
constexpr std::size_t kBody = 5u * 1024 * 1024 + 12345;

// /plain, /chunked and /gzip give the pattern of kBody bytes; /moved redirects to /plain with a
// body of its own larger than what waits for a reader. Connections are kept alive.
class PatternServer {
  public:
    PatternServer() {
        listen_ = test_http::bind_loopback(port_);
        listen(listen_, 16);
        thread_ = std::thread([this] {
            while (true) {
                int c = accept(listen_, nullptr, nullptr);
                // accept fails once the destructor has shut the listener down, and that is how
                // this thread ends.
                if (c < 0) return;
                ++connections_;
                // Each connection has its own thread, so one that is stuck on a paused reader
                // doesn't hold up the others. serve uses no fields of the object, which matters
                // because nothing joins these threads.
                std::thread(&PatternServer::serve, this, c).detach();
            }
        });
    }
    ~PatternServer() {
        // The shutdown wakes the thread blocked in accept; without it join could wait for ever.
        // The join comes last so that the thread is gone before its fields are.
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        thread_.join();
    }
    int port() const { return port_; }
    int connections() const { return connections_; }

  private:
    // send may take only part of the data, so the loop goes on from the first unsent byte.
    // MSG_NOSIGNAL turns a client that has gone away into a failed send; otherwise SIGPIPE would
    // end the whole test process, and one test does leave a body half read.
    static bool send_all(int c, const std::string& s) {
        for (std::size_t off = 0; off < s.size();) {
            ssize_t n = send(c, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += std::size_t(n);
        }
        return true;
    }
    void serve(int c) {
        // The bodies are built by the first connection and shared by later ones. The language
        // makes other threads wait until a static is ready.
        static const std::string body = pattern(kBody);
        static const std::string zipped = gzip_of(body);
        static const std::string moved_body = pattern(3u * 1024 * 1024);
        std::string in;
        char buf[4096];
        while (true) {
            std::size_t end;
            // A read may bring part of a request head or more than one, so bytes gather in the
            // buffer until the blank line is there. What follows it stays for the next round on
            // the same connection.
            while ((end = in.find("\r\n\r\n")) == std::string::npos) {
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) {
                    close(c);
                    return;
                }
                in.append(buf, std::size_t(n));
            }
            // Skips the four characters of "GET " and takes what comes before the next space: "GET
            // /gzip HTTP/1.1" gives "/gzip". Another method would need another offset.
            std::string path = in.substr(4, in.find(' ', 4) - 4);
            in.erase(0, end + 4);
            bool ok = true;
            if (path == "/chunked") {
                ok = send_all(c, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                for (std::size_t off = 0; ok && off < body.size(); off += 100000) {
                    std::string piece = body.substr(off, 100000);
                    char size[32];
                    // Chunk sizes are hexadecimal: 100000 goes out as 186a0 and the last 55225 as
                    // d7b9.
                    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                    ok = send_all(c, size + piece + "\r\n");
                }
                // The chunk of size zero marks the end of the body, so the connection can stay
                // open for another request.
                if (ok) ok = send_all(c, "0\r\n\r\n");
            } else {
                const std::string& b = path == "/gzip" ? zipped : path == "/moved" ? moved_body : body;
                std::string head =
                    path == "/moved" ? "HTTP/1.1 302 Found\r\nLocation: /plain\r\n" : "HTTP/1.1 200 OK\r\n";
                if (path == "/gzip") head += "Content-Encoding: gzip\r\n";
                head += "Content-Length: " + std::to_string(b.size()) + "\r\n\r\n";
                ok = send_all(c, head) && send_all(c, b);
            }
            if (!ok) break;
        }
        close(c);
    }

    int listen_ = -1;
    int port_ = 0;
    // Atomic because the accepting thread counts while a test reads.
    std::atomic<int> connections_{0};
    std::thread thread_;
};

struct WinHttpRead {
    bool ok = false;
    int status = 0;
    std::string body;
};

// Reads the body the way the system's clients do: asking what is there, or one large buffer.
WinHttpRead winhttp_get(winhttp::HINTERNET conn, const char16_t* path, bool ask_first, int wait_ms = 0) {
    using namespace winhttp;
    WinHttpRead r;
    HINTERNET req = WinHttpOpenRequest(conn, u"GET", path, nullptr, nullptr, nullptr, 0);
    if (!WinHttpSendRequest(req, nullptr, 0, nullptr, 0, 0, 0) || !WinHttpReceiveResponse(req, nullptr)) {
        WinHttpCloseHandle(req);
        return r;
    }
    DWORD status = 0, size = 4;
    WinHttpQueryHeaders(req, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status, &size,
                        nullptr);
    r.status = int(status);
    // The wait falls between the headers and the first body read, so the server keeps sending
    // while nobody reads.
    if (wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    r.ok = true;
    // The single buffer is larger than the whole body, but a read may still fill just part of it,
    // so both ways share the loop that runs until the body ends.
    std::string buf(ask_first ? 0 : kBody + 1000, '\0');
    while (true) {
        DWORD avail = 0;
        if (ask_first) {
            if (!WinHttpQueryDataAvailable(req, &avail)) {
                r.ok = false;
                break;
            }
            if (avail == 0) break;
            buf.resize(avail);
        }
        DWORD got = 0;
        if (!WinHttpReadData(req, buf.data(), DWORD(buf.size()), &got)) {
            r.ok = false;
            break;
        }
        if (got == 0) break;
        // Only the first got bytes are new; the rest of the buffer may be left from an earlier
        // read.
        r.body.append(buf, 0, got);
    }
    WinHttpCloseHandle(req);
    return r;
}

} // namespace

// One server lives for the whole suite, so its connection count carries over between tests.
// Compare it with an earlier value, not with a fixed number.
class LargeBodyTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new PatternServer(); }
    static void TearDownTestSuite() { delete server_; }
    static PatternServer* server_;
};
PatternServer* LargeBodyTest::server_ = nullptr;

TEST_F(LargeBodyTest, WinHttpBodiesArriveWholeAndInOrder) {
    using namespace winhttp;
    struct Case {
        const char16_t* path;
        bool ask_first;
        int wait_ms; // the reader comes back later than the receive time-out
    } cases[] = {
        {u"/plain", true, 0},    {u"/plain", false, 0}, {u"/chunked", true, 0},
        {u"/chunked", false, 0}, {u"/moved", true, 0},  {u"/plain", true, 700},
    };
    static const std::string want = pattern(kBody);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)) +
                     (c.ask_first ? " asking first" : " one buffer") + " wait " + std::to_string(c.wait_ms));
        HINTERNET s = WinHttpOpen(u"t", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
        // The receive time-out is 300 ms and the last case stays away for 700 ms. That case passes
        // only if the time the reader is away doesn't count as the server being idle.
        WinHttpSetTimeouts(s, 0, 2000, 2000, 300);
        HINTERNET conn = WinHttpConnect(s, u"127.0.0.1", INTERNET_PORT(server_->port()), 0);
        WinHttpRead r = winhttp_get(conn, c.path, c.ask_first, c.wait_ms);
        EXPECT_TRUE(r.ok);
        // For /moved this shows that the redirect was followed; the 3 MB body of the 302 must not
        // end up in front of the real one.
        EXPECT_EQ(r.status, 200);
        ASSERT_EQ(r.body.size(), want.size());
        // Compared inside EXPECT_TRUE so that a mismatch doesn't print megabytes; the size was
        // checked just before.
        EXPECT_TRUE(r.body == want);
        WinHttpCloseHandle(conn);
        WinHttpCloseHandle(s);
    }
}

TEST_F(LargeBodyTest, WinHttpRequestLeftHalfReadLetsTheNextOneThrough) {
    using namespace winhttp;
    HINTERNET s = WinHttpOpen(u"t", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
    HINTERNET conn = WinHttpConnect(s, u"127.0.0.1", INTERNET_PORT(server_->port()), 0);
    HINTERNET first = WinHttpOpenRequest(conn, u"GET", u"/plain", nullptr, nullptr, nullptr, 0);
    ASSERT_TRUE(WinHttpSendRequest(first, nullptr, 0, nullptr, 0, 0, 0));
    ASSERT_TRUE(WinHttpReceiveResponse(first, nullptr));
    std::string part(1000, '\0');
    DWORD got = 0;
    ASSERT_TRUE(WinHttpReadData(first, part.data(), DWORD(part.size()), &got));
    // Closes the request with all but at most 1000 bytes of the body unread. The next request on
    // the same connect handle must neither wait for that rest nor receive any of it.
    WinHttpCloseHandle(first);
    WinHttpRead next = winhttp_get(conn, u"/plain", true);
    EXPECT_EQ(next.body.size(), kBody);
    EXPECT_TRUE(next.body == pattern(kBody));
    // Whole bodies leave the connection for the next request.
    int before = server_->connections();
    // This body is read to its end, so the request can run on the connection left by the one
    // before, and the server's count must not move.
    EXPECT_EQ(winhttp_get(conn, u"/chunked", false).body.size(), kBody);
    EXPECT_EQ(server_->connections(), before);
    WinHttpCloseHandle(conn);
    WinHttpCloseHandle(s);
}

TEST_F(LargeBodyTest, WinInetDecodesALargeGzipBody) {
    using namespace wininet;
    HINTERNET s = InternetOpenA("t", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET c = InternetConnectA(s, "127.0.0.1", INTERNET_PORT(server_->port()), nullptr, nullptr,
                                   INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET r = HttpOpenRequestA(c, "GET", "/gzip", "HTTP/1.1", nullptr, nullptr, INTERNET_FLAG_RELOAD, 0);
    DWORD on = 1;
    // Asks for decoding before the request is sent. The sizes below are those of the unpacked
    // pattern, not of the gzip data.
    InternetSetOptionA(r, INTERNET_OPTION_HTTP_DECODING, &on, 4);
    ASSERT_TRUE(HttpSendRequestA(r, nullptr, 0, nullptr, 0));
    std::string body, buf(300000, '\0');
    DWORD got = 0;
    // The loop ends both at the end of the body and on a failed read; the size check afterwards
    // tells the two apart.
    while (InternetReadFile(r, buf.data(), DWORD(buf.size()), &got) && got > 0)
        body.append(buf, 0, got);
    EXPECT_EQ(body.size(), kBody);
    EXPECT_TRUE(body == pattern(kBody));
    InternetCloseHandle(r);
    InternetCloseHandle(c);
    InternetCloseHandle(s);
}

TEST(BodyBytes, CopiesEverySizeExactly) {
    // Below the prefault size, in pieces, and past the size copied with several threads.
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(70001), std::size_t(1000003),
                          std::size_t(70u * 1024 * 1024 + 17)}) {
        SCOPED_TRACE(n);
        std::string src = pattern(n);
        ByteSet out = body_bytes::copy(src.data(), n);
        ASSERT_EQ(out.size(), n);
        // With no bytes the pointers may be null, so memcmp is left out for n = 0.
        EXPECT_TRUE(n == 0 || std::memcmp(out.data(), src.data(), n) == 0);
    }
}
