/*
 * Defines the page's shared state; names and argument counts pair by index.
 */
#include "script/js_globals.h"

std::vector<Text> g_js_procedure_names;
std::vector<int> g_js_procedure_arg_counts;
Text g_js_function_name;
