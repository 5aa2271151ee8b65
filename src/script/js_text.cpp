/*
 * Searches GBK text for markers without ever matching from the second half of a double-byte
 * character. Both searches list the offsets where characters begin, try the marker only there and
 * compare byte by byte, folding ASCII case on request.
 */
#include "script/js_text.h"

#include <vector>

namespace {

bool is_lead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

unsigned char fold(unsigned char c, bool ignore_case) {
    return ignore_case && c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool matches_at(const Text& text, std::size_t at, const Text& marker, bool ignore_case) {
    if (at + marker.size() > text.size()) return false;
    for (std::size_t i = 0; i < marker.size(); ++i)
        if (fold(static_cast<unsigned char>(text[at + i]), ignore_case) !=
            fold(static_cast<unsigned char>(marker[i]), ignore_case))
            return false;
    return true;
}

// 0-based offsets where characters begin.
std::vector<std::size_t> char_starts(const Text& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        // A lead byte that ends the text counts as one character, so the walk stays in range.
        i += is_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return starts;
}

} // namespace

Text js_text_before(const Text& text, const Text& marker, int start, bool ignore_case) {
    if (marker.empty()) return {};
    // Turns the 1-based start into an offset: 3 becomes 2.
    std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start - 1);
    for (std::size_t at : char_starts(text))
        if (at >= from && matches_at(text, at, marker, ignore_case)) return text.substr(0, at);
    return {};
}

Text js_text_after_last(const Text& text, const Text& marker, std::optional<int> start, bool ignore_case) {
    int last = start.value_or(static_cast<int>(text.size()));
    if (marker.empty() || last < 1) return {};
    std::vector<std::size_t> starts = char_starts(text);
    // Walks backwards from the end. In "a,b,c" with marker "," and start 3, the comma at position
    // 4 is too late, so the one at position 2 wins and "b,c" is returned.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it)
        if (*it + 1 <= static_cast<std::size_t>(last) && matches_at(text, *it, marker, ignore_case))
            return text.substr(*it + marker.size());
    return {};
}

Text js_trim_blanks(const Text& text) {
    std::size_t b = text.find_first_not_of(' ');
    if (b == Text::npos) return {};
    std::size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}
