#include "script/script_engine.h"

using namespace script_control;

ScriptEngine* g_script_engine = nullptr;

void com_initialize() {
    CoInitialize(nullptr);
}
void com_uninitialize() {
    CoUninitialize();
}
int com_apartment_count() {
    return co_apartment_count();
}

namespace {
// Every call on an empty object fails the same way.
bool present(const std::shared_ptr<ScriptControl>& c) {
    if (!c) set_last_automation_failure(AutomationFailure::empty_object);
    return c != nullptr;
}
} // namespace

ScriptEngine::ScriptEngine() {
    com_initialize();
    in_apartment_ = true;
    control_ = ScriptControl::create();
    if (present(control_)) control_->set_Language("JScript");
}

ScriptEngine::~ScriptEngine() {
    destroy();
}

ScriptEngine::ScriptEngine(const ScriptEngine& other) : control_(other.control_) {
    // Each object leaves the apartment once when released, so each enters it once.
    com_initialize();
    in_apartment_ = true;
}

void ScriptEngine::destroy() {
    control_.reset();
    if (in_apartment_) com_uninitialize();
    in_apartment_ = false;
}

bool ScriptEngine::execute_statement(const Text& code) {
    if (!present(control_)) return false;
    control_->ExecuteStatement(code);
    return last_automation_failure_text().empty();
}

Text ScriptEngine::eval(const Text& expression) {
    if (!present(control_)) return {};
    Variant v;
    if (control_->Eval(expression, v) != S_OK) return {};
    return variant_to_text(v);
}

void ScriptEngine::reset() {
    if (present(control_)) control_->Reset();
}

std::shared_ptr<ScriptControl> ScriptEngine::com_object() {
    set_last_automation_failure(AutomationFailure::none);
    return control_;
}

Text ScriptEngine::run(const Text& procedure, const std::optional<Text>& a1, const std::optional<Text>& a2,
                       const std::optional<Text>& a3, const std::optional<Text>& a4,
                       const std::optional<Text>& a5, const std::optional<Text>& a6) {
    if (!present(control_)) return {};
    std::vector<Text> args;
    for (const std::optional<Text>* a : {&a1, &a2, &a3, &a4, &a5, &a6}) {
        if (!a->has_value()) break;
        args.push_back(**a);
    }
    Variant v;
    if (control_->Run(procedure, args, v) != S_OK) return {};
    return variant_to_text(v);
}

Text ScriptEngine::language(std::optional<int> kind) {
    if (!present(control_)) return {};
    int k = kind.value_or(0);
    if (k == 0)
        control_->set_Language("JScript");
    else if (k == 1)
        control_->set_Language("vbs");
    return control_->Language();
}

int ScriptEngine::timeout(std::optional<int> ms) {
    if (!present(control_)) return 0;
    control_->set_Timeout(ms.value_or(kNoTimeout));
    return control_->Timeout();
}

int ScriptEngine::state(std::optional<int> value) {
    if (!present(control_)) return 0;
    if (value) control_->set_State(*value);
    return control_->State();
}

bool ScriptEngine::allow_ui(std::optional<bool> flag) {
    if (!present(control_)) return false;
    if (flag) control_->set_AllowUI(*flag);
    return control_->AllowUI();
}

std::int64_t ScriptEngine::site_hwnd(std::optional<std::int64_t> handle) {
    if (!present(control_)) return 0;
    if (handle) control_->set_SitehWnd(*handle);
    return control_->SitehWnd();
}

void ScriptEngine::add_code(const Text& code) {
    if (present(control_)) control_->AddCode(code);
}

void ScriptEngine::reserved() {}

Text ScriptEngine::last_error() {
    return last_automation_failure_text();
}
