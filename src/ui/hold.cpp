// Holding the program's handlers and the user's input while a handler's long work runs.
//
// Qt's own ExcludeUserInputEvents is no use here: it counts the window manager's close request
// and clicks as input but not timers, drops or posted calls, and on X11 what it set aside stays
// in the connection's queue with nothing to wake the loop for it. So every event is processed,
// and the input to the program's windows is taken off at the application's filter (a copy waits)
// and handler calls at Element::fire; both run again, in arrival order, once the work is over.
#include "ui/hold.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QWindow>

#include <climits>
#include <deque>
#include <functional>
#include <memory>
#include <set>

namespace ui {
namespace {

struct HoldState {
    int handlers = 0;         // bound handlers running
    int holds = 0;            // HoldScopes holding
    int hold_base = 0;        // handlers running when the outermost hold began
    int release_at = INT_MAX; // what waits runs once no more handlers than this run
    int program_closing = 0;
    bool replaying = false;
    std::deque<std::function<void()>> waiting;
    std::set<Element*> ticks_waiting; // one tick per timer waits, as Windows keeps one WM_TIMER
};

HoldState& state() {
    static HoldState s;
    return s;
}

void enqueue(std::function<void()> f) {
    HoldState& s = state();
    if (s.holds > 0) s.release_at = std::min(s.release_at, s.hold_base - 1);
    s.waiting.push_back(std::move(f));
}

bool release_due() {
    const HoldState& s = state();
    return !s.replaying && s.holds == 0 && !s.waiting.empty() && s.handlers <= std::max(s.release_at, 0);
}

// Runs what waited, oldest first; what its handlers' own long work holds joins the end.
void release_if_due() {
    if (!release_due()) return;
    HoldState& s = state();
    s.replaying = true;
    while (!s.waiting.empty()) {
        std::function<void()> f = std::move(s.waiting.front());
        s.waiting.pop_front();
        f();
    }
    s.replaying = false;
    s.release_at = INT_MAX;
}

void post_release() {
    if (qApp)
        QMetaObject::invokeMethod(
            qApp, [] { release_if_due(); }, Qt::QueuedConnection);
}

bool mouse_event(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
        return true;
    default:
        return false;
    }
}

bool user_input(QEvent::Type t) {
    if (mouse_event(t)) return true;
    switch (t) {
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Close:
        return true; // touch and tablet input nobody takes comes back as mouse events
    default:
        return false;
    }
}

// What makes the event again when it is run. A pointer event is made then from the values it
// had: its point is the device's current one, which later mouse events move.
std::function<std::unique_ptr<QEvent>()> remake(const QEvent* ev) {
    if (mouse_event(ev->type())) {
        auto* m = static_cast<const QMouseEvent*>(ev);
        return [type = m->type(), pos = m->position(), scene = m->scenePosition(),
                global = m->globalPosition(), button = m->button(), buttons = m->buttons(),
                mods = m->modifiers(), device = m->pointingDevice(), time = m->timestamp()] {
            auto c = std::make_unique<QMouseEvent>(type, pos, scene, global, button, buttons, mods, device);
            c->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(c));
        };
    }
    if (ev->type() == QEvent::Wheel) {
        auto* w = static_cast<const QWheelEvent*>(ev);
        return [pos = w->position(), global = w->globalPosition(), pixels = w->pixelDelta(),
                angle = w->angleDelta(), buttons = w->buttons(), mods = w->modifiers(), phase = w->phase(),
                inverted = w->inverted(), source = w->source(), device = w->pointingDevice(),
                time = w->timestamp()] {
            auto c = std::make_unique<QWheelEvent>(pos, global, pixels, angle, buttons, mods, phase, inverted,
                                                   source, device);
            c->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(c));
        };
    }
    std::shared_ptr<const QEvent> copy(ev->clone());
    return [copy] { return std::unique_ptr<QEvent>(copy->clone()); };
}

QWidget* widget_of(QObject* o) {
    if (auto* w = qobject_cast<QWidget*>(o)) return w;
    if (o->isWindowType())
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == o) return top;
    return nullptr;
}

// A template window, or a popup of one (menus and combo lists are parented into it). Message
// boxes and file dialogs are not: a box shown during the work takes its answer at once.
bool of_template_window(QObject* o) {
    for (QWidget* w = widget_of(o); w; w = w->parentWidget())
        if (is_template_window(w)) return true;
    return false;
}

class InputHold : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (!user_input(ev->type())) return false;
        const HoldState& s = state();
        if (s.holds == 0) {
            // Held input still to be run goes first; a modal box drops clicks on blocked windows.
            if (s.waiting.empty() || s.replaying || QApplication::activeModalWidget()) return false;
        }
        if (ev->type() == QEvent::Close && s.program_closing > 0) return false;
        // Window-system input arrives spontaneous; the runtime's own sends (and what runs again
        // from here) do not. Input methods send their text plainly.
        if (!ev->spontaneous() && ev->type() != QEvent::InputMethod) return false;
        if (!of_template_window(o)) return false;
        QPointer<QObject> to(o);
        enqueue([to, make = remake(ev)] {
            if (to) QCoreApplication::sendEvent(to, make().get());
        });
        ev->accept();
        return true;
    }
};

} // namespace

HoldScope::HoldScope(Kind kind) : kind_(kind) {
    HoldState& s = state();
    held_ = kind != kInHandlerOnly || s.handlers > 0;
    if (!held_) return;
    if (s.holds++ == 0) s.hold_base = s.handlers;
}

HoldScope::~HoldScope() {
    if (!held_) return;
    HoldState& s = state();
    --s.holds;
    if (!release_due()) return;
    // Work outside any handler: what waited runs now, unless the same work pulses again soon.
    if (kind_ == kPulse)
        post_release();
    else
        release_if_due();
}

bool hold_handler_call(Element* e, const Event& ev) {
    HoldState& s = state();
    // A window's creation belongs to the load that makes it.
    if (s.holds == 0 || ev.name == "created") return false;
    const bool tick = ev.name == "tick";
    if (tick && !s.ticks_waiting.insert(e).second) return true;
    enqueue([e, ev = Event(ev), tick]() mutable {
        if (tick) {
            state().ticks_waiting.erase(e);
            if (!e->enabled()) return; // stopped meanwhile: no tick
        }
        if (e->alive() || ev.name == "destroyed") e->fire(ev);
    });
    return true;
}

void handler_started() {
    ++state().handlers;
}

void handler_returned() {
    --state().handlers;
    release_if_due();
}

ProgramClose::ProgramClose() {
    ++state().program_closing;
}
ProgramClose::~ProgramClose() {
    --state().program_closing;
}

void install_input_hold() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new InputHold(qApp));
}

} // namespace ui
