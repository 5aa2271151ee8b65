// Easy Language source of a routine that runs the chosen JavaScript function through a script
// control and returns its result as text.
#pragma once
#include "platform/text.h"

// The routine for `function_name` with one text parameter per argument of `expression` (its
// commas counted, zero without a double quote); "生成代码失败！" past five arguments.
Text js_call_code_for(const Text& expression, const Text& function_name);
// The routine for the call in 编辑框_函数编辑 and the function last chosen in the list.
Text js_generate_call_code();
void on_js_generate_code_clicked();
