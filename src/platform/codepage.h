// Code-page services: MultiByteToWideChar / WideCharToMultiByte / LCMapStringA stand-ins.
#pragma once
#include "platform/text.h"
#include <string>

namespace codepage {

constexpr unsigned CP_ACP = 0; // the ANSI code page: GBK here, as on a Chinese Windows
constexpr unsigned CP_GBK = 936;
constexpr unsigned CP_BIG5 = 950;
constexpr unsigned CP_UTF8 = 65001;

constexpr unsigned WC_COMPOSITECHECK = 0x200; // base + combining mark -> precomposed character
constexpr unsigned LOCALE_ZH_CN = 0x804;
constexpr unsigned LCMAP_SIMPLIFIED_CHINESE = 0x02000000;
constexpr unsigned LCMAP_TRADITIONAL_CHINESE = 0x04000000;

// Bytes in code page `cp` to UTF-16. Undecodable bytes become U+FFFD.
std::u16string MultiByteToWideChar(unsigned cp, std::string_view bytes);
// UTF-16 to bytes in code page `cp`; unmappable characters become '?'.
std::string WideCharToMultiByte(unsigned cp, std::u16string_view wide);

// The Windows calling forms. A source length of -1 converts through the first zero (which is
// converted too); a destination length of 0 returns the count needed. A result that does not fit
// fills the destination as far as it goes and returns 0; so does an unknown code page.
int MultiByteToWideChar(unsigned cp, unsigned flags, const char* src, int src_len, char16_t* dst,
                        int dst_len);
// `default_char` (one byte, or a double-byte character) replaces unmappable characters instead of
// '?'; "" gives a zero byte. It is ignored for UTF-8. `used_default` tells whether one was written.
int WideCharToMultiByte(unsigned cp, unsigned flags, const char16_t* src, int src_len, char* dst, int dst_len,
                        const char* default_char = nullptr, bool* used_default = nullptr);
// Simplified <-> traditional Chinese of GBK text, character for character (the byte length stays
// the same). Locale 0x804 (or 0) with LCMAP_SIMPLIFIED_CHINESE or LCMAP_TRADITIONAL_CHINESE.
int LCMapStringA(unsigned locale, unsigned flags, const char* src, int src_len, char* dst, int dst_len);

// Conveniences for the UI boundary.
std::string gbk_to_utf8(std::string_view gbk);
Text utf8_to_gbk(std::string_view utf8);
// UTF-16 to GBK as WideCharToMultiByte gives it, each "\n" not after a "\r" written as "\r\n"
// (a paste into a multi-line edit box); one pass to size the result and one to write it.
Text wide_to_gbk_crlf(std::u16string_view wide);

} // namespace codepage

// A GBK text from a UTF-8 literal in our sources: "解析失败"_gbk.
inline Text operator""_gbk(const char* s, std::size_t n) {
    return codepage::utf8_to_gbk(std::string_view(s, n));
}
