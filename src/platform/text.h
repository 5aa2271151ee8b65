// The system's own string types: Text is GBK bytes, ByteSet a counted byte array.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using Text = std::string;
using ByteSet = std::vector<std::uint8_t>;

inline ByteSet to_bytes(std::string_view s) { return ByteSet(s.begin(), s.end()); }
inline Text to_text(const ByteSet& b) { return Text(b.begin(), b.end()); }
// A byte set taken as text ends at its first zero byte, as the runtime reads it.
inline Text bytes_as_text(const ByteSet& b) {
    auto it = b.begin();
    while (it != b.end() && *it != 0) ++it;
    return Text(b.begin(), it);
}
