// Beautifying and compressing JavaScript with the embedded formatter script.
#pragma once
#include "platform/text.h"

#include <string_view>

// The formatter script: ysjs (JSMin at level 2), the JSMin port and js_beautify.
std::string_view js_formatter_script();
// Beautified code (four blanks, braces kept on their line), or with compress JSMin's level 2;
// an empty text when the script fails, which `failed` then tells apart from an empty result.
Text js_format_code(const Text& code, bool compress, bool* failed = nullptr);
