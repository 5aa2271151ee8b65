// State of the JavaScript page shared with the call-code generation.
#pragma once
#include "platform/text.h"

#include <vector>

// The procedures of the last successful load, in the order the script control lists them.
extern std::vector<Text> g_js_procedure_names;
extern std::vector<int> g_js_procedure_arg_counts;
// The function last chosen in the function list.
extern Text g_js_function_name;
