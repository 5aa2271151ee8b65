// What waits while a handler's long work runs. The work keeps the window painting and serves
// other threads' calls (run_busy, keep_window_alive, a handler's process_pending_messages), but
// no other handler of the program's windows may run meanwhile: the user's input to them and
// every handler call (timer ticks, drops, focus, posted calls) wait, and run in the order they
// came once the handler that did the work has returned (or the work itself, outside handlers).
// UI thread only.
#pragma once
#include "ui/element.h"

class QWidget;

namespace ui {

// A wait during which the program's handlers and the user's input wait.
class HoldScope {
  public:
    enum Kind {
        kWork,         // run_busy: what waited may run as soon as the work ends outside handlers
        kPulse,        // keep_window_alive: called again and again by one piece of work
        kInHandlerOnly // process_pending_messages: holds only while a handler runs
    };
    explicit HoldScope(Kind kind);
    ~HoldScope();
    HoldScope(const HoldScope&) = delete;
    HoldScope& operator=(const HoldScope&) = delete;

  private:
    Kind kind_;
    bool held_;
};

// Element::fire around a bound handler. `hold_handler_call` is asked first: true means the
// call waits (a copy runs later) and the caller returns its default.
bool hold_handler_call(Element* e, const Event& ev);
void handler_started();
void handler_returned();

// The program's own close of one of its windows passes while input is held.
class ProgramClose {
  public:
    ProgramClose();
    ~ProgramClose();
    ProgramClose(const ProgramClose&) = delete;
    ProgramClose& operator=(const ProgramClose&) = delete;
};

// Installs the application's input filter (once, from init).
void install_input_hold();

// True for a window made from a template (unit_window.cpp).
bool is_template_window(const QWidget* w);

} // namespace ui
