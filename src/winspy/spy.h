// The window spy: window information, processes, the frame flash and the window tree's items.
#pragma once
#include "platform/text.h"
#include "platform/x11/gdi.h"
#include "platform/x11/windows.h"

#include <cstdint>
#include <functional>
#include <vector>

using windows::HWND;

struct SpyProcessEntry {
    Text exe_file; // the snapshot's program file name
    std::uint32_t process_id = 0;
    Text exe_path; // the first module's full path
};

struct SpyWindowEntry {
    HWND hwnd = 0;
    Text title;
    Text class_name;
    std::uint32_t process_id = 0;
};

extern std::vector<SpyWindowEntry> g_spy_window_list;

// Draws the window's rectangle twice with a not-XOR pen on the desktop, 50 ms apart.
void spy_flash_window_frame(HWND window, int pen_width = 4, gdi::COLORREF colour = 0xFF);

Text spy_window_process_name(HWND window);
int spy_list_processes(std::vector<SpyProcessEntry>& entries);
Text spy_process_exe_path(std::uint32_t process_id);
Text spy_process_module_name(std::uint32_t process_id);
std::uint32_t spy_process_id_by_name(const Text& name);
std::int64_t spy_window_process_id(HWND window); // -1 when unknown
std::uint32_t spy_window_thread_id(HWND window);
std::int64_t spy_parent_process_id(std::uint32_t process_id); // -1 when no such process
HWND spy_find_window(const Text& process_name, const Text& class_name = {}, const Text& title = {});
void spy_list_visible_windows();
void spy_collect_visible_window(HWND window);
windows::BOOL spy_enum_windows_proc(HWND window, windows::LPARAM lparam);

// ---- the window tree ----

struct SpyTreeItem {
    Text text; // handle, "|", class, "|", title
    int image = 0;
    int selected_image = 0;
    std::int64_t data = 0; // running item number
    int depth = 0;
};

// A text split at every "|" (an item text: handle, class, title and what a title's own "|" split off).
std::vector<Text> spy_split_bar(const Text& text);

// The stored image list (pictures 0 to 20) and the working copy that own icons are appended to.
const std::vector<ByteSet>& spy_stored_image_list();
extern std::vector<ByteSet> g_spy_image_list;
extern int g_spy_item_counter;
// Run after every item is written (the page processes pending events there).
extern std::function<void()> g_spy_pending_events;
// The tree's background colour, that icons are drawn on.
constexpr gdi::COLORREF kSpyTreeBackground = 0xFFFFFF;

void spy_add_window_subtree(std::vector<SpyTreeItem>& items, int depth, HWND window,
                            bool include_hidden = true);
int spy_window_icon_index(HWND window);
Text spy_process_exe_path_for_icon(std::uint32_t process_id);
ByteSet spy_icon_to_bmp(gdi::HICON icon, int width, int height, gdi::COLORREF background);
// The items of every window from the desktop down, with g_spy_image_list reset and filled.
std::vector<SpyTreeItem> spy_collect_window_tree();

// Rebuilds the tree box 树型框_窗口 (defined by the page; the shell's start-up timer calls it).
void spy_fill_window_tree();
