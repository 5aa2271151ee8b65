#include "codec/escapes.h"

#include "codec/converters.h"
#include "platform/codepage.h"
#include "platform/heap.h"
#include "script/script_engine.h"

#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr char kUpperHex[] = "0123456789ABCDEF";

bool is_lead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
unsigned char fold(unsigned char b) {
    return b >= 'a' && b <= 'z' ? b - 32 : b;
}
bool is_alnum(unsigned char b) {
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// Bytes of the character at i: two for a GBK lead byte with a byte after it.
std::size_t char_len(std::string_view s, std::size_t i) {
    return is_lead(s[i]) && i + 1 < s.size() ? 2 : 1;
}

// Does `what` stand at text[i]? Without case, ASCII letters match either case; the bytes of a
// double-byte character always match exactly (its trail byte may look like a letter).
bool matches_at(std::string_view text, std::size_t i, std::string_view what, bool ignore_case) {
    if (!ignore_case) return text.compare(i, what.size(), what) == 0;
    for (std::size_t j = 0; j < what.size();) {
        std::size_t k = char_len(what, j);
        if (k == 2) {
            if (text[i + j] != what[j] || text[i + j + 1] != what[j + 1]) return false;
        } else if (fold(text[i + j]) != fold(what[j])) {
            return false;
        }
        j += k;
    }
    return true;
}

// First position of `what` from byte `from` (a character boundary), stepping over double-byte
// characters whole; npos when absent. An empty `what` is found where the search starts.
std::size_t find_text(std::string_view text, std::string_view what, std::size_t from, bool ignore_case) {
    if (from > text.size()) return std::string_view::npos;
    if (what.empty()) return from;
    for (std::size_t i = from; i + what.size() <= text.size(); i += char_len(text, i))
        if (matches_at(text, i, what, ignore_case)) return i;
    return std::string_view::npos;
}

// Replaces up to `count` occurrences (0 = all) of `find` from byte `from`.
Text replace_text(const Text& text, std::string_view find, std::string_view repl, std::size_t from = 0,
                  int count = 0, bool ignore_case = false) {
    if (find.empty() || from >= text.size()) return text;
    Text out(text, 0, from);
    std::size_t i = from;
    int done = 0;
    while (i < text.size()) {
        if ((count <= 0 || done < count) && i + find.size() <= text.size() &&
            matches_at(text, i, find, ignore_case)) {
            out += repl;
            i += find.size();
            ++done;
            continue;
        }
        std::size_t k = char_len(text, i);
        out.append(text, i, k);
        i += k;
    }
    return out;
}

// Blanks, half-width or full-width, cut from both ends.
Text trim_blanks(const Text& text) {
    static const Text full_width_blank = "\xA1\xA1";
    std::size_t begin = 0, end = 0, i = 0;
    bool seen = false;
    while (i < text.size()) {
        std::size_t k = char_len(text, i);
        bool blank = text[i] == ' ' || (k == 2 && text.compare(i, 2, full_width_blank) == 0);
        if (!blank) {
            if (!seen) begin = i;
            seen = true;
            end = i + k;
        }
        i += k;
    }
    return seen ? text.substr(begin, end - begin) : Text();
}

// Value of a hex digit, or -1.
int hex_value(unsigned char c) {
    auto p = kHexDigits.find(char(fold(c)));
    return p == std::string_view::npos || c == 0 ? -1 : int(p);
}

void append_hex_byte(Text& out, unsigned char b) {
    out += '%';
    out += kUpperHex[b >> 4];
    out += kUpperHex[b & 15];
}

Text c_text(const char* p) {
    return p ? Text(p) : Text();
}

// One UTF-16 unit as GBK text, the way the escapes decode it.
Text unit_text(std::uint64_t unit) {
    ByteSet b(8, 0);
    for (int i = 0; i < 8; ++i)
        b[std::size_t(i)] = std::uint8_t(unit >> (8 * i));
    return enc_unicode_bytes_to_ansi(b);
}

} // namespace

Text text_between(const Text& text, const Text& left, const Text& right, int start, bool ignore_case) {
    static const Text quote_word = "#引号"_gbk;
    Text l = replace_text(left, quote_word, "\"");
    Text r = replace_text(right, quote_word, "\"");
    std::size_t from = start < 1 ? 0 : std::size_t(start) - 1;
    std::size_t p = find_text(text, l, from, ignore_case);
    if (p == std::string_view::npos) return {};
    p += l.size();
    std::size_t q = find_text(text, r, p, ignore_case);
    if (q == std::string_view::npos) return {};
    return text.substr(p, q - p);
}

Text text_replace_pairs(const Text& text, int count, int start, bool case_sensitive, const Text& find1,
                        const Text& repl1, const Text& find2, const Text& repl2, const Text& find3,
                        const Text& repl3, const Text& find4, const Text& repl4, const Text& find5,
                        const Text& repl5) {
    std::size_t from = start < 1 ? 0 : std::size_t(start) - 1;
    const Text* pairs[5][2] = {
        {&find1, &repl1}, {&find2, &repl2}, {&find3, &repl3}, {&find4, &repl4}, {&find5, &repl5}};
    Text out = text;
    for (auto& p : pairs)
        out = replace_text(out, *p[0], *p[1], from, count, !case_sensitive);
    return out;
}

Text enc_url_encode(const Text& text, bool keep, bool utf8) {
    if (text.empty()) return {};
    Text bytes = utf8 ? enc_gbk_to_utf8(text) : text;
    Text out;
    out.reserve(bytes.size() * 3);
    for (unsigned char b : bytes) {
        if (keep && (is_alnum(b) || b == '-' || b == '.'))
            out += char(b);
        else
            append_hex_byte(out, b);
    }
    return out;
}

int enc_url_encode_form_core(const std::uint8_t* src, int n, char* dst, int size) {
    if (!src || !dst || n <= 0 || size <= 0) return 0;
    int pos = 0;
    for (int i = 0; i < n; ++i) {
        unsigned char b = src[i];
        if (is_alnum(b) || b == ' ') {
            if (pos + 1 >= size) break;
            dst[pos++] = b == ' ' ? '+' : char(b);
        } else {
            if (pos + 3 >= size) break;
            dst[pos++] = '%';
            dst[pos++] = kUpperHex[b >> 4];
            dst[pos++] = kUpperHex[b & 15];
        }
    }
    dst[pos] = 0;
    return pos;
}

namespace {

Text url_encode_form_bytes(const std::uint8_t* src, std::size_t n) {
    std::size_t size = 3 * n + 1;
    std::unique_ptr<char, void (*)(char*)> buf(mem_alloc_blanks(size),
                                               [](char* p) { HeapFree(GetProcessHeap(), 0, p); });
    if (!buf) return {};
    enc_url_encode_form_core(src, int(n), buf.get(), int(size));
    return c_text(buf.get());
}

} // namespace

Text enc_url_encode_form(const Text& text) {
    if (text.empty()) return text;
    return url_encode_form_bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

Text enc_url_encode_form_utf8(const Text& text) {
    if (text.empty()) return text;
    ByteSet bytes = enc_text_to_utf8_bytes(text);
    if (bytes.empty()) return {};
    return url_encode_form_bytes(bytes.data(), bytes.size() - 1);
}

int enc_url_decode_core(const std::uint8_t* src, int n, char* dst, int size) {
    if (!src || !dst || n <= 0 || size <= 0) return 0;
    int pos = 0;
    for (int i = 0; i < n && pos + 1 < size; ++i) {
        unsigned char b = src[i];
        if (b == '+') {
            dst[pos++] = ' ';
        } else if (b == '%' && i + 2 < n && hex_value(src[i + 1]) >= 0 && hex_value(src[i + 2]) >= 0) {
            dst[pos++] = char(hex_value(src[i + 1]) << 4 | hex_value(src[i + 2]));
            i += 2;
        } else {
            dst[pos++] = char(b);
        }
    }
    dst[pos] = 0;
    return pos;
}

Text enc_url_decode(const Text& text) {
    if (text.empty()) return text;
    Text buf(text.size() + 1, ' ');
    enc_url_decode_core(reinterpret_cast<const std::uint8_t*>(text.data()), int(text.size()), buf.data(),
                        int(buf.size()));
    return c_text(buf.c_str());
}

Text enc_url_decode_utf8(const Text& text) {
    if (text.empty()) return text;
    ByteSet buf(text.size() + 1, 0);
    enc_url_decode_core(reinterpret_cast<const std::uint8_t*>(text.data()), int(text.size()),
                        reinterpret_cast<char*>(buf.data()), int(buf.size()));
    // The whole buffer, zeros included: the result is the text before the first zero.
    return enc_utf8_bytes_to_ansi(buf);
}

Text enc_percent_decode(const Text& text, bool utf8) {
    // Two characters after "%" are taken as digits without a check; a missing or non-hex character
    // counts as -2, as in the lookup "position less one".
    auto digit = [&](std::size_t i) {
        int d = i < text.size() ? hex_value(text[i]) : -1;
        return d < 0 ? -2 : d;
    };
    Text out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        out += char((16 * digit(i + 1) + digit(i + 2)) & 0xFF);
        i += 3;
    }
    out = c_text(out.c_str());
    return utf8 ? enc_utf8_to_gbk(out) : out;
}

namespace {

// Runs <fn> of the text in a new script engine; the text is GBK on both sides. Spliced, the text
// stands in a string literal ("function xx(){var x='<text>';return <fn>(x);}"), so its backslash
// escapes are read and a text that breaks the literal gives the empty text; otherwise it is
// handed over as the argument, exactly as typed.
Text run_script_function(const char* fn, const Text& text, bool spliced) {
    com_initialize();
    Text out;
    {
        ScriptEngine engine;
        if (spliced) {
            engine.execute_statement("function xx(){var x='" + text + "';return " + fn + "(x);}");
            out = engine.run("xx");
        } else {
            engine.execute_statement(Text("function xx(x){return ") + fn + "(x);}");
            out = engine.run("xx", text);
        }
    }
    com_uninitialize();
    return out;
}

} // namespace

Text enc_js_escape(const Text& text, bool restore_brackets, bool restore_separators, const Text& prefix) {
    static const Text right_quote = "’"_gbk;
    // Handed over whole: a line break or a backslash in the text must be escaped, not break the
    // script or turn into the character it would stand for in a literal.
    Text out = run_script_function("escape", replace_text(text, "'", right_quote), false);
    // The stand-in for the single quote comes back as escape() writes it.
    out = replace_text(out, "%u2019", "'");
    if (restore_brackets) {
        static const char* const brackets[][2] = {{"%7B", "{"}, {"%7D", "}"}, {"%5B", "["},
                                                  {"%5D", "]"}, {"%28", "("}, {"%29", ")"}};
        for (auto& b : brackets)
            out = replace_text(out, b[0], b[1]);
    }
    if (restore_separators) {
        static const char* const separators[][2] = {{"%3A", ":"}, {"%2C", ","}, {"%22", "\""}};
        for (auto& s : separators)
            out = replace_text(out, s[0], s[1]);
    }
    if (prefix != "%u" && !trim_blanks(prefix).empty()) out = replace_text(out, "%u", prefix);
    return out;
}

Text enc_js_unescape(const Text& text) {
    static const Text right_quote = "’"_gbk;
    Text t = replace_text(text, "\r\n", "{$}");
    if (!t.empty() && t[0] == '\r') t.erase(0, 1);
    t = replace_text(t, "\\u", "%u");
    t = replace_text(t, "'", right_quote);
    Text out = run_script_function("unescape", t, true);
    if (out.empty()) out = enc_percent_u_decode(t);
    out = replace_text(out, right_quote, "'");
    return replace_text(out, "{$}", "\r\n");
}

Text enc_percent_u_decode(const Text& text) {
    auto hex_run = [&](std::size_t i, std::size_t n, std::uint64_t& v) {
        if (i + n > text.size()) return false;
        v = 0;
        for (std::size_t k = 0; k < n; ++k) {
            int d = hex_value(text[i + k]);
            if (d < 0) return false;
            v = v * 16 + unsigned(d);
        }
        return v != 0;
    };
    Text out;
    for (std::size_t i = 0; i < text.size();) {
        std::uint64_t v;
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'u' && hex_run(i + 2, 4, v)) {
            out += unit_text(v);
            i += 6;
        } else if (text[i] == '%' && hex_run(i + 1, 2, v)) {
            out += unit_text(v);
            i += 3;
        } else {
            std::size_t k = char_len(text, i);
            out.append(text, i, k);
            i += k;
        }
    }
    return out;
}

std::int64_t enc_hex_to_int(const Text& hex) {
    std::uint64_t v = 0;
    for (unsigned char c : hex) {
        int d = hex_value(c);
        v = v * 16 + std::uint64_t(std::int64_t(d < 0 ? -2 : d));
    }
    return std::int64_t(v);
}

Text enc_text_to_unicode_entities(const Text& text) {
    Text t = trim_blanks(text);
    if (t.empty()) return {};
    ByteSet u = enc_ansi_to_unicode_bytes(t, true);
    Text out;
    for (std::size_t i = 0; i + 1 < u.size(); i += 2) {
        out += "&#";
        out += std::to_string(unsigned(u[i]) | unsigned(u[i + 1]) << 8);
    }
    return out;
}

Text enc_unicode_entities_to_text(const Text& text) {
    ByteSet units;
    auto add_piece = [&](std::string_view piece) {
        // A decimal number at the start of the piece (a ";" after it is ignored), low 16 bits kept.
        std::size_t i = 0;
        while (i < piece.size() && piece[i] == ' ')
            ++i;
        bool neg = false;
        if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) neg = piece[i++] == '-';
        std::uint32_t v = 0;
        for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i)
            v = (v * 10 + unsigned(piece[i] - '0')) & 0xFFFF;
        if (neg) v = (0x10000 - v) & 0xFFFF;
        units.push_back(std::uint8_t(v & 0xFF));
        units.push_back(std::uint8_t(v >> 8));
    };
    std::string_view s = text;
    std::size_t p = s.find("&#");
    if (p == std::string_view::npos) {
        add_piece(s);
    } else {
        if (p > 0) add_piece(s.substr(0, p));
        while (p != std::string_view::npos) {
            std::size_t next = s.find("&#", p + 2);
            add_piece(
                s.substr(p + 2, next == std::string_view::npos ? std::string_view::npos : next - p - 2));
            p = next;
        }
    }
    return enc_unicode_bytes_to_ansi(units);
}
