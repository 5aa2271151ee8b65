// The JavaScript page: loading the current editor's code and evaluating calls.
#pragma once
#include "platform/text.h"

// "->>：" + message + CR LF at the end of the status box.
void js_log(const Text& message);
// The index (0 to 5) of the current page of the editor tabs, -1 for any other value.
int js_current_editor_page();

void on_js_load_clicked();
void js_load_code();
void js_add_call_template(const Text& name, int argument_count);
void on_js_function_selected();
void on_js_run_system_clicked();
void js_evaluate_call(const Text& expression);
