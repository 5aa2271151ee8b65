// The X connection, atoms and the batched window-attribute reads.
#include "platform/x11/x11_internal.h"

#include <xcb/res.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace x11 {
namespace {

struct Display {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* s = nullptr;
    Atoms a{};
    bool res = false;
};

Display& display() {
    static Display d = [] {
        Display r;
        const char* name = std::getenv("TOOLBOX_X11_DISPLAY");
        if (!name || !*name) name = std::getenv("DISPLAY");
        if (!name || !*name) return r;
        int n = 0;
        xcb_connection_t* c = xcb_connect(name, &n);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return r;
        }
        r.c = c;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < n && it.rem; ++i)
            xcb_screen_next(&it);
        r.s = it.rem ? it.data : xcb_setup_roots_iterator(xcb_get_setup(c)).data;

        static const char* names[] = {"UTF8_STRING",
                                      "_NET_WM_NAME",
                                      "WM_STATE",
                                      "WM_CHANGE_STATE",
                                      "WM_PROTOCOLS",
                                      "WM_DELETE_WINDOW",
                                      "_NET_WM_STATE",
                                      "_NET_WM_STATE_MAXIMIZED_VERT",
                                      "_NET_WM_STATE_MAXIMIZED_HORZ",
                                      "_NET_WM_STATE_ABOVE",
                                      "_NET_WM_PID",
                                      "_NET_WM_ICON",
                                      "_NET_CLOSE_WINDOW",
                                      "_NET_ACTIVE_WINDOW",
                                      "_NET_SUPPORTING_WM_CHECK",
                                      "COMPOUND_TEXT"};
        constexpr std::size_t count = sizeof(names) / sizeof(names[0]);
        static_assert(sizeof(Atoms) == count * sizeof(xcb_atom_t));
        xcb_intern_atom_cookie_t ck[count];
        for (std::size_t i = 0; i < count; ++i)
            ck[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
        auto* out = reinterpret_cast<xcb_atom_t*>(&r.a);
        for (std::size_t i = 0; i < count; ++i) {
            xcb_intern_atom_reply_t* rep = xcb_intern_atom_reply(c, ck[i], nullptr);
            out[i] = rep ? rep->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(rep);
        }
        xcb_res_query_version_reply_t* v =
            xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr);
        r.res = v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
        std::free(v);
        return r;
    }();
    return d;
}

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> own(T* p) {
    return Reply<T>(p, &std::free);
}

std::string prop_bytes(xcb_get_property_reply_t* r) {
    if (!r || r->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r)),
                       std::size_t(xcb_get_property_value_length(r)));
}

std::vector<std::uint32_t> prop_u32(xcb_get_property_reply_t* r) {
    if (!r || r->format != 32) return {};
    auto* p = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    return std::vector<std::uint32_t>(p, p + xcb_get_property_value_length(r) / 4);
}

std::string latin1_to_utf8(const std::string& s) {
    std::string out;
    for (unsigned char ch : s) {
        if (ch < 0x80) {
            out += char(ch);
        } else {
            out += char(0xC0 | (ch >> 6));
            out += char(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

} // namespace

xcb_connection_t* conn() {
    return display().c;
}
xcb_screen_t* screen() {
    return display().s;
}
const Atoms& atoms() {
    return display().a;
}
bool res_available() {
    return display().res;
}

bool WinInfo::has(const std::vector<std::uint32_t>& list, std::uint32_t a) const {
    for (std::uint32_t v : list)
        if (v == a) return true;
    return false;
}

std::vector<WinInfo> fetch(const std::vector<windows::HWND>& ws) {
    std::vector<WinInfo> out(ws.size());
    xcb_connection_t* c = conn();
    if (!c || ws.empty()) return out;
    const Atoms& a = atoms();
    xcb_window_t root = screen()->root;
    bool res = res_available();
    struct Cookies {
        xcb_query_tree_cookie_t tree;
        xcb_get_window_attributes_cookie_t attr;
        xcb_get_geometry_cookie_t geo;
        xcb_translate_coordinates_cookie_t pos;
        xcb_get_property_cookie_t name, net_name, cls, state, net_state, pid, protocols;
        xcb_res_query_client_ids_cookie_t ids;
    };
    std::vector<Cookies> ck(ws.size());
    for (std::size_t i = 0; i < ws.size(); ++i) {
        xcb_window_t w = ws[i];
        Cookies& k = ck[i];
        k.tree = xcb_query_tree(c, w);
        k.attr = xcb_get_window_attributes(c, w);
        k.geo = xcb_get_geometry(c, w);
        k.pos = xcb_translate_coordinates(c, w, root, 0, 0);
        k.name = xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        k.net_name = xcb_get_property(c, 0, w, a._NET_WM_NAME, a.UTF8_STRING, 0, 1024);
        k.cls = xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
        k.state = xcb_get_property(c, 0, w, a.WM_STATE, a.WM_STATE, 0, 2);
        k.net_state = xcb_get_property(c, 0, w, a._NET_WM_STATE, XCB_ATOM_ATOM, 0, 64);
        k.pid = xcb_get_property(c, 0, w, a._NET_WM_PID, XCB_ATOM_CARDINAL, 0, 1);
        k.protocols = xcb_get_property(c, 0, w, a.WM_PROTOCOLS, XCB_ATOM_ATOM, 0, 64);
        if (res) {
            xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            k.ids = xcb_res_query_client_ids(c, 1, &spec);
        }
    }
    for (std::size_t i = 0; i < ws.size(); ++i) {
        Cookies& k = ck[i];
        WinInfo& r = out[i];
        auto tree = own(xcb_query_tree_reply(c, k.tree, nullptr));
        auto attr = own(xcb_get_window_attributes_reply(c, k.attr, nullptr));
        auto geo = own(xcb_get_geometry_reply(c, k.geo, nullptr));
        auto pos = own(xcb_translate_coordinates_reply(c, k.pos, nullptr));
        auto name = own(xcb_get_property_reply(c, k.name, nullptr));
        auto net_name = own(xcb_get_property_reply(c, k.net_name, nullptr));
        auto cls = own(xcb_get_property_reply(c, k.cls, nullptr));
        auto state = own(xcb_get_property_reply(c, k.state, nullptr));
        auto net_state = own(xcb_get_property_reply(c, k.net_state, nullptr));
        auto pid = own(xcb_get_property_reply(c, k.pid, nullptr));
        auto protocols = own(xcb_get_property_reply(c, k.protocols, nullptr));
        Reply<xcb_res_query_client_ids_reply_t> ids(nullptr, &std::free);
        if (res) ids = own(xcb_res_query_client_ids_reply(c, k.ids, nullptr));
        if (!tree || !attr || !geo) continue;
        r.exists = true;
        r.x_parent = tree->parent;
        auto* kids = xcb_query_tree_children(tree.get());
        r.x_children.assign(kids, kids + xcb_query_tree_children_length(tree.get()));
        r.map_state = attr->map_state;
        r.input_only = attr->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
        r.w = geo->width;
        r.h = geo->height;
        if (pos) {
            r.x = pos->dst_x;
            r.y = pos->dst_y;
        }
        std::string t = prop_bytes(net_name.get());
        if (t.empty() && name) {
            t = prop_bytes(name.get());
            if (name->type != a.UTF8_STRING) t = latin1_to_utf8(t);
        }
        r.title_utf8 = t.substr(0, t.find('\0'));
        std::string cl = prop_bytes(cls.get());
        std::size_t z = cl.find('\0');
        if (z != std::string::npos) {
            cl = cl.substr(z + 1);
            r.class_name = cl.substr(0, cl.find('\0'));
        }
        std::vector<std::uint32_t> st = prop_u32(state.get());
        r.has_wm_state = !st.empty();
        if (r.has_wm_state) r.wm_state = st[0];
        r.net_wm_state = prop_u32(net_state.get());
        r.protocols = prop_u32(protocols.get());
        std::vector<std::uint32_t> p = prop_u32(pid.get());
        if (!p.empty()) r.pid = p[0];
        if (ids) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem;
                 xcb_res_client_id_value_next(&it)) {
                if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                    xcb_res_client_id_value_value_length(it.data) >= 1) {
                    r.pid = *xcb_res_client_id_value_value(it.data);
                    break;
                }
            }
        }
    }
    return out;
}

std::uint32_t pixel_of_colorref(std::uint32_t c) {
    std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

std::uint32_t rgb_of_pixel(std::uint32_t p) {
    return p & 0xFFFFFF;
}

} // namespace x11
