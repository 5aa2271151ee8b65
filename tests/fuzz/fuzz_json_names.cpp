// A member of any GBK name is found again by its path, bare ("a.b") and quoted ("['a b']").
// links: toolbox_regexjson
#include "fuzz_util.h"
#include "regexjson/json_document.h"

#include <cstdlib>

namespace {
// Whole GBK characters, none of them a quote, backslash, control byte, ".", "[" or blank.
bool plain_name(const Text& s) {
    if (s.empty()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = s[i];
        if (fuzz_gbk_lead(c)) {
            if (!fuzz_gbk_pair(s, i)) return false;
            continue;
        }
        if (c < 0x21 || c >= 0x7F || c == '"' || c == '\'' || c == '\\' || c == '.' || c == '[' || c == ']')
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    Text outer = in.part();
    Text inner(in.rest);
    if (!plain_name(outer) || !plain_name(inner)) return 0;
    JsonDocument d;
    if (!d.parse_text("{\"" + outer + "\":{\"" + inner + "\":[7]}}")) std::abort();
    if (d.get_text(outer + "." + inner + "[1]") != "7") std::abort();
    if (d.get_text("['" + outer + "'][\"" + inner + "\"][1]") != "7") std::abort();
    return 0;
}
