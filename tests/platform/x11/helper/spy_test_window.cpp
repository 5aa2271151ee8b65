// A window in a process of its own, for the window spy's tests:
//   spy_test_window CLASS TITLE [icon]
// prints the window id, then waits; prints "closed" and ends on WM_DELETE_WINDOW, ends when
// its standard input closes.
#include "support/xcb_atom.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    return xcb_atom(c, name);
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const char* display = std::getenv("TOOLBOX_X11_DISPLAY");
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t w = xcb_generate_id(c);
    std::uint32_t values[] = {s->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, 300, 200, 240, 160, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    std::string cls = std::string(argv[1]) + '\0' + argv[1] + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        std::uint32_t(cls.size()), cls.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 8,
                        std::uint32_t(std::strlen(argv[2])), argv[2]);
    std::uint32_t pid = std::uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_atom_t del = atom(c, "WM_DELETE_WINDOW"), protocols = atom(c, "WM_PROTOCOLS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &del);
    if (argc > 3 && std::strcmp(argv[3], "icon") == 0) {
        std::vector<std::uint32_t> icon{16, 16};
        icon.insert(icon.end(), 256, 0xFF0000FFu); // opaque blue
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                            std::uint32_t(icon.size()), icon.data());
    }
    xcb_window_t child = xcb_generate_id(c);
    std::uint32_t cv[] = {s->black_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, child, w, 10, 10, 50, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, XCB_CW_BACK_PIXEL, cv);
    xcb_map_window(c, child);
    xcb_map_window(c, w);
    xcb_flush(c);
    std::printf("%u %u\n", w, child);
    std::fflush(stdout);
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            if ((ev->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
                if (m->type == protocols && m->data.data32[0] == del) {
                    std::printf("closed\n");
                    std::fflush(stdout);
                    std::free(ev);
                    xcb_disconnect(c);
                    return 0;
                }
            }
            std::free(ev);
        }
        if (xcb_connection_has_error(c)) return 1;
        if (poll(fds, 2, 1000) < 0) return 1;
        if (fds[1].revents) {
            char b[64];
            if (read(0, b, sizeof b) <= 0) break;
        }
    }
    xcb_disconnect(c);
    return 0;
}
