// Hex and GBK helpers of the codec tests.
#pragma once
#include "platform/codepage.h"
#include "platform/text.h"

#include <cstdio>
#include <string>

namespace codec_test {

// "D6 D0" or "D6D0" -> bytes.
inline std::string unhex(const char* h) {
    std::string out;
    int hi = -1;
    for (const char* p = h; *p; ++p) {
        int v = *p >= '0' && *p <= '9'   ? *p - '0'
                : *p >= 'A' && *p <= 'F' ? *p - 'A' + 10
                : *p >= 'a' && *p <= 'f' ? *p - 'a' + 10
                                         : -1;
        if (v < 0) continue;
        if (hi < 0) {
            hi = v;
        } else {
            out += char(hi << 4 | v);
            hi = -1;
        }
    }
    return out;
}

inline ByteSet unhex_bytes(const char* h) {
    return to_bytes(unhex(h));
}

template <class Bytes> std::string hex(const Bytes& b) {
    std::string out;
    for (unsigned char c : b) {
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

inline Text G(const char* utf8) {
    return codepage::utf8_to_gbk(utf8);
}

} // namespace codec_test
