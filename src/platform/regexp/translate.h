// ECMAScript pattern syntax to PCRE2 syntax (UTF mode, no options but caseless), so that the
// dialect is the script language's: its line terminators for "." "^" "$", its white space for
// "\s", ASCII "\d" "\w" "\b", legacy octal and identity escapes, literal "{" and "]", "[]" and "[^]".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vbscript {

// The most memory a pattern's compiled form may take, as the 32-bit library lays it out (4-byte
// code units, which is the larger layout; the JIT needs about as much again while it compiles).
// A translation estimates its compiled form from above; past this the pattern is refused.
constexpr std::size_t kMaxCompiledSize = std::size_t(128) << 20;

struct Translation {
    bool ok = false;
    std::string pcre2;            // the pattern for pcre2_compile
    std::string message;          // why the pattern is not valid
    std::uint64_t code_units = 0; // at least the code units it compiles to in the 32-bit library
    // It holds a group at {0}, which PCRE2 (10.42) takes as if it were there when it works out
    // how a match may start ("(?:x|(?=a)){0}\b" would find nothing in "ba"): compile it with
    // PCRE2_NO_START_OPTIMIZE.
    bool no_start_optimize = false;
};

// `caseless` only tells the estimate of the compiled form that the pattern compiles without case.
Translation translate_pattern(std::string_view es_utf8, bool multiline, bool caseless = false);

// Why a pattern past kMaxCompiledSize is refused.
std::string too_large_message();

} // namespace vbscript
