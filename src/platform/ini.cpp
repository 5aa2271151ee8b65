#include "platform/ini.h"
#include "platform/files.h"

#include <mutex>
#include <vector>

namespace ini {
namespace {

std::mutex g_mutex; // threads of one page may save while another reads

// GBK lead byte: the byte after it is the second half of one character, whatever its value (trail
// bytes 0x40-0x7E include letters and "[", "]").
bool lead_byte(char c) {
    auto b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (lead_byte(r[i]))
            ++i;
        else if (r[i] >= 'A' && r[i] <= 'Z')
            r[i] = char(r[i] - 'A' + 'a');
    }
    return r;
}

// The first "]" that is a character of its own.
std::size_t find_close(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (lead_byte(s[i]))
            ++i;
        else if (s[i] == ']')
            return i;
    }
    return std::string_view::npos;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string> lines_of(const Text& file) {
    std::vector<std::string> lines;
    auto data = files::read_file(file);
    if (!data) return lines;
    std::string s = to_text(*data);
    size_t start = 0;
    while (start < s.size()) {
        size_t nl = s.find('\n', start);
        if (nl == std::string::npos) nl = s.size();
        std::string line = s.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = nl + 1;
    }
    return lines;
}

bool section_header(std::string_view line, std::string& name) {
    auto t = trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    auto close = find_close(t);
    if (close == std::string_view::npos) return false;
    name = std::string(trim(t.substr(1, close - 1)));
    return true;
}

} // namespace

Text read(const Text& file, const Text& section, const Text& key, const Text& default_value) {
    std::lock_guard lock(g_mutex);
    auto want_section = lower(section), want_key = lower(key);
    bool in = false;
    for (auto& line : lines_of(file)) {
        std::string name;
        if (section_header(line, name)) {
            in = lower(name) == want_section;
            continue;
        }
        if (!in) continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (lower(trim(std::string_view(line).substr(0, eq))) != want_key) continue;
        auto v = trim(std::string_view(line).substr(eq + 1));
        // Windows strips one pair of enclosing quotes.
        if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
            v = v.substr(1, v.size() - 2);
        return Text(v);
    }
    return default_value;
}

bool write(const Text& file, const Text& section, const Text& key, const Text& value) {
    std::lock_guard lock(g_mutex);
    auto lines = lines_of(file);
    auto want_section = lower(section), want_key = lower(key);
    std::string entry = key + "=" + value;
    bool in = false, done = false;
    size_t section_end = std::string::npos;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name;
        if (section_header(lines[i], name)) {
            if (in) break;
            in = lower(name) == want_section;
            if (in) section_end = i + 1;
            continue;
        }
        if (!in) continue;
        if (!trim(lines[i]).empty()) section_end = i + 1;
        auto eq = lines[i].find('=');
        if (eq != std::string::npos && lower(trim(std::string_view(lines[i]).substr(0, eq))) == want_key) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done) {
        if (section_end == std::string::npos) {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        } else {
            lines.insert(lines.begin() + long(section_end), entry);
        }
    }
    std::string out;
    for (auto& l : lines) out += l + "\r\n";
    return files::write_file(file, out);
}

} // namespace ini
