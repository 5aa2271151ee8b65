// Test windows on the private X server of the test run (TOOLBOX_X11_DISPLAY): made in this
// process over a connection of their own, or in a helper process (ForeignWindow).
#pragma once
#include "support/xcb_atom.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace x11_test {

inline bool have_display() {
    const char* d = std::getenv("TOOLBOX_X11_DISPLAY");
    return d && *d;
}

#define SKIP_WITHOUT_X11()                                                                                   \
    if (!x11_test::have_display()) GTEST_SKIP() << "TOOLBOX_X11_DISPLAY is not set"

// This test program's file name, without its folder.
inline std::string self_name() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    std::string p(buf, std::size_t(n > 0 ? n : 0));
    return p.substr(p.rfind('/') + 1);
}

// Polls until pred holds or the time is up; the default bound only keeps a broken run from
// hanging (a window manager on a busy machine can take seconds).
inline bool wait_for(const std::function<bool()>& pred, int ms = 30000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pred();
}

class Conn {
  public:
    static Conn& get() {
        static Conn c;
        return c;
    }
    xcb_connection_t* c = nullptr;
    xcb_screen_t* s = nullptr;
    xcb_atom_t atom(const char* name) { return xcb_atom(c, name); }
    bool has_property(xcb_window_t w, const char* name) {
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4), nullptr);
        bool yes = r && r->type != XCB_ATOM_NONE;
        std::free(r);
        return yes;
    }
    bool window_manager() { return has_property(s->root, "_NET_SUPPORTING_WM_CHECK"); }

  private:
    Conn() {
        c = xcb_connect(std::getenv("TOOLBOX_X11_DISPLAY"), nullptr);
        s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    }
};

struct WindowSpec {
    WindowSpec(std::string c = {}, std::string t = {}, int x_ = 100, int y_ = 100, int w_ = 200, int h_ = 120,
               xcb_window_t p = 0, bool m = true)
        : cls(std::move(c)), title(std::move(t)), x(x_), y(y_), w(w_), h(h_), parent(p), map(m) {}
    std::string cls;
    std::string title; // UTF-8
    int x = 100, y = 100, w = 200, h = 120;
    xcb_window_t parent = 0; // 0: the root
    bool map = true;
    std::uint32_t background = 0xFFFFFF; // pixel value
    bool override_redirect = false;      // not managed by the window manager
    std::vector<std::uint32_t> net_wm_icon;
};

class TestWindow {
  public:
    explicit TestWindow(const WindowSpec& spec) {
        Conn& k = Conn::get();
        xcb_connection_t* c = k.c;
        id = xcb_generate_id(c);
        parent_ = spec.parent;
        std::uint32_t values[] = {spec.background, spec.override_redirect ? 1u : 0u};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, spec.parent ? spec.parent : k.s->root,
                          std::int16_t(spec.x), std::int16_t(spec.y), std::uint16_t(spec.w),
                          std::uint16_t(spec.h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, k.s->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (!spec.cls.empty()) {
            std::string v = spec.cls + '\0' + spec.cls + '\0';
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                std::uint32_t(v.size()), v.data());
        }
        if (!spec.title.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, k.atom("_NET_WM_NAME"), k.atom("UTF8_STRING"),
                                8, std::uint32_t(spec.title.size()), spec.title.data());
        if (!spec.net_wm_icon.empty())
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, k.atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                                std::uint32_t(spec.net_wm_icon.size()), spec.net_wm_icon.data());
        if (spec.map) xcb_map_window(c, id);
        xcb_flush(c);
        if (spec.map && !spec.parent && !spec.override_redirect && k.window_manager())
            wait_for([&] { return k.has_property(id, "WM_STATE"); });
        wait_until_viewable(spec.map);
    }
    ~TestWindow() {
        xcb_destroy_window(Conn::get().c, id);
        xcb_flush(Conn::get().c);
    }
    // Waits until the window is not viewable or, with `want`, until it is; a window mapped inside
    // a parent that is not viewable stays unviewable, and that is as far as it gets.
    void wait_until_viewable(bool want) {
        wait_for([&] {
            std::uint8_t s = map_state(id);
            if (!want) return s != XCB_MAP_STATE_VIEWABLE;
            return s == XCB_MAP_STATE_VIEWABLE ||
                   (s == XCB_MAP_STATE_UNVIEWABLE && parent_ && map_state(parent_) != XCB_MAP_STATE_VIEWABLE);
        });
    }
    xcb_window_t id = 0;

  private:
    static std::uint8_t map_state(xcb_window_t w) {
        xcb_connection_t* c = Conn::get().c;
        auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        std::uint8_t s = a ? a->map_state : std::uint8_t(XCB_MAP_STATE_UNMAPPED);
        std::free(a);
        return s;
    }
    xcb_window_t parent_ = 0;
};

// A window (with one mapped child) in a process of its own, made by the helper program.
class ForeignWindow {
  public:
    ForeignWindow(const std::string& cls, const std::string& title, bool icon = false) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::vector<std::string> args{SPY_TEST_WINDOW, cls, title};
        if (icon) args.push_back("icon");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn(&pid, SPY_TEST_WINDOW, &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        to_child = in[1];
        from_child = fdopen(out[0], "r");
        unsigned w = 0, ch = 0;
        if (from_child && std::fscanf(from_child, "%u %u", &w, &ch) == 2) {
            id = w;
            child = ch;
        }
        Conn& k = Conn::get();
        if (k.window_manager()) wait_for([&] { return k.has_property(id, "WM_STATE"); });
    }
    // The next line the helper prints ("closed"), or "" when it ends first.
    std::string read_line() {
        char buf[64] = {};
        if (!from_child) return {};
        if (std::fscanf(from_child, "%63s", buf) != 1) return {};
        return buf;
    }
    ~ForeignWindow() {
        if (to_child >= 0) close(to_child);
        if (from_child) std::fclose(from_child);
        if (pid > 0) {
            int st = 0;
            waitpid(pid, &st, 0);
        }
    }
    pid_t pid = -1;
    xcb_window_t id = 0, child = 0;

  private:
    int to_child = -1;
    FILE* from_child = nullptr;
};

} // namespace x11_test
