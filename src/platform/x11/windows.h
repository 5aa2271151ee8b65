// Window functions (user32 stand-in) over X11 through xcb.
//
// HWND is the X window id. The desktop window is the root window. Frames that a window manager
// wraps around its clients are not windows here: the desktop's children are the clients (the
// windows with WM_STATE) and the unmanaged windows on the root, as Windows' top-level windows.
// Nothing here throws; without a display every call returns 0, false or "".
#pragma once
#include <cstdint>

namespace windows {

using HWND = std::uint32_t;
using BOOL = int;
using UINT = unsigned;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = std::uint32_t;

struct POINT {
    LONG x = 0, y = 0;
};
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_CHILD = 5;
constexpr UINT GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3;
constexpr int GWL_STYLE = -16, GWL_EXSTYLE = -20, GWL_HINSTANCE = -6, GWL_ID = -12;
constexpr int GCW_ATOM = -32;

constexpr LONG WS_CHILD = 0x40000000, WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000,
               WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000;
constexpr LONG WS_EX_TOPMOST = 0x8;

constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_MAXIMIZE = 3,
              SW_SHOWMAXIMIZED = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9;

constexpr UINT WM_GETTEXT = 0x0D, WM_CLOSE = 0x10, WM_GETICON = 0x7F, WM_SYSCOMMAND = 0x112;
constexpr WPARAM SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060, SC_RESTORE = 0xF120;
constexpr WPARAM ICON_SMALL = 0, ICON_BIG = 1;

// True once a connection to TOOLBOX_X11_DISPLAY (or DISPLAY) is open.
bool display_available();

HWND GetDesktopWindow();
BOOL IsWindow(HWND hwnd);
// Mapped with its ancestors; a minimised (iconic) top-level window stays visible, as on Windows.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
HWND GetParent(HWND hwnd); // 0 for top-level windows
HWND GetAncestor(HWND hwnd, UINT flags);
// Z order as Windows gives it: GW_CHILD is the topmost child, GW_HWNDNEXT the one below.
HWND GetWindow(HWND hwnd, UINT cmd);

using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// The top-level windows, topmost first, until the callback returns false.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam);
// Children of parent (0: the desktop) after `after`, with this class and title (null: any).
HWND FindWindowExA(HWND parent, HWND after, const char* class_name, const char* title);

// Class name: the class part of WM_CLASS. Title: _NET_WM_NAME, else WM_NAME, as GBK.
// Both copy at most max - 1 bytes and a zero; they return the length copied.
int GetClassNameA(HWND hwnd, char* buffer, int max);
int GetWindowTextA(HWND hwnd, char* buffer, int max);
int GetWindowTextLengthA(HWND hwnd);

// Window rectangle in screen coordinates; the client rectangle from (0, 0).
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);

// GWL_STYLE: WS_VISIBLE, WS_CHILD, WS_MINIMIZE, WS_MAXIMIZE, WS_CAPTION (managed windows).
// GWL_EXSTYLE: WS_EX_TOPMOST. GWL_HINSTANCE: the resource-id base of the owning X client.
// GWL_ID: 0 (X windows carry no control id).
LONG GetWindowLongA(HWND hwnd, int index);
// GCW_ATOM: the atom named like the class, 0 when the server has none.
DWORD GetClassLongA(HWND hwnd, int index);

BOOL GetCursorPos(POINT* point);
// The innermost mapped window under the point (a frame gives its client).
HWND WindowFromPoint(POINT point);

// Process id by X-Resource, else _NET_WM_PID. The thread id returned is the process's main
// thread (Linux gives it the process id); 0 when the window's client is unknown.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id);
DWORD GetCurrentProcessId();

// WM_GETTEXT (wparam buffer size, lparam buffer) and WM_GETICON (returns an HICON of gdi:
// the _NET_WM_ICON picture nearest 16 x 16 for ICON_SMALL, the largest for ICON_BIG; 0 when none).
// The icon belongs to the window's entry here; do not destroy it.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// WM_CLOSE: WM_DELETE_WINDOW to a window that takes it, else _NET_CLOSE_WINDOW to the window
// manager. WM_SYSCOMMAND: SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CLOSE (low four bits ignored).
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// SW_HIDE unmaps (withdraws a top-level window); SW_MINIMIZE asks the window manager to iconify
// (WM_CHANGE_STATE); SW_MAXIMIZE adds both _NET_WM_STATE maximised states; SW_RESTORE removes them.
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int cmd);

// While one is alive, the window tree under `top` (0: the desktop) and each window's
// attributes are read once, with all requests of a tree level pipelined, and every call above
// answers from it. Nothing is re-read: make it for one walk, not for changes.
class WindowSnapshot {
  public:
    explicit WindowSnapshot(HWND top = 0);
    ~WindowSnapshot();
    WindowSnapshot(const WindowSnapshot&) = delete;
    WindowSnapshot& operator=(const WindowSnapshot&) = delete;

  private:
    bool owner_ = false; // an inner snapshot leaves the outer one in place
};

} // namespace windows
