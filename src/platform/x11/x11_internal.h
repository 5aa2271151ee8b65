// Internals shared by the X11 stand-ins: the connection, atoms and per-window attributes.
#pragma once
#include "platform/x11/windows.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace x11 {

struct Atoms {
    xcb_atom_t UTF8_STRING, _NET_WM_NAME, WM_STATE, WM_CHANGE_STATE, WM_PROTOCOLS, WM_DELETE_WINDOW,
        _NET_WM_STATE, _NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ, _NET_WM_STATE_ABOVE,
        _NET_WM_PID, _NET_WM_ICON, _NET_CLOSE_WINDOW, _NET_ACTIVE_WINDOW, _NET_SUPPORTING_WM_CHECK,
        COMPOUND_TEXT;
};

// The process's connection (opened once; null without a display), its first screen and atoms.
xcb_connection_t* conn();
xcb_screen_t* screen();
const Atoms& atoms();
bool res_available(); // the X-Resource extension answers

constexpr std::uint32_t kIconicState = 3, kNormalState = 1;

// What one round of requests tells about a window.
struct WinInfo {
    bool exists = false;
    windows::HWND x_parent = 0;
    std::vector<windows::HWND> x_children; // X stacking order: bottom first
    std::uint8_t map_state = XCB_MAP_STATE_UNMAPPED;
    bool input_only = false;
    std::int32_t x = 0, y = 0; // root coordinates
    std::int32_t w = 0, h = 0;
    std::string title_utf8; // _NET_WM_NAME, else WM_NAME decoded
    std::string class_name; // class part of WM_CLASS
    bool has_wm_state = false;
    std::uint32_t wm_state = 0;
    std::vector<std::uint32_t> net_wm_state;
    std::vector<std::uint32_t> protocols;
    std::uint32_t pid = 0; // X-Resource, else _NET_WM_PID
    bool has(const std::vector<std::uint32_t>& list, std::uint32_t a) const;
};

// Attributes of many windows at once: every request sent before the first reply is read.
std::vector<WinInfo> fetch(const std::vector<windows::HWND>& ws);
// From the live snapshot when there is one, else read now.
WinInfo info(windows::HWND w);

// GDI's icon store, used by WM_GETICON: an icon of ARGB pixels (rows top-down).
std::uintptr_t make_icon(int w, int h, std::vector<std::uint32_t> argb);
void destroy_icon(std::uintptr_t icon);

// Root visual's pixel for a COLORREF (0x00BBGGRR), and back.
std::uint32_t pixel_of_colorref(std::uint32_t c);
std::uint32_t rgb_of_pixel(std::uint32_t p); // 0x00RRGGBB

} // namespace x11
