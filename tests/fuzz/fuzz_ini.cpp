// The ini reader on any file bytes; then a written key must read back as written.
// links: toolbox_platform
#include "fuzz_util.h"
#include "platform/files.h"
#include "platform/ini.h"

#include <cstdlib>

namespace {
// Names and values that an ini line can hold as they are: one line, no blanks at the ends, no
// quotes around, and for names no "=", "[" or "]" (GBK trail bytes of those are fine).
bool plain(const Text& s, bool name) {
    if (s.empty()) return !name;
    if (s.front() == ' ' || s.front() == '\t' || s.back() == ' ' || s.back() == '\t') return false;
    if (s.front() == '"' || s.front() == '\'' || s.back() == '"' || s.back() == '\'') return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = s[i];
        if (fuzz_gbk_lead(c)) {
            if (!fuzz_gbk_pair(s, i)) return false;
            continue;
        }
        if (c < 0x20 || c >= 0x7F) return false;
        if (name && (c == '=' || c == '[' || c == ']' || c == ';')) return false;
    }
    return true;
}
// ASCII case folding of the single-byte characters only: the names Windows takes as the same.
Text folded(const Text& s) {
    Text r = s;
    for (std::size_t i = 0; i < r.size(); ++i) {
        unsigned char c = r[i];
        if (fuzz_gbk_lead(c) && i + 1 < r.size())
            ++i;
        else if (c >= 'A' && c <= 'Z')
            r[i] = char(c - 'A' + 'a');
    }
    return r;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in = fuzz_input(data, size);
    std::uint8_t mode = in.byte();
    Text section = in.part();
    Text key = in.part();
    Text value = in.part();
    Text other = in.part();
    static const std::string path = fuzz_scratch_path("ini.ini");
    files::write_file(path, in.rest);
    ini::read(path, section, key, "d");
    if (mode & 1) files::write_file(path, "");
    if (ini::write(path, section, key, value) && plain(section, true) && plain(key, true) &&
        plain(value, false) && (mode & 1) && ini::read(path, section, key, "\x01") != value)
        std::abort(); // a key written into an empty file does not read back
    if ((mode & 1) && plain(section, true) && plain(key, true) && plain(other, true) && plain(value, false) &&
        folded(key) != folded(other) && ini::write(path, section, other, "\x02") &&
        ini::read(path, section, key, "\x01") != value)
        std::abort(); // another key's write replaced this one
    return 0;
}
