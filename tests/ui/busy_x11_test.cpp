// Under Xvfb with a window manager (TOOLBOX_X11_DISPLAY): real X input that arrives while a
// handler's work runs is handled as soon as the work ends, with no further input.
#include "support/xcb_atom.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The helper program, its output read line by line; each read gives up after `seconds`.
class Helper {
  public:
    explicit Helper(const std::string& display) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<std::string> env{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "QT_QPA_PLATFORM=", 16))
                env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string path = BUSY_WINDOW;
        char* argv[] = {path.data(), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        fd_ = out[0];
    }
    ~Helper() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    std::string line(int seconds = 20) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (true) {
            if (auto nl = buf_.find('\n'); nl != std::string::npos) {
                std::string l = buf_.substr(0, nl);
                buf_.erase(0, nl + 1);
                return l;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                give_up - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "(nothing within " + std::to_string(seconds) + " s)";
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) continue;
            char chunk[256];
            ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n <= 0) return "(ended)";
            buf_.append(chunk, std::size_t(n));
        }
    }
    // The exit status once it has ended by itself, -1 if it is still running after `seconds`.
    int wait_exit(int seconds = 20) {
        for (int i = 0; i < seconds * 50; ++i) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    bool started() const { return pid_ > 0 && fd_ >= 0; }

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buf_;
};

// What the window manager sends for Alt+F4 or the title bar's close button.
void send_close_request(xcb_connection_t* c, xcb_window_t w) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = xcb_atom(c, "WM_PROTOCOLS");
    m.data.data32[0] = xcb_atom(c, "WM_DELETE_WINDOW");
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(c);
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    auto* r = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    bool yes = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return yes;
}

TEST(BusyOnX11, ClickAndCloseRequestDuringTheWorkRunWhenItEnds) {
    const char* display = std::getenv("TOOLBOX_X11_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "TOOLBOX_X11_DISPLAY is not set";
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
    xcb_connection_t* c = xcb_connect(display, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    Helper h(display);
    ASSERT_TRUE(h.started());

    std::istringstream first(h.line(30));
    std::string word;
    unsigned long id = 0;
    int x = 0, y = 0;
    first >> word >> id >> x >> y;
    ASSERT_EQ(word, "window");
    for (int i = 0; i < 500 && !viewable(c, xcb_window_t(id)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(viewable(c, xcb_window_t(id)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the window manager settles it
    auto xdotool = [&](const std::string& args) {
        return std::system(("DISPLAY=" + std::string(display) + " xdotool " + args).c_str());
    };

    ASSERT_EQ(xdotool("mousemove --window " + std::to_string(id) + " " + std::to_string(x) + " " +
                      std::to_string(y) + " click 1"),
              0);
    EXPECT_EQ(h.line(), "start 1");
    EXPECT_EQ(h.line(), "work");
    // During the work: a second click (the pointer is still on the button), the pointer moving
    // off, and a close request.
    ASSERT_EQ(xdotool("click 1 mousemove_relative 150 90"), 0);
    send_close_request(c, xcb_window_t(id));
    EXPECT_EQ(h.line(), "seen") << "the program read both while the work ran";
    // From here on nothing reaches the display: what waited must run by itself.
    for (const char* want : {"end 1", "start 2", "end 2", "destroyed"})
        ASSERT_EQ(h.line(), want);
    EXPECT_EQ(h.wait_exit(), 0) << "the close request ended the program";
    xcb_disconnect(c);
}

} // namespace
