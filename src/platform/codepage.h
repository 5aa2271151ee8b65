// Code-page services: MultiByteToWideChar / WideCharToMultiByte / LCMapStringA stand-ins.
#pragma once
#include "platform/text.h"
#include <string>

namespace codepage {

constexpr unsigned CP_ACP = 0;      // the ANSI code page: GBK here, as on a Chinese Windows
constexpr unsigned CP_GBK = 936;
constexpr unsigned CP_BIG5 = 950;
constexpr unsigned CP_UTF8 = 65001;

// Bytes in code page `cp` to UTF-16. Undecodable bytes become U+003F or U+FFFD as Windows does.
std::u16string MultiByteToWideChar(unsigned cp, std::string_view bytes);
// UTF-16 to bytes in code page `cp`; unmappable characters become '?'.
std::string WideCharToMultiByte(unsigned cp, std::u16string_view wide);

// Conveniences for the UI boundary.
std::string gbk_to_utf8(std::string_view gbk);
Text utf8_to_gbk(std::string_view utf8);

} // namespace codepage

// A GBK text from a UTF-8 literal in our sources: "解析失败"_gbk.
inline Text operator""_gbk(const char* s, std::size_t n) { return codepage::utf8_to_gbk(std::string_view(s, n)); }
