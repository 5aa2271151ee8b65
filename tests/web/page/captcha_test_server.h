// A loopback HTTP server for the captcha tests: serves its bodies in turn (one per request, as
// a captcha changes with every download) and keeps the head of every request it saw.
#pragma once
#include "fixtures/http/test_server.h"
#include "platform/text.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace captcha_test {

class CaptchaServer {
  public:
    explicit CaptchaServer(std::vector<ByteSet> bodies) : bodies_(std::move(bodies)) {
        fd_ = test_http::bind_loopback(port_);
        listen(fd_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~CaptchaServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    CaptchaServer(const CaptchaServer&) = delete;
    CaptchaServer& operator=(const CaptchaServer&) = delete;

    std::string url(const std::string& path = "/captcha.png") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void serve() {
        while (!stop_) {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) break;
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                head.append(buf, std::size_t(n));
            }
            ByteSet body;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(head);
                if (!bodies_.empty()) body = bodies_[(requests_.size() - 1) % bodies_.size()];
            }
            std::string out = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
            out.append(body.begin(), body.end());
            for (std::size_t sent = 0; sent < out.size();) {
                ssize_t n = write(c, out.data() + sent, out.size() - sent);
                if (n <= 0) break;
                sent += std::size_t(n);
            }
            close(c);
        }
    }

    std::vector<ByteSet> bodies_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace captcha_test
