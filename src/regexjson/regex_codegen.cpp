/*
 * Turns a tested pattern into program source text. The two choices give a template number, the
 * embedded template becomes GBK text with its download address filled in, the pattern's double
 * quotes are rewritten, and a last pass puts pattern and options into the placeholders. One
 * routine, regex_fill_placeholders, does both the quote rewriting and the template filling.
 * Nothing is cached here, so the address is read from the settings on every template request.
 */
#include "regexjson/regex_codegen.h"

#include "platform/codepage.h"
#include "platform/embedded.h"
#include "platform/settings.h"

#include <string_view>

namespace {

Text bool_text(bool b) {
    return b ? "真"_gbk : "假"_gbk;
}

// Templates are kept as UTF-8 with LF line ends; the system's text is GBK with CR LF.
Text crlf_gbk(std::string_view utf8) {
    std::string s;
    s.reserve(utf8.size() + 64);
    // Going byte by byte cannot split a character, because '\n' does not occur inside a UTF-8
    // multi-byte sequence. "a\nb" becomes "a\r\nb"; a template already holding CR LF would end up
    // with CR CR LF.
    for (char c : utf8) {
        if (c == '\n') s += '\r';
        s += c;
    }
    return codepage::utf8_to_gbk(s);
}

} // namespace

Text regex_code_template(int number) {
    std::string_view body;
    const char* address_key = "regex_module_download_url";
    switch (number) {
    case 1:
        body = TOOLBOX_EMBEDDED(regex_code_template_1);
        break;
    case 2:
        body = TOOLBOX_EMBEDDED(regex_code_template_2);
        break;
    case 3:
        body = TOOLBOX_EMBEDDED(regex_code_template_3);
        address_key = "regex_library_download_url";
        break;
    case 4:
        body = TOOLBOX_EMBEDDED(regex_code_template_4);
        address_key = "regex_library_download_url";
        break;
    default:
        return {};
    }
    // The address goes in before the callers insert the pattern, so a pattern that itself contains
    // 【下载地址】 keeps that text.
    return regex_fill_placeholders(crlf_gbk(body), {{"【下载地址】"_gbk, settings::get(address_key)}});
}

// For example (kRegexGenSupportLibrary, kRegexMatchAll) gives 3. A pair outside the four, such as
// (-1, 0), gives 0, which regex_generate_code reports as a failure.
int regex_code_template_number(int generate_type, int match_type) {
    if (generate_type == kRegexGenModule && match_type == kRegexMatchAll) return 1;
    if (generate_type == kRegexGenModule && match_type == kRegexMatchOne) return 2;
    if (generate_type == kRegexGenSupportLibrary && match_type == kRegexMatchAll) return 3;
    if (generate_type == kRegexGenSupportLibrary && match_type == kRegexMatchOne) return 4;
    return 0;
}

Text regex_fill_placeholders(const Text& text, const std::vector<std::pair<Text, Text>>& values) {
    Text out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [from, to] : values) {
            // An empty `from` would match at every position without moving `i`, and the loop would
            // not end. Entries are tried in list order, so where one `from` is the beginning of
            // another, the longer one has to come first.
            if (!from.empty() && text.compare(i, from.size(), from) == 0) {
                out += to;
                i += from.size();
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        // Step whole GBK characters, so that a search never starts on a trail byte.
        unsigned char c = text[i];
        // A lead byte takes its trail byte along: for the bytes 41 81 40 the steps are 1 and 2. A
        // lead byte that ends the text has no partner and is copied alone.
        std::size_t len = (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
        out.append(text, i, len);
        i += len;
    }
    return out;
}

// a"b becomes a#引号b, the form RegexObject::execute turns back when its replace_quotes is set.
Text regex_quote_mode_pattern(const Text& pattern) {
    return regex_fill_placeholders(pattern, {{"\"", "#引号"_gbk}});
}

// With the plain split text, a"b becomes a" ＋ #引号 ＋ "b: the text constant is closed, joined to the
// quote constant and opened again.
Text regex_split_mode_pattern(const Text& pattern, const Text& split) {
    return regex_fill_placeholders(pattern, {{"\"", split}});
}

Text regex_split_text_curly() {
    return "” ＋ #引号 ＋ “"_gbk;
}

Text regex_split_text_plain() {
    return "\" ＋ #引号 ＋ \""_gbk;
}

Text regex_generate_module_batch(const Text& pattern, bool quote_mode, bool case_sensitive, bool multiline,
                                 bool global) {
    Text rewritten = quote_mode ? regex_quote_mode_pattern(pattern)
                                : regex_split_mode_pattern(pattern, regex_split_text_curly());
    return regex_fill_placeholders(regex_code_template(1),
                                   {
                                       {"【正则文本】"_gbk, rewritten},
                                       {"【是否区分大小写】"_gbk, bool_text(case_sensitive)},
                                       {"【是否匹配多行】"_gbk, bool_text(multiline)},
                                       {"【是否全局匹配】"_gbk, bool_text(global)},
                                       {"【自动替换引号】"_gbk, bool_text(quote_mode)},
                                   });
}

Text regex_generate_code(int generate_type, int match_type, const Text& pattern, bool replace_quotes,
                         bool case_sensitive) {
    int number = regex_code_template_number(generate_type, match_type);
    // Checked first because template 0 is empty text, and filling it would return "" instead of a
    // message.
    if (number == 0) return "生成代码失败"_gbk;
    Text rewritten = replace_quotes ? regex_quote_mode_pattern(pattern)
                                    : regex_split_mode_pattern(pattern, regex_split_text_plain());
    // Only template 1 holds the three option placeholders; the others are left with none.
    return regex_fill_placeholders(regex_code_template(number),
                                   {
                                       {"【正则文本】"_gbk, rewritten},
                                       {"【是否区分大小写】"_gbk, bool_text(case_sensitive)},
                                       {"【是否匹配多行】"_gbk, "真"_gbk},
                                       {"【是否全局匹配】"_gbk, "真"_gbk},
                                       {"【自动替换引号】"_gbk, bool_text(replace_quotes)},
                                   });
}
