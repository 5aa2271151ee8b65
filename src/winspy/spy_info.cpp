// Window information and process routines of the finder.
#include "platform/x11/toolhelp.h"
#include "winspy/spy.h"

#include <chrono>
#include <cstring>
#include <thread>

std::vector<SpyWindowEntry> g_spy_window_list;

void spy_flash_window_frame(HWND window, int pen_width, gdi::COLORREF colour) {
    gdi::HDC dc = gdi::GetWindowDC(windows::GetDesktopWindow());
    if (!dc) return;
    int old_mode = gdi::SetROP2(dc, gdi::R2_NOTXORPEN);
    windows::RECT r{};
    windows::GetWindowRect(window, &r);
    gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, pen_width, colour);
    gdi::HGDIOBJ old_pen = gdi::SelectObject(dc, pen);
    gdi::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gdi::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    gdi::SetROP2(dc, old_mode);
    gdi::SelectObject(dc, old_pen);
    gdi::DeleteObject(pen);
    gdi::ReleaseDC(windows::GetDesktopWindow(), dc);
}

Text spy_window_process_name(HWND window) {
    HWND top = window;
    for (HWND p = windows::GetParent(top); p; p = windows::GetParent(top))
        top = p;
    windows::DWORD pid = 0;
    windows::GetWindowThreadProcessId(top, &pid);
    if (!pid) return {};
    std::vector<SpyProcessEntry> list;
    spy_list_processes(list);
    for (const SpyProcessEntry& e : list)
        if (e.process_id == pid) return e.exe_file;
    return {};
}

int spy_list_processes(std::vector<SpyProcessEntry>& entries) {
    entries.clear();
    toolhelp::HANDLE snap = toolhelp::CreateToolhelp32Snapshot(toolhelp::TH32CS_SNAPALL, 0);
    if (snap == toolhelp::INVALID_HANDLE_VALUE) return 0;
    toolhelp::PROCESSENTRY32 pe;
    for (bool ok = toolhelp::Process32First(snap, &pe); ok; ok = toolhelp::Process32Next(snap, &pe))
        entries.push_back({pe.szExeFile, pe.th32ProcessID, spy_process_exe_path(pe.th32ProcessID)});
    toolhelp::CloseHandle(snap);
    return int(entries.size());
}

namespace {
// The first module of a process: its program.
bool first_module(std::uint32_t process_id, toolhelp::MODULEENTRY32& me) {
    toolhelp::HANDLE snap = toolhelp::CreateToolhelp32Snapshot(toolhelp::TH32CS_SNAPMODULE, process_id);
    if (snap == toolhelp::INVALID_HANDLE_VALUE) return false;
    bool ok = toolhelp::Module32First(snap, &me);
    toolhelp::CloseHandle(snap);
    return ok;
}
} // namespace

Text spy_process_exe_path(std::uint32_t process_id) {
    toolhelp::MODULEENTRY32 me;
    return first_module(process_id, me) ? Text(me.szExePath) : Text();
}

Text spy_process_module_name(std::uint32_t process_id) {
    toolhelp::MODULEENTRY32 me;
    return first_module(process_id, me) ? Text(me.szModule) : Text();
}

std::uint32_t spy_process_id_by_name(const Text& name) {
    // An empty name would match the first process of all; on Windows that is the idle process, 0.
    if (name.empty()) return 0;
    toolhelp::HANDLE snap = toolhelp::CreateToolhelp32Snapshot(toolhelp::TH32CS_SNAPPROCESS, 0);
    if (snap == toolhelp::INVALID_HANDLE_VALUE) return 0;
    std::uint32_t found = 0;
    toolhelp::PROCESSENTRY32 pe;
    for (bool ok = toolhelp::Process32First(snap, &pe); ok; ok = toolhelp::Process32Next(snap, &pe))
        if (toolhelp::StrCmpNIA(pe.szExeFile, name.c_str(), int(name.size())) == 0) {
            found = pe.th32ProcessID;
            break;
        }
    toolhelp::CloseHandle(snap);
    return found;
}

std::int64_t spy_window_process_id(HWND window) {
    windows::DWORD pid = 0;
    windows::GetWindowThreadProcessId(window, &pid);
    return pid ? std::int64_t(pid) : -1;
}

std::uint32_t spy_window_thread_id(HWND window) {
    return windows::GetWindowThreadProcessId(window, nullptr);
}

std::int64_t spy_parent_process_id(std::uint32_t process_id) {
    toolhelp::HANDLE snap = toolhelp::CreateToolhelp32Snapshot(toolhelp::TH32CS_SNAPPROCESS, 0);
    if (snap == toolhelp::INVALID_HANDLE_VALUE) return -1;
    std::int64_t parent = -1;
    toolhelp::PROCESSENTRY32 pe;
    for (bool ok = toolhelp::Process32First(snap, &pe); ok; ok = toolhelp::Process32Next(snap, &pe))
        if (pe.th32ProcessID == process_id) {
            parent = pe.th32ParentProcessID;
            break;
        }
    toolhelp::CloseHandle(snap);
    return parent;
}

HWND spy_find_window(const Text& process_name, const Text& class_name, const Text& title) {
    if (process_name.empty()) {
        if (class_name.empty() && title.empty()) return 0;
        return windows::FindWindowExA(0, 0, class_name.empty() ? nullptr : class_name.c_str(),
                                      title.empty() ? nullptr : title.c_str());
    }
    spy_list_visible_windows();
    for (const SpyWindowEntry& e : g_spy_window_list) {
        if (spy_process_module_name(e.process_id) != process_name) continue;
        if (!class_name.empty() && e.class_name != class_name) continue;
        if (!title.empty() && e.title.find(title) == Text::npos) continue;
        return e.hwnd;
    }
    return 0;
}

void spy_list_visible_windows() {
    g_spy_window_list.clear();
    windows::EnumWindows(spy_enum_windows_proc, 0);
}

void spy_collect_visible_window(HWND window) {
    if (!windows::IsWindowVisible(window)) return;
    char title[256], cls[256];
    windows::GetWindowTextA(window, title, 255);
    windows::GetClassNameA(window, cls, 255);
    windows::DWORD pid = 0;
    windows::GetWindowThreadProcessId(window, &pid);
    g_spy_window_list.push_back({window, title, cls, pid});
}

windows::BOOL spy_enum_windows_proc(HWND window, windows::LPARAM) {
    spy_collect_visible_window(window);
    return true;
}
