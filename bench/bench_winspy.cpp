// The window spy's tree walk over a few hundred windows: one round of requests per tree level
// (a snapshot) against one round per call. Needs an X server: TOOLBOX_X11_DISPLAY or DISPLAY.
// links: toolbox_winspy PkgConfig::XCB
#include "platform/x11/windows.h"
#include "winspy/spy.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// 30 top-level windows with 3 children of 3 children each: 30 + 90 + 270 = 390 windows.
struct Windows {
    xcb_connection_t* c = nullptr;
    std::vector<xcb_window_t> tops;
    Windows() {
        const char* d = std::getenv("TOOLBOX_X11_DISPLAY");
        c = xcb_connect(d && *d ? d : nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            c = nullptr;
            return;
        }
        xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        auto make = [&](xcb_window_t parent, int x, const std::string& cls) {
            xcb_window_t w = xcb_generate_id(c);
            std::uint32_t v[] = {1};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, std::int16_t(x), 10, 40, 30, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_OVERRIDE_REDIRECT, v);
            std::string p = cls + '\0' + cls + '\0';
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                std::uint32_t(p.size()), p.data());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                                std::uint32_t(cls.size()), cls.data());
            xcb_map_window(c, w);
            return w;
        };
        for (int i = 0; i < 30; ++i) {
            xcb_window_t t = make(s->root, i * 20, "BenchTop");
            tops.push_back(t);
            for (int j = 0; j < 3; ++j) {
                xcb_window_t k = make(t, j, "Edit");
                for (int m = 0; m < 3; ++m)
                    make(k, m, "Static");
            }
        }
        xcb_aux_sync(c);
    }
    ~Windows() {
        if (!c) return;
        for (xcb_window_t t : tops)
            xcb_destroy_window(c, t);
        xcb_disconnect(c);
    }
    static void xcb_aux_sync(xcb_connection_t* c) {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
};

Windows& windows_once() {
    static Windows w;
    return w;
}

int walk(HWND w) {
    char buf[256];
    windows::GetWindowTextA(w, buf, 255);
    windows::GetClassNameA(w, buf, 255);
    int n = 1;
    for (HWND c = windows::GetWindow(w, windows::GW_CHILD); c;
         c = windows::GetWindow(c, windows::GW_HWNDNEXT))
        n += walk(c);
    return n;
}

void BM_WalkOneCallAtATime(benchmark::State& state) {
    if (!windows_once().c || !windows::display_available()) return state.SkipWithError("no X display");
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = walk(windows::GetDesktopWindow()));
    state.counters["windows"] = n;
}
BENCHMARK(BM_WalkOneCallAtATime)->Unit(benchmark::kMillisecond);

void BM_WalkWithSnapshot(benchmark::State& state) {
    if (!windows_once().c || !windows::display_available()) return state.SkipWithError("no X display");
    int n = 0;
    for (auto _ : state) {
        windows::WindowSnapshot snap;
        benchmark::DoNotOptimize(n = walk(windows::GetDesktopWindow()));
    }
    state.counters["windows"] = n;
}
BENCHMARK(BM_WalkWithSnapshot)->Unit(benchmark::kMillisecond);

// The page's whole fill: items, icon indices and the icons' pictures.
void BM_CollectWindowTree(benchmark::State& state) {
    if (!windows_once().c || !windows::display_available()) return state.SkipWithError("no X display");
    std::size_t n = 0;
    for (auto _ : state)
        n = spy_collect_window_tree().size();
    state.counters["items"] = double(n);
}
BENCHMARK(BM_CollectWindowTree)->Unit(benchmark::kMillisecond);

// What one timer tick of the finder reads about a window's process.
void BM_ProcessRoutinesOfOneTick(benchmark::State& state) {
    if (!windows_once().c || !windows::display_available()) return state.SkipWithError("no X display");
    HWND w = windows_once().tops[0];
    for (auto _ : state) {
        Text name = spy_window_process_name(w);
        std::uint32_t pid = spy_process_id_by_name(name);
        std::int64_t parent = spy_parent_process_id(pid);
        Text parent_name = spy_process_module_name(std::uint32_t(parent));
        benchmark::DoNotOptimize(spy_find_window(parent_name));
    }
}
BENCHMARK(BM_ProcessRoutinesOfOneTick)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
