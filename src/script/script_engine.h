// ScriptEngine: one script control with the language JScript, and the COM apartment routines.
#pragma once
#include "platform/script_control/script_control.h"
#include "platform/text.h"

#include <cstdint>
#include <memory>
#include <optional>

// Enters this thread's COM apartment (a second call only raises its use count).
void com_initialize();
// Leaves it once.
void com_uninitialize();
// This thread's apartment use count.
int com_apartment_count();

class ScriptEngine {
  public:
    // construct: enters the apartment, creates the control, sets "Language" to "JScript".
    ScriptEngine();
    // Slot 0, release: runs destroy.
    ~ScriptEngine();
    // Slot 1, copy: a second reference to the same control (and its own apartment entry).
    ScriptEngine(const ScriptEngine& other);
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Slot 2: true when the call reported no failure (no syntax error, nothing thrown).
    bool execute_statement(const Text& code);
    // Slot 3: the value as text; empty on failure.
    Text eval(const Text& expression);
    // Slot 4: discards all loaded code; the language stays.
    void reset();
    // Slot 5: the control itself, for its Error, Procedures and an untyped Eval.
    std::shared_ptr<script_control::ScriptControl> com_object();
    // Slot 6: calls a procedure with the unbroken run of given arguments from the first.
    Text run(const Text& procedure, const std::optional<Text>& a1 = {}, const std::optional<Text>& a2 = {},
             const std::optional<Text>& a3 = {}, const std::optional<Text>& a4 = {},
             const std::optional<Text>& a5 = {}, const std::optional<Text>& a6 = {});
    // Slot 7: kind 0 (also when omitted) sets "JScript", 1 sets "vbs", others nothing.
    Text language(std::optional<int> kind = {});
    // Slot 8: sets the time-out in ms, -1 (none) when omitted; returns it.
    int timeout(std::optional<int> ms = {});
    // Slots 9 to 11: write the property when given, return it.
    int state(std::optional<int> value = {});
    bool allow_ui(std::optional<bool> flag = {});
    std::int64_t site_hwnd(std::optional<std::int64_t> handle = {});
    // Slot 12.
    void add_code(const Text& code);
    // Slot 13: does nothing.
    void reserved();
    // Slot 14: the automation layer's text for the last failed call on this thread, empty after success.
    Text last_error();

    // Releases the control and leaves the apartment; later calls fail as on an empty object.
    void destroy();

  private:
    std::shared_ptr<script_control::ScriptControl> control_;
    bool in_apartment_ = false;
};

// The JavaScript page's engine, made by the start routine and freed at exit.
extern ScriptEngine* g_script_engine;
