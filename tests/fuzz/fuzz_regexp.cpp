// The pattern dialect and the RegExp object: any pattern, flags, replacement and subject. Every
// match and group lies inside the subject, a search in parts finds what the one loop finds, and
// no translation compiles to more than its estimate says.
// links: toolbox_platform_regexp PkgConfig::PCRE2
#include "../platform/regexp/regexp_checks.h"
#include "fuzz_util.h"
#include "platform/regexp/translate.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_regexp: %s\n", what);
    std::abort();
}

// The 32-bit library's compiled size of a translation is within its estimate.
void check_estimate(const vbscript::Translation& t, bool caseless) {
    check(regexp_checks::compiled_size(t.pcre2, caseless) <= 4 * t.code_units,
          "compiled size past the estimate");
}

void check_offsets(const vbscript::MatchCollection& m) {
    const std::size_t size = m.subject().size();
    const std::size_t units = m.subject().offsets_at(size).utf16;
    const std::size_t source = m.subject().source().size();
    for (int i = 0; i < m.Count(); ++i) {
        auto item = m.Item(i);
        check(item.FirstIndex() + item.Length() <= units, "match past the subject's UTF-16 units");
        for (int g = 0; g <= m.groups(); ++g) {
            std::size_t b = m.begin(i, g), e = m.end(i, g);
            if (b == vbscript::MatchCollection::npos) {
                check(g > 0 && e == b, "the whole match unset, or half a group");
                continue;
            }
            check(b <= e && e <= size, "group outside the subject");
            check(m.begin_at(i, g).source <= m.end_at(i, g).source && m.end_at(i, g).source <= source,
                  "group outside the source text");
        }
        auto subs = item.SubMatches();
        for (int j = 0; j < subs.Count(); ++j)
            subs.Item(j);
        item.Value();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    std::uint8_t mode = in.byte();
    std::string pattern = in.part();
    std::string replacement = in.part();
    std::string subject(in.rest);
    const bool caseless = mode & 1, multiline = mode & 2, global = mode & 4, gbk = mode & 8;

    vbscript::Translation t = vbscript::translate_pattern(pattern, multiline, caseless);
    if (t.ok) {
        check(t.code_units <= vbscript::kMaxCompiledSize / 4, "a translation past the bound");
        check_estimate(t, caseless);
    }

    vbscript::RegExp re;
    re.Pattern = pattern;
    re.IgnoreCase = caseless;
    re.Multiline = multiline;
    re.Global = global;
    re.parallel_from = std::size_t(-1);
    auto s = gbk ? vbscript::Subject::from_gbk(subject) : vbscript::Subject::from_utf8(subject);
    auto one = re.Execute(s);
    if (one) check_offsets(*one);
    if (one && global && gbk) {
        // The same search in parts on the worker threads.
        vbscript::RegExp parts;
        parts.Pattern = pattern;
        parts.IgnoreCase = caseless;
        parts.Multiline = multiline;
        parts.Global = true;
        parts.parallel_from = 0;
        parts.parallel_parts = 2 + (mode >> 4) % 6;
        auto got = parts.Execute(s);
        if (got) {
            check_offsets(*got);
            check(regexp_checks::all_offsets(*got) == regexp_checks::all_offsets(*one),
                  "search in parts differs from the one loop");
        } else {
            check(parts.error() == vbscript::RegExpError::MatchLimit, "search in parts failed");
        }
    }
    re.Replace(subject, replacement);
    re.Test(subject);
    return 0;
}
