// Window functions over xcb; see windows.h for the model of top-level windows.
#include "platform/codepage.h"
#include "platform/x11/x11_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace windows {
namespace {

using x11::WinInfo;

struct Snapshot {
    std::map<HWND, WinInfo> infos;
    std::vector<HWND> toplevels;
    bool have_toplevels = false;
};

std::recursive_mutex g_mutex;
Snapshot* g_snapshot = nullptr;
std::map<HWND, std::uintptr_t> g_icons; // WM_GETICON answers, one per window

HWND root() {
    return x11::screen() ? x11::screen()->root : 0;
}

std::vector<WinInfo> fetch_cached(const std::vector<HWND>& ws) {
    if (!g_snapshot) return x11::fetch(ws);
    std::vector<HWND> missing;
    for (HWND w : ws)
        if (!g_snapshot->infos.count(w)) missing.push_back(w);
    std::vector<WinInfo> got = x11::fetch(missing);
    for (std::size_t i = 0; i < missing.size(); ++i)
        g_snapshot->infos[missing[i]] = std::move(got[i]);
    std::vector<WinInfo> out;
    out.reserve(ws.size());
    for (HWND w : ws)
        out.push_back(g_snapshot->infos[w]);
    return out;
}

WinInfo get(HWND w) {
    if (!w || !x11::conn()) return {};
    if (g_snapshot) {
        auto it = g_snapshot->infos.find(w);
        if (it != g_snapshot->infos.end()) return it->second;
    }
    return fetch_cached({w})[0];
}

// The desktop's children, bottom first: each window-manager frame stands for the client it holds.
std::vector<HWND> read_toplevels() {
    if (g_snapshot && g_snapshot->have_toplevels) return g_snapshot->toplevels;
    std::vector<HWND> top = get(root()).x_children;
    std::vector<WinInfo> infos = fetch_cached(top);
    // Frames: children of the root without WM_STATE; look a few levels down for the client.
    struct Search {
        std::size_t slot;
        std::vector<HWND> frontier;
    };
    std::vector<Search> open;
    for (std::size_t i = 0; i < top.size(); ++i)
        if (!infos[i].has_wm_state && !infos[i].x_children.empty()) open.push_back({i, infos[i].x_children});
    for (int depth = 0; depth < 3 && !open.empty(); ++depth) {
        std::vector<HWND> all;
        for (const Search& s : open)
            all.insert(all.end(), s.frontier.begin(), s.frontier.end());
        std::vector<WinInfo> got = fetch_cached(all);
        std::vector<Search> next;
        std::size_t at = 0;
        for (Search& s : open) {
            HWND client = 0;
            std::vector<HWND> below;
            for (std::size_t j = 0; j < s.frontier.size(); ++j, ++at) {
                const WinInfo& f = got[at];
                if (f.has_wm_state && !client) client = s.frontier[j];
                below.insert(below.end(), f.x_children.begin(), f.x_children.end());
            }
            if (client) {
                top[s.slot] = client;
            } else if (!below.empty()) {
                next.push_back({s.slot, std::move(below)});
            }
        }
        open = std::move(next);
    }
    if (g_snapshot) {
        g_snapshot->toplevels = top;
        g_snapshot->have_toplevels = true;
    }
    return top;
}

bool is_toplevel(HWND w, const WinInfo& i) {
    return i.x_parent == root() || i.has_wm_state;
}

HWND logical_parent(HWND w) {
    if (w == root()) return 0;
    WinInfo i = get(w);
    if (!i.exists) return 0;
    return is_toplevel(w, i) ? root() : i.x_parent;
}

std::vector<HWND> logical_children(HWND w) { // bottom first
    if (w == root()) return read_toplevels();
    return get(w).x_children;
}

HWND toplevel_of(HWND w) {
    HWND r = root();
    while (w && w != r) {
        WinInfo i = get(w);
        if (!i.exists) return 0;
        if (is_toplevel(w, i)) return w;
        w = i.x_parent;
    }
    return 0;
}

int copy_text(const std::string& gbk, char* buffer, int max) {
    if (!buffer || max <= 0) return 0;
    std::size_t n = 0, limit = std::size_t(max - 1);
    while (n < gbk.size()) {
        std::size_t step = (static_cast<unsigned char>(gbk[n]) >= 0x81 && n + 1 < gbk.size()) ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    std::memcpy(buffer, gbk.data(), n);
    buffer[n] = 0;
    return int(n);
}

bool ascii_iequal(const char* a, const std::string& b) {
    std::size_t n = std::strlen(a);
    if (n != b.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = a[i], y = b[i];
        if (x < 0x80 && y < 0x80) {
            if (std::tolower(x) != std::tolower(y)) return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

void send_to_root(HWND w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0,
                  std::uint32_t d3 = 0) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = type;
    ev.data.data32[0] = d0;
    ev.data.data32[1] = d1;
    ev.data.data32[2] = d2;
    ev.data.data32[3] = d3;
    xcb_send_event(x11::conn(), 0, root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
}

bool window_manager_running() {
    xcb_connection_t* c = x11::conn();
    auto* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root(), x11::atoms()._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    bool yes = r && xcb_get_property_value_length(r) >= 4;
    std::free(r);
    return yes;
}

} // namespace

bool display_available() {
    return x11::conn() != nullptr;
}

HWND GetDesktopWindow() {
    return root();
}

BOOL IsWindow(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    return get(hwnd).exists;
}

BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    HWND r = root();
    if (!hwnd) return false;
    if (hwnd == r) return true;
    for (HWND w = hwnd; w && w != r;) {
        WinInfo i = get(w);
        if (!i.exists) return false;
        if (is_toplevel(w, i))
            return (i.has_wm_state && i.wm_state == x11::kIconicState) ||
                   i.map_state == XCB_MAP_STATE_VIEWABLE;
        if (i.map_state == XCB_MAP_STATE_UNMAPPED) return false;
        w = i.x_parent;
    }
    return false;
}

BOOL IsIconic(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    WinInfo i = get(hwnd);
    return i.has_wm_state && i.wm_state == x11::kIconicState;
}

BOOL IsZoomed(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    WinInfo i = get(hwnd);
    const x11::Atoms& a = x11::atoms();
    return i.has(i.net_wm_state, a._NET_WM_STATE_MAXIMIZED_VERT) &&
           i.has(i.net_wm_state, a._NET_WM_STATE_MAXIMIZED_HORZ);
}

HWND GetParent(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    HWND p = logical_parent(hwnd);
    return p == root() ? 0 : p;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    if (!get(hwnd).exists || hwnd == root()) return 0;
    if (flags == GA_PARENT) return logical_parent(hwnd);
    return toplevel_of(hwnd);
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    if (!x11::conn() || !hwnd) return 0;
    if (cmd == GW_CHILD) {
        std::vector<HWND> kids = logical_children(hwnd);
        return kids.empty() ? 0 : kids.back();
    }
    HWND p = logical_parent(hwnd);
    if (!p) return 0;
    std::vector<HWND> sib = logical_children(p);
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it == sib.end()) return 0;
    std::size_t i = std::size_t(it - sib.begin());
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.back();
    case GW_HWNDLAST:
        return sib.front();
    case GW_HWNDNEXT:
        return i == 0 ? 0 : sib[i - 1];
    case GW_HWNDPREV:
        return i + 1 < sib.size() ? sib[i + 1] : 0;
    default:
        return 0;
    }
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam) {
    std::vector<HWND> top;
    {
        std::lock_guard<std::recursive_mutex> l(g_mutex);
        if (!x11::conn() || !proc) return false;
        top = read_toplevels();
    }
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        if (!proc(*it, lparam)) break;
    return true;
}

HWND FindWindowExA(HWND parent, HWND after, const char* class_name, const char* title) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    if (!x11::conn()) return 0;
    std::vector<HWND> kids = logical_children(parent ? parent : root());
    std::vector<WinInfo> infos = fetch_cached(kids);
    bool started = after == 0;
    for (std::size_t k = kids.size(); k-- > 0;) {
        if (!started) {
            started = kids[k] == after;
            continue;
        }
        const WinInfo& i = infos[k];
        if (!i.exists) continue;
        if (class_name && !ascii_iequal(class_name, codepage::utf8_to_gbk(i.class_name))) continue;
        if (title && !ascii_iequal(title, codepage::utf8_to_gbk(i.title_utf8))) continue;
        return kids[k];
    }
    return 0;
}

int GetClassNameA(HWND hwnd, char* buffer, int max) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    return copy_text(codepage::utf8_to_gbk(get(hwnd).class_name), buffer, max);
}

int GetWindowTextA(HWND hwnd, char* buffer, int max) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    return copy_text(codepage::utf8_to_gbk(get(hwnd).title_utf8), buffer, max);
}

int GetWindowTextLengthA(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    return int(codepage::utf8_to_gbk(get(hwnd).title_utf8).size());
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    WinInfo i = get(hwnd);
    if (!i.exists || !rect) return false;
    *rect = {i.x, i.y, i.x + i.w, i.y + i.h};
    return true;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    WinInfo i = get(hwnd);
    if (!i.exists || !rect) return false;
    *rect = {0, 0, i.w, i.h};
    return true;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    WinInfo i = get(hwnd);
    if (!i.exists || !point) return false;
    point->x += i.x;
    point->y += i.y;
    return true;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    WinInfo i = get(hwnd);
    if (!i.exists) return 0;
    const x11::Atoms& a = x11::atoms();
    switch (index) {
    case GWL_STYLE: {
        std::uint32_t s = 0;
        if (!is_toplevel(hwnd, i)) s |= WS_CHILD;
        if (i.map_state != XCB_MAP_STATE_UNMAPPED || (i.has_wm_state && i.wm_state == x11::kIconicState))
            s |= WS_VISIBLE;
        if (i.has_wm_state) s |= WS_CAPTION;
        if (i.has_wm_state && i.wm_state == x11::kIconicState) s |= WS_MINIMIZE;
        if (i.has(i.net_wm_state, a._NET_WM_STATE_MAXIMIZED_VERT) &&
            i.has(i.net_wm_state, a._NET_WM_STATE_MAXIMIZED_HORZ))
            s |= WS_MAXIMIZE;
        return LONG(s);
    }
    case GWL_EXSTYLE:
        return i.has(i.net_wm_state, a._NET_WM_STATE_ABOVE) ? WS_EX_TOPMOST : 0;
    case GWL_HINSTANCE:
        return LONG(hwnd & ~xcb_get_setup(x11::conn())->resource_id_mask);
    default:
        return 0;
    }
}

DWORD GetClassLongA(HWND hwnd, int index) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    if (index != GCW_ATOM) return 0;
    std::string cls = get(hwnd).class_name;
    if (cls.empty()) return 0;
    xcb_connection_t* c = x11::conn();
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(cls.size()), cls.data()), nullptr);
    DWORD atom = r ? r->atom : 0;
    std::free(r);
    return atom;
}

BOOL GetCursorPos(POINT* point) {
    xcb_connection_t* c = x11::conn();
    if (!c || !point) return false;
    auto* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root()), nullptr);
    if (!r) return false;
    *point = {r->root_x, r->root_y};
    std::free(r);
    return true;
}

HWND WindowFromPoint(POINT pt) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    if (!x11::conn()) return 0;
    std::vector<HWND> path;
    HWND at = root();
    for (;;) {
        std::vector<HWND> kids = get(at).x_children;
        std::vector<WinInfo> infos = fetch_cached(kids);
        HWND hit = 0;
        for (std::size_t k = kids.size(); k-- > 0;) {
            const WinInfo& i = infos[k];
            if (i.exists && !i.input_only && i.map_state == XCB_MAP_STATE_VIEWABLE && pt.x >= i.x &&
                pt.y >= i.y && pt.x < i.x + i.w && pt.y < i.y + i.h) {
                hit = kids[k];
                break;
            }
        }
        if (!hit) break;
        path.push_back(hit);
        at = hit;
    }
    if (path.empty()) return root();
    for (HWND w : path)
        if (get(w).has_wm_state) return path.back();
    // Over a frame's decoration: the frame's client.
    std::vector<HWND> top = read_toplevels();
    std::vector<HWND> xtop = get(root()).x_children;
    for (std::size_t k = 0; k < xtop.size() && k < top.size(); ++k)
        if (xtop[k] == path.front()) return top[k];
    return path.back();
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    DWORD pid = get(hwnd).pid;
    if (process_id) *process_id = pid;
    return pid;
}

DWORD GetCurrentProcessId() {
    return DWORD(::getpid());
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    if (msg == WM_GETTEXT) return GetWindowTextA(hwnd, reinterpret_cast<char*>(lparam), int(wparam));
    if (msg != WM_GETICON || !get(hwnd).exists) return 0;
    xcb_connection_t* c = x11::conn();
    auto* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, hwnd, x11::atoms()._NET_WM_ICON, XCB_ATOM_CARDINAL, 0, 1u << 20), nullptr);
    if (!r) return 0;
    const std::uint32_t* p = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    std::size_t n = r->format == 32 ? std::size_t(xcb_get_property_value_length(r)) / 4 : 0;
    // Pictures as width, height, then width x height ARGB values.
    const std::uint32_t* best = nullptr;
    std::uint32_t bw = 0, bh = 0;
    for (std::size_t i = 0; i + 2 <= n;) {
        std::uint32_t w = p[i], h = p[i + 1];
        std::uint64_t area = std::uint64_t(w) * h;
        if (!w || !h || area > n - i - 2) break;
        bool better;
        if (!best) {
            better = true;
        } else if (wparam == ICON_SMALL) {
            // the smallest picture of at least 16, else the largest
            bool fits = w >= 16, best_fits = bw >= 16;
            better = fits != best_fits ? fits : (fits ? w < bw : w > bw);
        } else {
            better = w > bw;
        }
        if (better) {
            best = p + i + 2;
            bw = w;
            bh = h;
        }
        i += 2 + std::size_t(area);
    }
    LRESULT icon = 0;
    if (best) {
        icon = LRESULT(x11::make_icon(int(bw), int(bh), std::vector<std::uint32_t>(best, best + bw * bh)));
        auto old = g_icons.find(hwnd);
        if (old != g_icons.end()) x11::destroy_icon(old->second);
        g_icons[hwnd] = std::uintptr_t(icon);
    }
    std::free(r);
    return icon;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    xcb_connection_t* c = x11::conn();
    WinInfo i = get(hwnd);
    if (!c || !i.exists || hwnd == root()) return false;
    BOOL was_visible = IsWindowVisible(hwnd);
    const x11::Atoms& a = x11::atoms();
    bool managed = i.has_wm_state;
    switch (cmd) {
    case SW_HIDE:
        xcb_unmap_window(c, hwnd);
        if (managed) { // ICCCM: withdrawing takes a synthetic UnmapNotify to the root as well
            xcb_unmap_notify_event_t ev{};
            ev.response_type = XCB_UNMAP_NOTIFY;
            ev.event = root();
            ev.window = hwnd;
            xcb_send_event(c, 0, root(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&ev));
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        send_to_root(hwnd, a.WM_CHANGE_STATE, x11::kIconicState);
        break;
    case SW_MAXIMIZE:
        xcb_map_window(c, hwnd);
        send_to_root(hwnd, a._NET_WM_STATE, 1, a._NET_WM_STATE_MAXIMIZED_VERT, a._NET_WM_STATE_MAXIMIZED_HORZ,
                     1);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if (managed)
            send_to_root(hwnd, a._NET_WM_STATE, 0, a._NET_WM_STATE_MAXIMIZED_VERT,
                         a._NET_WM_STATE_MAXIMIZED_HORZ, 1);
        [[fallthrough]];
    default:
        xcb_map_window(c, hwnd);
        if (managed && i.wm_state == x11::kIconicState) send_to_root(hwnd, a._NET_ACTIVE_WINDOW, 1);
        break;
    }
    xcb_flush(c);
    if (g_snapshot) g_snapshot->infos.erase(hwnd);
    return was_visible;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    xcb_connection_t* c = x11::conn();
    WinInfo i = get(hwnd);
    if (!c || !i.exists) return false;
    const x11::Atoms& a = x11::atoms();
    if (msg == WM_SYSCOMMAND) {
        switch (wparam & 0xFFF0) {
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return true;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            return true;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return true;
        case SC_CLOSE:
            return PostMessageA(hwnd, WM_CLOSE, 0, 0);
        default:
            return false;
        }
    }
    if (msg != WM_CLOSE) return false;
    if (i.has(i.protocols, a.WM_DELETE_WINDOW)) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = hwnd;
        ev.type = a.WM_PROTOCOLS;
        ev.data.data32[0] = a.WM_DELETE_WINDOW;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, hwnd, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    } else if (is_toplevel(hwnd, i) && window_manager_running()) {
        send_to_root(hwnd, a._NET_CLOSE_WINDOW, XCB_CURRENT_TIME, 1);
    } else {
        return false;
    }
    xcb_flush(c);
    return true;
}

WindowSnapshot::WindowSnapshot(HWND top) {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    if (g_snapshot || !x11::conn()) return;
    g_snapshot = new Snapshot;
    owner_ = true;
    // Each tree level in one round of requests.
    std::vector<HWND> level = top ? std::vector<HWND>{top} : read_toplevels();
    fetch_cached(level);
    while (!level.empty()) {
        std::vector<HWND> next;
        for (HWND w : level) {
            const WinInfo& i = g_snapshot->infos[w];
            next.insert(next.end(), i.x_children.begin(), i.x_children.end());
        }
        fetch_cached(next);
        level = std::move(next);
    }
}

WindowSnapshot::~WindowSnapshot() {
    std::lock_guard<std::recursive_mutex> l(g_mutex);
    if (!owner_) return;
    delete g_snapshot;
    g_snapshot = nullptr;
}

} // namespace windows
