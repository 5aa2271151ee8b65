/*
 * Runs the embedded formatter in a new script engine on each call, so nothing one run defines can
 * affect the next.
 */
#include "script/js_format.h"

#include "platform/embedded.h"
#include "script/script_engine.h"

std::string_view js_formatter_script() {
    return TOOLBOX_EMBEDDED(js_formatter_script);
}

Text js_format_code(const Text& code, bool compress, bool* failed) {
    ScriptEngine engine;
    engine.execute_statement(Text(js_formatter_script()));
    Text result = compress ? engine.run("ysjs", code) : engine.run("js_beautify", code);
    if (failed) *failed = !engine.last_error().empty();
    return result;
}
