// The window tree's items: one per window from the desktop down, with an icon index each.
#include "platform/embedded.h"
#include "platform/x11/shellapi.h"
#include "platform/x11/toolhelp.h"
#include "winspy/bitmap_image.h"
#include "winspy/spy.h"

#include <cstring>
#include <string_view>

std::vector<ByteSet> g_spy_image_list;
int g_spy_item_counter = 0;
std::function<void()> g_spy_pending_events;

namespace {

// The class names the stored pictures stand for, in the order they are tested.
constexpr std::string_view kClassList =
    "#32769|Shell_TrayWnd|Progman|Afx|MDI|SysTabControl32|CCustomTabCtrl|"
    "Button|Edit|Static|SysListView32|SysHeader32|ScrollBar|"
    "msctls_progress32|SysTreeView32|msctls_statusbar32|ComboBox|Tool|ListBox";

Text trim_blanks(const Text& t) {
    std::size_t a = t.find_first_not_of(' '), b = t.find_last_not_of(' ');
    return a == Text::npos ? Text() : t.substr(a, b - a + 1);
}

// The stored list is one file of 21 ".bmp" files back to back, each with its size at offset 2.
std::vector<ByteSet> split_image_list(std::string_view bytes) {
    std::vector<ByteSet> out;
    std::size_t at = 0;
    while (at + 6 <= bytes.size()) {
        std::uint32_t n;
        std::memcpy(&n, bytes.data() + at + 2, 4);
        if (n < 14 || at + n > bytes.size()) break;
        out.emplace_back(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + n));
        at += n;
    }
    return out;
}

} // namespace

std::vector<Text> spy_split_bar(const Text& text) {
    std::vector<Text> out;
    for (std::size_t at = 0;;) {
        std::size_t bar = text.find('|', at);
        out.push_back(text.substr(at, bar == Text::npos ? Text::npos : bar - at));
        if (bar == Text::npos) return out;
        at = bar + 1;
    }
}

const std::vector<ByteSet>& spy_stored_image_list() {
    static const std::vector<ByteSet> list = split_image_list(TOOLBOX_EMBEDDED(spy_image_list));
    return list;
}

ByteSet spy_icon_to_bmp(gdi::HICON icon, int width, int height, gdi::COLORREF background) {
    gdi::HDC dc = gdi::GetDC(0);
    gdi::HDC mem = gdi::CreateCompatibleDC(dc);
    // Compatible with the window DC: a bitmap compatible with the fresh memory DC would be
    // monochrome.
    gdi::HBITMAP bm = gdi::CreateCompatibleBitmap(dc, width, height);
    gdi::HGDIOBJ old = gdi::SelectObject(mem, bm);
    gdi::HBRUSH brush = gdi::CreateSolidBrush(background);
    gdi::RECT all{0, 0, width, height};
    gdi::FillRect(mem, &all, brush);
    gdi::DrawIconEx(mem, 0, 0, icon, width, height, 0, 0, gdi::DI_NORMAL);
    BitmapImage img;
    ByteSet out;
    if (img.from_dc(mem, all, 32)) out = img.bmp_bytes();
    gdi::ReleaseDC(0, dc);
    gdi::SelectObject(mem, old);
    gdi::DeleteDC(mem);
    gdi::DeleteObject(bm);
    gdi::DeleteObject(brush);
    return out;
}

Text spy_process_exe_path_for_icon(std::uint32_t process_id) {
    toolhelp::HANDLE snap = toolhelp::CreateToolhelp32Snapshot(toolhelp::TH32CS_SNAPMODULE, process_id);
    if (snap == toolhelp::INVALID_HANDLE_VALUE) return {};
    toolhelp::MODULEENTRY32 me;
    Text path = toolhelp::Module32First(snap, &me) ? Text(me.szExePath) : Text();
    toolhelp::CloseHandle(snap);
    return path;
}

int spy_window_icon_index(HWND window) {
    char buf[256];
    windows::GetClassNameA(window, buf, 255);
    std::string_view cls(buf);
    static const std::vector<Text> names = spy_split_bar(Text(kClassList));
    auto is = [&](int i) { return cls == names[std::size_t(i)]; };
    if (is(0)) return 0;
    if (is(1) || is(2)) return 1;
    if (cls.substr(0, names[3].size()) == names[3]) return 2;
    if (cls.find(names[4]) != std::string_view::npos) return 3;
    if (is(5) || is(6)) return 4;
    if (is(7)) {
        windows::LONG style = windows::GetWindowLongA(window, windows::GWL_STYLE);
        if ((style & 4) == 4) return 18;
        if ((style & 2) == 2) return 15;
        if ((style & 8) == 8) return 11;
        return 5;
    }
    static const int direct[][2] = {{8, 6},   {9, 7},   {10, 8},  {11, 9}, {12, 12},
                                    {13, 13}, {14, 14}, {15, 16}, {16, 17}};
    for (const auto& d : direct)
        if (is(d[0])) return d[1];
    if (cls.find(names[17]) != std::string_view::npos) return 19;
    if (is(18)) return 20;

    gdi::HICON icon = gdi::HICON(windows::SendMessageA(window, windows::WM_GETICON, windows::ICON_SMALL, 0));
    bool own_icon = false; // the shell's icon is ours to destroy; the window's is not
    if (!icon) {
        if (windows::GetAncestor(window, windows::GA_ROOT) != window) return 10;
        std::int64_t pid = spy_window_process_id(window);
        Text path = pid > 0 ? spy_process_exe_path_for_icon(std::uint32_t(pid)) : Text();
        if (path.empty()) return 10;
        shellapi::SHFILEINFOA info;
        shellapi::SHGetFileInfoA(path.c_str(), shellapi::FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                                 shellapi::SHGFI_ICON | shellapi::SHGFI_SMALLICON);
        icon = info.hIcon;
        own_icon = true;
        if (!icon) return 10;
    }
    ByteSet bmp = spy_icon_to_bmp(icon, 16, 16, kSpyTreeBackground);
    if (own_icon) gdi::DestroyIcon(icon);
    if (bmp.empty()) return 10;
    g_spy_image_list.push_back(std::move(bmp));
    return int(g_spy_image_list.size()) - 1;
}

void spy_add_window_subtree(std::vector<SpyTreeItem>& items, int depth, HWND window, bool include_hidden) {
    char buf[256];
    windows::SendMessageA(window, windows::WM_GETTEXT, 255, windows::LPARAM(buf));
    Text title = trim_blanks(buf);
    windows::GetClassNameA(window, buf, 255);
    Text cls = buf;
    if (title.empty()) {
        windows::GetWindowTextA(window, buf, 255);
        title = buf;
    }
    int image = spy_window_icon_index(window);
    items.push_back(
        {std::to_string(window) + "|" + cls + "|" + title, image, image, g_spy_item_counter, depth});
    ++g_spy_item_counter;
    if (g_spy_pending_events) g_spy_pending_events();
    for (HWND child = windows::GetWindow(window, windows::GW_CHILD); child;
         child = windows::GetWindow(child, windows::GW_HWNDNEXT)) {
        if (!include_hidden && !windows::IsWindowVisible(child)) continue;
        spy_add_window_subtree(items, depth + 1, child);
    }
}

std::vector<SpyTreeItem> spy_collect_window_tree() {
    g_spy_image_list = spy_stored_image_list();
    g_spy_item_counter = 0;
    std::vector<SpyTreeItem> items;
    if (!windows::GetDesktopWindow()) return items; // no display: no windows, not a window 0
    windows::WindowSnapshot snapshot;
    spy_add_window_subtree(items, 0, windows::GetDesktopWindow(), false);
    return items;
}
