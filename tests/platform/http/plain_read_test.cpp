#include "platform/http/plain_read.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// A one-thread HTTP server on 127.0.0.1: "/redirect" answers 302 to "/body", anything else
// the body with a zero byte and GBK bytes in it.
class TinyServer {
  public:
    TinyServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(fd_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~TinyServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    static std::string body() {
        return std::string("<html>\xd6\xd0\xce\xc4", 10) + std::string(1, '\0') + "end";
    }

  private:
    void serve() {
        while (!stop_) {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string req;
            char buf[2048];
            while (req.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                req.append(buf, size_t(n));
            }
            std::string resp;
            if (req.rfind("GET /redirect ", 0) == 0)
                resp = "HTTP/1.1 302 Found\r\nLocation: /body\r\nContent-Length: 0\r\n\r\n";
            else
                resp = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body().size()) +
                       "\r\nConnection: close\r\n\r\n" + body();
            ssize_t written = write(c, resp.data(), resp.size());
            (void)written;
            close(c);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(HttpPlainRead, ReturnsTheBodyBytes) {
    TinyServer server;
    EXPECT_EQ(to_text(http_plain_read(server.url("/page"))), TinyServer::body());
    EXPECT_EQ(to_text(http_plain_read(server.url("/redirect"))), TinyServer::body());
}

TEST(HttpPlainRead, FailuresGiveNothing) {
    int port;
    {
        TinyServer gone;
        port = std::stoi(gone.url("").substr(17));
    }
    for (std::string url : {"http://127.0.0.1:" + std::to_string(port) + "/",
                            std::string("file:///etc/hostname"), std::string("not a url")})
        EXPECT_TRUE(http_plain_read(url).empty()) << url;
}

} // namespace
