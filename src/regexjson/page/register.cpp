/*
 * Registers the regex page, its pattern tree with the code generator, and the JSON page.
 */
#include "regexjson/page/register.h"
#include "regexjson/page/json_page.h"
#include "regexjson/page/regex_page.h"
#include "regexjson/page/regex_tree_page.h"

void register_regexjson_page() {
    register_regex_page();
    register_regex_extra();
    register_json_page();
}
