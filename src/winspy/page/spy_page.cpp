// The finder and the information boxes of the "窗口探测" page.
#include "winspy/page/spy_page.h"

#include "platform/codepage.h"
#include "platform/embedded.h"

#include <cstdio>
#include <cstdlib>

int g_spy_dragging = 0;

std::function<HWND()> g_spy_window_under_pointer = [] {
    windows::POINT pt;
    if (!windows::GetCursorPos(&pt)) return HWND(0);
    return windows::WindowFromPoint(pt);
};

namespace {

ByteSet finder_cross() {
    std::string_view b = TOOLBOX_EMBEDDED(spy_finder_cur);
    return ByteSet(b.begin(), b.end());
}

// Text to a number as the language reads it: leading digits, else 0.
std::int64_t to_int(const Text& t) {
    return std::strtoll(t.c_str(), nullptr, 10);
}

Text hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
}

Text window_text(HWND w) {
    char buf[256];
    windows::GetWindowTextA(w, buf, 255);
    return buf;
}

Text class_name(HWND w) {
    char buf[256];
    windows::GetClassNameA(w, buf, 255);
    return buf;
}

void put(const char* box, const Text& t) {
    ui::ctl(box).set_text(t);
}
Text got(const char* box) {
    return ui::ctl(box).text();
}

} // namespace

int on_spy_finder_mouse_down(ui::Event&) {
    g_spy_dragging = 1;
    // The box keeps the mouse while the button is down (Qt grabs it for the pressed widget), so
    // its pointer is the one shown over the whole screen during the drag.
    ui::Unit finder = ui::ctl("图片框_探测");
    finder.set_prop_text("cursor", "res:spy_finder_cross");
    finder.set_picture({});
    ui::process_pending_messages();
    return 1;
}

int on_spy_finder_mouse_move(ui::Event&) {
    if (g_spy_dragging == 1) ui::ctl("时钟1").set_period(100);
    return 1;
}

void spy_show_window_info(HWND window) {
    windows::RECT r{};
    windows::GetWindowRect(window, &r);
    put("编辑框_窗口句柄", std::to_string(window));
    put("编辑框_窗口标题", window_text(window));
    put("编辑框_窗口类名", class_name(window));
    put("编辑框_窗口类值", hex(windows::GetClassLongA(window, windows::GCW_ATOM)));
    put("编辑框_窗口风格", hex(std::uint32_t(windows::GetWindowLongA(window, windows::GWL_STYLE))));
    put("编辑框_扩展风格", hex(std::uint32_t(windows::GetWindowLongA(window, windows::GWL_HINSTANCE))));
    put("编辑框_窗口ID", hex(std::uint32_t(windows::GetWindowLongA(window, windows::GWL_ID))));
    put("编辑框_窗口范围", std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                               std::to_string(r.right) + " " + std::to_string(r.bottom) + " ");
    put("编辑框_进程名", spy_window_process_name(HWND(to_int(got("编辑框_窗口句柄")))));
    put("编辑框_进程ID", std::to_string(spy_process_id_by_name(got("编辑框_进程名"))));
    put("编辑框线程ID_", std::to_string(spy_window_thread_id(HWND(to_int(got("编辑框_窗口句柄"))))));
    put("编辑框父进程ID", std::to_string(spy_parent_process_id(std::uint32_t(to_int(got("编辑框_进程ID"))))));
    put("编辑框父进程名", spy_process_module_name(std::uint32_t(to_int(got("编辑框父进程ID")))));
    put("编辑框_父窗口句柄", std::to_string(spy_find_window(got("编辑框父进程名"))));
    HWND parent = HWND(to_int(got("编辑框_父窗口句柄")));
    put("编辑框父窗口标题", window_text(parent));
    put("编辑框父窗口类名", class_name(parent));
}

int on_spy_timer_tick(ui::Event&) {
    HWND window = g_spy_window_under_pointer ? g_spy_window_under_pointer() : 0;
    if (!window) return 1;
    windows::DWORD pid = 0;
    windows::GetWindowThreadProcessId(window, &pid);
    if (pid == windows::GetCurrentProcessId()) return 1;
    spy_flash_window_frame(window);
    spy_show_window_info(window);
    return 1;
}

int on_spy_finder_mouse_up(ui::Event&) {
    ui::ctl("时钟1").set_period(0);
    g_spy_dragging = 0;
    ui::Unit finder = ui::ctl("图片框_探测");
    finder.set_prop_text("cursor", "res:spy_pointer");
    finder.set_picture(finder_cross());
    ui::Unit tree = ui::ctl("树型框_窗口");
    Text handle = got("编辑框_窗口句柄");
    int n = tree.count();
    for (int i = 0; i < n; ++i) {
        ui::process_pending_messages();
        Text t = tree.tree_text(i);
        if (t.substr(0, t.find('|')) == handle) {
            tree.set_tree_current(i);
            break;
        }
    }
    tree.set_focus();
    return 1;
}

int on_spy_action_clicked(ui::Event&) {
    return 1;
}
