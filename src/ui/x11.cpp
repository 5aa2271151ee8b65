// X11 services over xcb: the global hot key (a key grab on the root window) and the check for a
// window manager. The hot key uses its own connection, so it works whatever the Qt platform is;
// its display is TOOLBOX_X11_DISPLAY when set, else DISPLAY.
#include "ui/x11_private.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace ui {
namespace {

struct Hotkey {
    Element* receiver = nullptr;
    xcb_keycode_t code = 0;
    std::uint16_t mods = 0;
};

struct Conn {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t* syms = nullptr;
    QSocketNotifier* notifier = nullptr;
};

Conn g_conn;
std::map<int, Hotkey> g_hotkeys;
int g_next_id = 0;

const char* hotkey_display() {
    const char* d = std::getenv("TOOLBOX_X11_DISPLAY");
    if (d && *d) return d;
    d = std::getenv("DISPLAY");
    return d && *d ? d : nullptr;
}

// Lock and NumLock must not matter: each grab is made with every combination of the two.
constexpr std::uint16_t kIgnored[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                      XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

void drain() {
    if (!g_conn.c) return;
    while (xcb_generic_event_t* ev = xcb_poll_for_event(g_conn.c)) {
        if ((ev->response_type & 0x7f) == XCB_KEY_PRESS) {
            auto* k = reinterpret_cast<xcb_key_press_event_t*>(ev);
            std::uint16_t state = k->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
            for (auto& [id, h] : g_hotkeys)
                if (h.code == k->detail && h.mods == state && h.receiver) {
                    Element* r = h.receiver;
                    int hid = id;
                    QTimer::singleShot(0, qApp, [r, hid] {
                        if (r->alive()) r->fire("feedback", hid);
                    });
                }
        }
        std::free(ev);
    }
}

bool connect_display() {
    if (g_conn.c) return true;
    const char* d = hotkey_display();
    if (!d) return false;
    xcb_connection_t* c = xcb_connect(d, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    g_conn.c = c;
    g_conn.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    g_conn.syms = xcb_key_symbols_alloc(c);
    g_conn.notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, qApp);
    QObject::connect(g_conn.notifier, &QSocketNotifier::activated, [] { drain(); });
    return true;
}

// Windows' virtual-key code -> X keysym (letters as lower case, digits, F-keys).
xcb_keysym_t keysym_of(unsigned vk) {
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
    if (vk >= '0' && vk <= '9') return vk;
    if (vk >= 0x70 && vk <= 0x87) return 0xffbe + (vk - 0x70);
    if (vk == 0x20) return ' ';
    return 0;
}

} // namespace

bool x11_window_manager() {
    if (QGuiApplication::platformName() != "xcb") return false;
    const char* d = std::getenv("DISPLAY");
    xcb_connection_t* c = xcb_connect(d, nullptr);
    bool found = false;
    if (!xcb_connection_has_error(c)) {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const char* name = "_NET_SUPPORTING_WM_CHECK";
        auto ar =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr);
        if (ar && ar->atom != XCB_ATOM_NONE) {
            auto pr = xcb_get_property_reply(c, xcb_get_property(c, 0, root, ar->atom, XCB_ATOM_WINDOW, 0, 1),
                                             nullptr);
            found = pr && xcb_get_property_value_length(pr) >= 4;
            std::free(pr);
        }
        std::free(ar);
    }
    xcb_disconnect(c);
    return found;
}

int register_hotkey(Unit receiver, unsigned modifiers, unsigned key) {
    int id = 0;
    run_on_ui([&] {
        if (!receiver.valid() || !connect_display()) return;
        xcb_keysym_t sym = keysym_of(key);
        xcb_keycode_t* codes = sym ? xcb_key_symbols_get_keycode(g_conn.syms, sym) : nullptr;
        if (!codes || codes[0] == XCB_NO_SYMBOL) {
            std::free(codes);
            return;
        }
        Hotkey h;
        h.receiver = receiver.element();
        h.code = codes[0];
        std::free(codes);
        if (modifiers & MOD_ALT) h.mods |= XCB_MOD_MASK_1;
        if (modifiers & MOD_CONTROL) h.mods |= XCB_MOD_MASK_CONTROL;
        if (modifiers & MOD_SHIFT) h.mods |= XCB_MOD_MASK_SHIFT;
        bool ok = true;
        for (std::uint16_t extra : kIgnored) {
            xcb_void_cookie_t ck = xcb_grab_key_checked(g_conn.c, 1, g_conn.root, h.mods | extra, h.code,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* err = xcb_request_check(g_conn.c, ck)) {
                ok = false; // taken by another client
                std::free(err);
            }
        }
        xcb_flush(g_conn.c);
        if (!ok) {
            for (std::uint16_t extra : kIgnored)
                xcb_ungrab_key(g_conn.c, h.code, g_conn.root, h.mods | extra);
            xcb_flush(g_conn.c);
            return;
        }
        id = ++g_next_id;
        g_hotkeys[id] = h;
        QTimer::singleShot(0, qApp, [] { drain(); });
    });
    return id;
}

void unregister_hotkey(int id) {
    run_on_ui([&] {
        auto it = g_hotkeys.find(id);
        if (it == g_hotkeys.end() || !g_conn.c) return;
        for (std::uint16_t extra : kIgnored)
            xcb_ungrab_key(g_conn.c, it->second.code, g_conn.root, it->second.mods | extra);
        xcb_flush(g_conn.c);
        g_hotkeys.erase(it);
    });
}

} // namespace ui
