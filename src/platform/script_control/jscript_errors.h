// How JScript numbers and words the errors that SpiderMonkey reports (internal).
#pragma once
#include <string>
#include <string_view>

namespace script_control {

struct JScriptErrorText {
    int number = 0;
    std::string description; // UTF-8
};

// error_number: the engine's JSErrNum (0 for a value thrown by the script itself);
// kind: the error's constructor name ("SyntaxError", ...); message: the engine's own UTF-8 text.
JScriptErrorText jscript_error(unsigned error_number, std::string_view kind, std::string_view message);

} // namespace script_control
