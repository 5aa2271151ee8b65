// ECMAScript pattern syntax to PCRE2 syntax (UTF mode, no options but caseless), so that the
// dialect is the script language's: its line terminators for "." "^" "$", its white space for
// "\s", ASCII "\d" "\w" "\b", legacy octal and identity escapes, literal "{" and "]", "[]" and "[^]".
#pragma once
#include <string>
#include <string_view>

namespace vbscript {

struct Translation {
    bool ok = false;
    std::string pcre2;   // the pattern for pcre2_compile
    std::string message; // why the pattern is not valid
};

Translation translate_pattern(std::string_view es_utf8, bool multiline);

} // namespace vbscript
