// The "ScriptControl" COM object with the language "JScript", over SpiderMonkey.
//
// One JavaScript context per thread; every control gets its own global (realm), a new one on
// Reset. A control is used on the thread that created it. Texts are GBK on our side. Each
// method and property call records its outcome as this thread's last automation failure.
#pragma once
#include "platform/script_control/automation.h"
#include "platform/text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace script_control {

// The control's "Error" object. Line and Column are 1-based; all zero when there is no error.
struct ScriptError {
    int Number = 0;
    Text Description;
    int Line = 0;
    int Column = 0;
    Text Source; // the kind of error, as the engine names it ("SyntaxError", ...)
    Text Text_;  // the line of source text where a compile error was found
    void Clear() { *this = ScriptError(); }
};

// One item of the "Procedures" collection.
struct ScriptProcedure {
    Text name;
    int NumArgs = 0;
    bool HasReturnValue = true;
};

// The "Procedures" collection: the script's global functions in definition order.
class ScriptProcedures {
  public:
    explicit ScriptProcedures(std::vector<ScriptProcedure> items = {}) : items_(std::move(items)) {}
    int Count() const { return static_cast<int>(items_.size()); }
    // 1-based; an index out of range gives an empty item (and a failed call).
    ScriptProcedure Item(int index) const;

  private:
    std::vector<ScriptProcedure> items_;
};

// Error numbers of this stand-in that are not JScript's own.
constexpr int kTimeoutErrorNumber = 258; // WAIT_TIMEOUT
constexpr int kDefaultTimeoutMs = 10000; // the Windows control's default
constexpr int kNoTimeout = -1;

// While a call of a control made on this thread runs longer than `every_ms`, `hook` runs about
// every `every_ms` from within the call (at the engine's interrupt checks), on this thread: the
// UI thread keeps its window painting this way. An empty hook: none.
void set_busy_hook(std::function<void()> hook, int every_ms = 50);

class ScriptControl {
  public:
    // CreateObject("ScriptControl"): null when no JavaScript context can be made on this thread.
    static std::shared_ptr<ScriptControl> create();
    ~ScriptControl();
    ScriptControl(const ScriptControl&) = delete;
    ScriptControl& operator=(const ScriptControl&) = delete;

    // "Language": "JScript" runs JavaScript; any other language ("vbs") is kept but runs nothing.
    // Changing it discards the loaded code, as Reset does.
    Text Language() const;
    void set_Language(const Text& language);
    // "Timeout" in ms: a call running longer is stopped with an error; -1 means none.
    int Timeout() const;
    void set_Timeout(int ms);
    int State() const;
    void set_State(int state);
    bool AllowUI() const;
    void set_AllowUI(bool allow);
    std::int64_t SitehWnd() const;
    void set_SitehWnd(std::int64_t hwnd);

    // Methods. A script error gives DISP_E_EXCEPTION and fills Error(); each call clears Error first.
    HRESULT ExecuteStatement(const Text& code);
    HRESULT AddCode(const Text& code);
    HRESULT Eval(const Text& expression, Variant& result);
    HRESULT Run(const Text& procedure, const std::vector<Text>& arguments, Variant& result);
    HRESULT Reset();

    const ScriptError& Error() const;
    ScriptProcedures Procedures() const;

    struct Impl;

  private:
    explicit ScriptControl(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace script_control
