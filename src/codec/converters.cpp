#include "codec/converters.h"

#include "platform/codepage.h"
#include "platform/http/adodb_stream.h"
#include "platform/heap.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace codepage;

namespace {

struct HeapFreer {
    void operator()(char* p) const { HeapFree(GetProcessHeap(), 0, p); }
};
using HeapText = std::unique_ptr<char, HeapFreer>;

const char16_t* units(const ByteSet& b) {
    return reinterpret_cast<const char16_t*>(b.data());
}
char16_t* units(ByteSet& b) {
    return reinterpret_cast<char16_t*>(b.data());
}
int unit_count(const ByteSet& b) {
    return int(b.size() / 2);
}

// Units up to and including the first zero unit, or all of them when there is none (a byte set
// built without its terminator must not be read past its end).
int units_through_zero(const ByteSet& b) {
    int n = unit_count(b);
    const char16_t* u = units(b);
    for (int i = 0; i < n; ++i)
        if (u[i] == 0) return i + 1;
    return n;
}

Text text_of(const char* buf, std::size_t n) {
    return Text(buf, std::find(buf, buf + n, '\0'));
}

// A buffer cut to its first zero byte (or to `n` bytes), in place.
Text cut_at_zero(Text&& buf, std::size_t n) {
    buf.resize(std::size_t(std::find(buf.data(), buf.data() + std::min(n, buf.size()), '\0') - buf.data()));
    return std::move(buf);
}

bool same_as_ansi(unsigned cp) {
    return cp == CP_ACP || cp == CP_GBK;
}

} // namespace

ByteSet enc_text_to_utf16(const Text& text, unsigned cp) {
    // The count is taken in the ANSI code page; the conversion in cp. Where cp needs more units than
    // that count, the buffer grows to what cp needs, so no character is lost.
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (!same_as_ansi(cp)) n = std::max(n, MultiByteToWideChar(cp, 0, text.c_str(), -1, nullptr, 0));
    ByteSet out = mem_alloc_byte_set(std::size_t(n) * 2);
    MultiByteToWideChar(cp, 0, text.c_str(), -1, units(out), n);
    return out;
}

Text enc_utf16_to_text(const ByteSet& utf16, unsigned cp) {
    // The buffer is twice the count in the ANSI code page, or what cp needs where that is more (a
    // character beyond the BMP takes one '?' in GBK but four bytes in UTF-8); so it is always large
    // enough, and its size is what cp needs.
    int len = units_through_zero(utf16);
    if (len == 0) return {};
    int size = WideCharToMultiByte(cp, 0, units(utf16), len, nullptr, 0);
    Text buf(std::size_t(size), ' ');
    int written = WideCharToMultiByte(cp, 0, units(utf16), len, buf.data(), size);
    return cut_at_zero(std::move(buf), std::size_t(written));
}

// These two give the text of enc_utf16_to_text(enc_text_to_utf16(text, from), to): the zero units
// past the converted text never reach the result, so the conversion goes straight through.
Text enc_gbk_to_utf8(const Text& text) {
    return gbk_to_utf8(text.c_str());
}

Text enc_utf8_to_gbk(const Text& utf8) {
    return utf8_to_gbk(utf8.c_str());
}

ByteSet enc_utf8_text_to_utf16(const Text& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    ByteSet out = mem_alloc_byte_set(std::size_t(n) * 2);
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, units(out), n);
    return out;
}

ByteSet enc_text_to_utf8_bytes(const Text& text, unsigned cp) {
    int len = text_c_length(text.c_str());
    if (len == 0) return {};
    int n = MultiByteToWideChar(cp, 0, text.c_str(), len + 1, nullptr, 0);
    ByteSet wide = mem_alloc_byte_set(std::size_t(n) * 2);
    int got = MultiByteToWideChar(cp, 0, text.c_str(), len + 1, units(wide), n);
    if (got < 1) return {};
    int m = WideCharToMultiByte(CP_UTF8, 0, units(wide), got, nullptr, 0);
    if (m < 2) return {};
    ByteSet out = mem_alloc_byte_set(std::size_t(m));
    WideCharToMultiByte(CP_UTF8, 0, units(wide), got, reinterpret_cast<char*>(out.data()), m);
    return out;
}

ByteSet enc_utf16_to_utf8_bytes(const ByteSet& utf16) {
    int n = unit_count(utf16);
    int m = WideCharToMultiByte(CP_UTF8, 0, units(utf16), n, nullptr, 0);
    ByteSet out = mem_alloc_byte_set(std::size_t(m));
    WideCharToMultiByte(CP_UTF8, 0, units(utf16), n, reinterpret_cast<char*>(out.data()), m);
    return out;
}

Text enc_utf8_bytes_to_ansi(const ByteSet& utf8) {
    // Counting units, converting, counting GBK bytes, converting and cutting at the first zero gives
    // the conversion of the bytes before the first zero byte (a zero byte always starts a character).
    if (utf8.empty()) return {};
    auto* src = reinterpret_cast<const char*>(utf8.data());
    return utf8_to_gbk(std::string_view(src, std::size_t(std::find(src, src + utf8.size(), '\0') - src)));
}

Text enc_unicode_bytes_to_ansi(const ByteSet& utf16) {
    // The buffer has room for any result, so the count that sizes it on Windows is left out.
    int n = unit_count(utf16);
    if (n == 0) return {};
    thread_local Text buf;
    if (buf.size() < 2 * std::size_t(n) + 4) buf.resize(2 * std::size_t(n) + 4);
    int m = WideCharToMultiByte(CP_GBK, WC_COMPOSITECHECK, units(utf16), n, buf.data(), int(buf.size()));
    Text out = text_of(buf.data(), std::size_t(m));
    if (buf.size() > (std::size_t(1) << 24)) Text().swap(buf);
    return out;
}

ByteSet enc_ansi_to_unicode_bytes(const Text& text, bool drop_terminator) {
    if (text_c_length(text.c_str()) == 0) return {};
    int n = MultiByteToWideChar(CP_GBK, 0, text.c_str(), -1, nullptr, 0);
    ByteSet out = mem_alloc_byte_set(std::size_t(n) * 2);
    MultiByteToWideChar(CP_GBK, 0, text.c_str(), -1, units(out), n);
    if (drop_terminator && out.size() >= 2) out.resize(out.size() - 2);
    return out;
}

Text enc_unicode_bytes_to_text_adodb(const ByteSet& utf16) {
    auto stream = adodb::create_object("Adodb.Stream");
    if (!stream) return {};
    stream->Type = adodb::adTypeBinary;
    stream->Mode = adodb::adModeReadWrite;
    stream->Open();
    stream->Write(utf16);
    stream->Position = 0;
    stream->Type = adodb::adTypeText;
    stream->Charset = "unicode";
    Text text = stream->ReadText();
    stream->Close();
    return cut_at_zero(std::move(text), text.size());
}

namespace {

// Big5 <-> GBK: a character with no form in the target becomes a zero byte, which ends the text.
Text convert_dbcs(const Text& text, unsigned from, unsigned to) {
    int n = MultiByteToWideChar(from, 0, text.c_str(), -1, nullptr, 0);
    ByteSet wide = mem_alloc_byte_set(std::size_t(n) * 2);
    MultiByteToWideChar(from, 0, text.c_str(), -1, units(wide), n);
    int u = unit_count(wide);
    int m = WideCharToMultiByte(to, 0, units(wide), u, nullptr, 0, "");
    if (m <= 0) return {};
    HeapText buf(mem_alloc_blank_filled(std::size_t(m)));
    if (!buf) return {};
    WideCharToMultiByte(to, 0, units(wide), u, buf.get(), m, "");
    return text_of(buf.get(), std::size_t(m));
}

Text lcmap(const Text& text, unsigned flag) {
    int len = text_c_length(text.c_str());
    Text buf(std::size_t(len), ' ');
    if (len > 0) LCMapStringA(LOCALE_ZH_CN, flag, text.c_str(), len, buf.data(), len);
    return cut_at_zero(std::move(buf), buf.size());
}

} // namespace

Text enc_big5_to_gbk(const Text& text) {
    return convert_dbcs(text, CP_BIG5, CP_GBK);
}
Text enc_gbk_to_big5(const Text& text) {
    return convert_dbcs(text, CP_GBK, CP_BIG5);
}
Text enc_simplified_to_traditional(const Text& text) {
    return lcmap(text, LCMAP_TRADITIONAL_CHINESE);
}
Text enc_traditional_to_simplified(const Text& text) {
    return lcmap(text, LCMAP_SIMPLIFIED_CHINESE);
}
Text enc_simplified_to_big5(const Text& text) {
    return enc_gbk_to_big5(enc_simplified_to_traditional(text));
}
Text enc_big5_to_simplified(const Text& text) {
    return enc_traditional_to_simplified(enc_big5_to_gbk(text));
}

ByteSet mem_alloc_byte_set(std::size_t n) {
    return ByteSet(n, 0);
}

char* mem_alloc_blank_filled(std::size_t n) {
    auto* p = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n + 8));
    if (p) std::memset(p, ' ', n);
    return p;
}

char* mem_alloc_blanks(std::size_t n) {
    auto* p = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n + 4));
    if (p) std::memset(p, ' ', n);
    return p;
}

int text_c_length(const char* text) {
    return text ? int(std::strlen(text)) : 0;
}

std::uintptr_t mem_read_pointer(const Text& text) {
    return reinterpret_cast<std::uintptr_t>(text.c_str());
}

std::uint8_t* bytes_data_pointer(ByteSet& bytes) {
    return bytes.data();
}
