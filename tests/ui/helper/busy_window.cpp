// A program for the X11 test of held input: one window with a button whose handler runs long
// work through run_busy. Run with QT_QPA_PLATFORM=xcb on the test's display. It prints
//   window ID X Y     once loaded (X Y: the button's middle in window coordinates)
//   start N, end N    around each run of the handler
//   work              when the first run's work begins; that work lasts until the program has
//                     received a button release and a WM_DELETE_WINDOW from the X server
//   seen / not seen   when both came (or after 20 s without them)
//   destroyed         when the window closes; then the program ends
#include "ui/runtime.h"
#include "support/xcb_atom.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::atomic<int> g_releases{0}, g_close_requests{0};
xcb_atom_t g_protocols = 0, g_delete = 0;
std::uint8_t g_xinput = 0; // Qt reads the mouse through XInput 2: its button release is event 5

// Sees the X events as the program reads them, before Qt turns them into its events.
class Watch : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* ev = static_cast<xcb_generic_event_t*>(message);
        switch (ev->response_type & 0x7f) {
        case XCB_BUTTON_RELEASE:
            ++g_releases;
            break;
        case XCB_GE_GENERIC: {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(ev);
            if (ge->extension == g_xinput && ge->event_type == 5) ++g_releases;
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
            if (m->type == g_protocols && m->data.data32[0] == g_delete) ++g_close_requests;
            break;
        }
        default:
            break;
        }
        return false;
    }
};

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int g_runs = 0;

int on_work(ui::Event&) {
    int run = ++g_runs;
    say("start " + std::to_string(run));
    ui::run_busy([run] {
        if (run != 1) return;
        const int releases = g_releases;
        say("work");
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool seen = false;
        while (!(seen = g_releases > releases && g_close_requests > 0) &&
               std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        say(seen ? "seen" : "not seen");
    });
    say("end " + std::to_string(run));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (xcb_connection_t* c = xcb_connect(nullptr, nullptr); !xcb_connection_has_error(c)) {
        g_protocols = xcb_atom(c, "WM_PROTOCOLS");
        g_delete = xcb_atom(c, "WM_DELETE_WINDOW");
        const char xi[] = "XInputExtension";
        if (auto* r = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof xi - 1, xi), nullptr)) {
            g_xinput = r->present ? r->major_opcode : 0;
            std::free(r);
        }
        xcb_disconnect(c);
    }
    ui::init(argc, argv);
    static Watch watch;
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    ui::register_handler("on_work", on_work);
    ui::register_handler("on_destroyed", [](ui::Event&) { return say("destroyed"), 1; });
    ui::register_fragment("main", R"({
      "window": {"x": 60, "y": 60, "w": 260, "h": 140, "props": {"title": "busy window"},
                 "events": {"destroyed": "on_destroyed"}},
      "elements": [{"type": "button", "name": "按钮_工作", "x": 20, "y": 20, "w": 120, "h": 40,
                    "props": {"text": "工作"}, "events": {"clicked": "on_work"}}]})");
    ui::Unit w = ui::load_window("main");
    ui::Unit b = ui::ctl("按钮_工作");
    say("window " + std::to_string(w.handle()) + " " + std::to_string(b.left() + b.width() / 2) + " " +
        std::to_string(b.top() + b.height() / 2));
    return ui::run_message_loop();
}
