// Helpers of the fuzz targets: cutting one input into parts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>

struct FuzzInput {
    std::string_view rest;
    // One byte of choice; 0 when the input is used up.
    std::uint8_t byte() {
        if (rest.empty()) return 0;
        std::uint8_t b = std::uint8_t(rest[0]);
        rest.remove_prefix(1);
        return b;
    }
    // The bytes up to the next "\x01" separator (or the end).
    std::string part() {
        std::size_t cut = rest.find('\x01');
        std::string out(rest.substr(0, cut));
        rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
        return out;
    }
};

inline FuzzInput fuzz_input(const std::uint8_t* data, std::size_t size) {
    return {std::string_view(reinterpret_cast<const char*>(data), size)};
}

// GBK: a lead byte (0x81-0xFE) and a trail byte (0x40-0xFE but 0x7F).
inline bool fuzz_gbk_lead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
// At a lead byte at i: whether a trail byte follows it; i then points at the trail byte.
inline bool fuzz_gbk_pair(std::string_view s, std::size_t& i) {
    if (i + 1 >= s.size()) return false;
    unsigned char t = s[++i];
    return t >= 0x40 && t != 0x7F && t != 0xFF;
}

// A scratch file of this process for the readers that take a path.
inline std::string fuzz_scratch_path(const char* name) {
    return "/tmp/fuzz_" + std::to_string(getpid()) + "_" + name;
}
