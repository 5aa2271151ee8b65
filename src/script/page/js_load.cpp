/*
 * Loads the current editor's code into the shared script engine and evaluates calls against it. A
 * load runs the code, reads the control's error, tries a repair for two known undefined names and
 * then either lists the procedures or marks the faulty line. Picking a listed procedure fills the
 * call box and stores the name that the call-code generation uses; running evaluates what the call
 * box holds. All of it needs a valid editor page and an existing engine, and reports through the
 * status box.
 */
#include "script/page/js_load.h"

#include "codec/escapes.h"
#include "platform/codepage.h"
#include "script/js_evaluate.h"
#include "script/js_globals.h"
#include "script/page/sci.h"
#include "script/script_engine.h"
#include "ui/runtime.h"

#include <string>

using namespace script_control;

namespace {

ui::Unit editor_of_page(int page) {
    return ui::ctl("代码编辑框" + std::to_string(page + 1));
}

Text number_text(int n) {
    return std::to_string(n);
}

// The text of 0-based line `line` of an editor, its line break included.
Text editor_line_text(const ui::Unit& editor, int line) {
    auto length = editor.sci(sci::SCI_LINELENGTH, static_cast<std::uintptr_t>(line));
    if (length <= 0) return {};
    // The buffer is one byte longer than the line; the resize below cuts that byte off, so no zero
    // byte reaches the conversion.
    std::string utf8(static_cast<std::size_t>(length) + 1, '\0');
    editor.sci(sci::SCI_GETLINE, static_cast<std::uintptr_t>(line),
               reinterpret_cast<std::intptr_t>(utf8.data()));
    utf8.resize(static_cast<std::size_t>(length));
    return codepage::utf8_to_gbk(utf8);
}

// Reports a failed load: selects the offending line (before its line break) and logs the error.
void report_load_error(const ui::Unit& editor, const ScriptError& error) {
    int line = error.Line - 1;
    editor.sci(sci::SCI_GOTOLINE, static_cast<std::uintptr_t>(line));
    auto from = editor.sci(sci::SCI_POSITIONFROMLINE, static_cast<std::uintptr_t>(line));
    auto to = editor.sci(sci::SCI_GETLINEENDPOSITION, static_cast<std::uintptr_t>(line));
    editor.sci(sci::SCI_SETSEL, static_cast<std::uintptr_t>(from), to);
    Text source = editor_line_text(editor, line);
    js_log("代码错误："_gbk + number_text(error.Number));
    js_log("错误描述："_gbk + error.Description);
    js_log("错误位置："_gbk + number_text(error.Line) + "行"_gbk + number_text(error.Column) + "字符"_gbk);
    js_log("错误代码："_gbk + source);
}

// Fills both lists completely before the combo box is touched, because each entry needs the name
// and the count at the same index.
void list_procedures(const std::shared_ptr<ScriptControl>& control) {
    g_js_procedure_names.clear();
    g_js_procedure_arg_counts.clear();
    ScriptProcedures procedures = control->Procedures();
    int count = procedures.Count();
    // The control numbers its procedures from 1, so the loop includes count.
    for (int i = 1; i <= count; ++i) {
        ScriptProcedure item = procedures.Item(i);
        g_js_procedure_names.push_back(item.name);
        ui::process_pending_messages();
        g_js_procedure_arg_counts.push_back(item.NumArgs);
        ui::process_pending_messages();
    }
    // The program's own filling and choosing of entries runs no selection handler; only the
    // user's pick of an entry does (the current one included).
    ui::ctl("组合框1").clear();
    for (std::size_t i = 0; i < g_js_procedure_names.size(); ++i) {
        js_add_call_template(g_js_procedure_names[i], g_js_procedure_arg_counts[i]);
        ui::process_pending_messages();
    }
    // Showing the first entry does not set g_js_function_name; that happens in
    // on_js_function_selected.
    ui::ctl("组合框1").set_current(0);
    js_log("代码加载成功！"_gbk);
}

} // namespace

void js_log(const Text& message) {
    ui::ctl("编辑框_状态").add_text("->>："_gbk + message + "\r\n");
}

// The result is 0-based while the editors' names count from 1; callers stop on -1.
int js_current_editor_page() {
    int page = ui::ctl("高级选择夹1").current();
    return page >= 0 && page <= 5 ? page : -1;
}

// Resetting first keeps definitions of an earlier load out of this one. js_load_code called by
// itself loads into the engine as it stands.
void on_js_load_clicked() {
    if (g_script_engine) g_script_engine->reset();
    js_load_code();
}

void js_load_code() {
    com_initialize();
    int page = js_current_editor_page();
    if (page < 0 || !g_script_engine) return;
    ui::Unit editor = editor_of_page(page);
    g_script_engine->execute_statement(editor.text());
    std::shared_ptr<ScriptControl> control = g_script_engine->com_object();
    if (!control) return;
    const ScriptError error = control->Error();

    if (error.Description == "'navigator' 未定义"_gbk) {
        Text repaired = js_repair_navigator(editor.text());
        // An empty repair means the definition is already there; reloading only for a non-empty
        // one keeps the recursion from going on without end.
        if (!repaired.empty()) {
            editor.set_text(repaired);
            on_js_load_clicked();
        }
    }
    if (error.Description == "'window' 未定义"_gbk)
        ui::ctl("编辑框_状态").add_text("'window' 未定义\r\n"_gbk);
    if (error.Description == "'ASN1' 未定义"_gbk) {
        Text code = editor.text();
        Text repaired = code;
        // The repair turns "window.ASN1 = x" into "ASN1=window.ASN1 = x". That text now holds
        // "=window.ASN1 =", so js_asn1_repair_wanted refuses it on the next load and the code is
        // not repaired twice.
        if (js_asn1_repair_wanted(code))
            repaired = text_replace_pairs(code, 0, 0, false, "window.ASN1 =", "ASN1=window.ASN1 =");
        // Reloading unchanged code would fail the same way again, without end.
        if (repaired != code) {
            editor.set_text(repaired);
            on_js_load_clicked();
        }
    }

    // Success is judged by the empty description, not by the error number.
    if (error.Description.empty())
        list_procedures(control);
    else
        report_load_error(editor, error);
}

void js_add_call_template(const Text& name, int argument_count) {
    ui::ctl("组合框1").add_item(js_call_template(name, argument_count));
}

void on_js_function_selected() {
    Text entry = ui::ctl("组合框1").text();
    ui::ctl("编辑框_函数编辑").set_text(text_replace_pairs(entry, 0, 0, true, "function", ""));
    // Strips the entry down to the bare name: getpwd("","") becomes getpwd, and the search below
    // looks for "function getpwd".
    Text name = text_replace_pairs(entry, 0, 0, false, ",", "", "\"", "", "(", "", ")", "");
    // The function jump always looks in the first editor.
    ui::Unit editor = ui::ctl("代码编辑框1");
    std::string wanted = codepage::gbk_to_utf8("function " + name);
    sci::TextToFind find{{0, static_cast<long>(editor.sci(sci::SCI_GETLENGTH))}, wanted.c_str(), {0, 0}};
    auto found = editor.sci(sci::SCI_FINDTEXT, sci::SCFIND_MATCHCASE, reinterpret_cast<std::intptr_t>(&find));
    // The search needs the declaration in exactly this form; a function assigned to a variable is
    // not found, and the caret then goes to the start of the text.
    if (found >= 0)
        editor.sci(sci::SCI_SETSEL, static_cast<std::uintptr_t>(find.chrgText.cpMin), find.chrgText.cpMax);
    else
        editor.sci(sci::SCI_SETSEL, 0, 0);
    // Stored whether or not the editor holds the function, since js_generate_call_code needs the
    // name either way.
    g_js_function_name = name;
}

void on_js_run_system_clicked() {
    Text expression = ui::ctl("编辑框_函数编辑").text();
    if (!expression.empty()) js_evaluate_call(expression);
}

// Evaluates in up to three passes: the normalised call to detect a failure, the expression as
// typed for its type, and the engine's own eval for the text to show. Each pass runs the script
// again, so a call with side effects repeats them.
void js_evaluate_call(const Text& expression) {
    int page = js_current_editor_page();
    if (page < 0 || !g_script_engine) return;
    std::shared_ptr<ScriptControl> control = g_script_engine->com_object();
    if (!control) return;
    Variant value;
    control->Eval(js_call_text(expression), value);
    Text failure = last_automation_failure_text();
    Text result = variant_to_text(value);
    const ScriptError error = control->Error();

    // Both conditions are needed: an empty result alone is valid, and a call that produced text is
    // treated as successful whatever the error number.
    if (result.empty() && error.Number != 0) {
        js_log(failure);
        js_log("发生错误：错误号="_gbk + number_text(error.Number));
        ui::Unit editor = editor_of_page(page);
        int line = error.Line - 1;
        editor.sci(sci::SCI_GOTOLINE, static_cast<std::uintptr_t>(line));
        // SCI_GOTOLINE has just put the caret at the line's start, so the current position is
        // where the selection begins. The length includes the line break, which is therefore
        // selected too, unlike in report_load_error.
        auto p = editor.sci(sci::SCI_GETCURRENTPOS);
        auto length = editor.sci(sci::SCI_LINELENGTH, static_cast<std::uintptr_t>(line));
        editor.sci(sci::SCI_SETSEL, static_cast<std::uintptr_t>(p), p + length);
        js_log("错误位置："_gbk + number_text(error.Line) + "行"_gbk + number_text(error.Column) +
               "字符处"_gbk);
        js_log("错误描述：："_gbk + error.Description);
        return;
    }
    Variant typed;
    control->Eval(expression, typed);
    int code = js_variant_type_code(typed.vt);
    Text text = g_script_engine->eval(expression);
    for (const Text& line : js_result_messages(code, text, page))
        js_log(line);
}
