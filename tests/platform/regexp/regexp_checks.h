// Checks on the regexp module shared by its tests and its fuzz target.
#pragma once
#define PCRE2_CODE_UNIT_WIDTH 32
#include "platform/regexp/regexp.h"
#include "platform/regexp/utf8.h"

#include <pcre2.h>

#include <cstddef>
#include <string>
#include <vector>

namespace regexp_checks {

// The bytes the 32-bit library compiles a translation to; 0 when it does not compile.
inline std::size_t compiled_size(const std::string& pcre2_pattern, bool caseless) {
    std::u32string p;
    if (!vbscript::decode_utf8(pcre2_pattern, p)) return 0;
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_parens_nest_limit(context, vbscript::RegExp::kMaxNesting);
    int error = 0;
    PCRE2_SIZE at = 0;
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | (caseless ? PCRE2_CASELESS : 0);
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), options, &error, &at, context);
    pcre2_compile_context_free(context);
    if (!code) return 0;
    std::size_t bytes = 0;
    pcre2_pattern_info(code, PCRE2_INFO_SIZE, &bytes);
    pcre2_code_free(code);
    return bytes;
}

// Every group's offsets of every match, for comparing two runs.
inline std::vector<std::size_t> all_offsets(const vbscript::MatchCollection& m) {
    std::vector<std::size_t> out;
    for (int i = 0; i < m.Count(); ++i)
        for (int g = 0; g <= m.groups(); ++g) {
            out.push_back(m.begin(i, g));
            out.push_back(m.end(i, g));
        }
    return out;
}

} // namespace regexp_checks
