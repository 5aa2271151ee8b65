// Escapes and text helpers: URL and percent forms, JavaScript escape/unescape, "&#" entities, the
// text between two markers and template filling by find/replace pairs. All texts are GBK.
// Hex digits written by the encoders are upper case. A decoded text ends at its first zero byte.
#pragma once
#include "platform/text.h"

#include <cstdint>

// The text between `left` and `right` found from the 1-based byte position `start` (0 = from the
// first character); "#引号" in a marker stands for a double quote. Empty when either is missing.
Text text_between(const Text& text, const Text& left, const Text& right, int start = 0,
                  bool ignore_case = false);
// Applies up to five find/replace pairs in turn; each replaces at most `count` occurrences (0 = all)
// from the 1-based `start` (0 = 1). Case-insensitive unless `case_sensitive`; double-byte GBK
// characters are stepped over whole. An empty find text changes nothing.
Text text_replace_pairs(const Text& text, int count, int start, bool case_sensitive, const Text& find1,
                        const Text& repl1, const Text& find2 = {}, const Text& repl2 = {},
                        const Text& find3 = {}, const Text& repl3 = {}, const Text& find4 = {},
                        const Text& repl4 = {}, const Text& find5 = {}, const Text& repl5 = {});

// "%XX" per byte (upper-case hex); `keep` copies A-Z a-z 0-9 - . ; `utf8` encodes the UTF-8 form.
Text enc_url_encode(const Text& text, bool keep = false, bool utf8 = false);
// Form encoding: A-Z a-z 0-9 copied, blank as "+", other bytes "%XX". GBK bytes / UTF-8 bytes.
Text enc_url_encode_form(const Text& text);
Text enc_url_encode_form_utf8(const Text& text);
// Writes at most size - 1 bytes and a zero into dst; returns the bytes written before the zero
// (0 for a missing address or a length or size that is not positive).
int enc_url_encode_form_core(const std::uint8_t* src, int n, char* dst, int size);
// "+" as blank, "%XX" as the byte; a "%" without two hex digits is copied.
Text enc_url_decode(const Text& text);
// The same, with the decoded bytes taken as UTF-8.
Text enc_url_decode_utf8(const Text& text);
int enc_url_decode_core(const std::uint8_t* src, int n, char* dst, int size);
// "%XX" without any check of the digits; `utf8` takes the result as UTF-8.
Text enc_percent_decode(const Text& text, bool utf8 = false);

// The script engine's escape(): "%u4E2D" for 中. Options restore {}[]() and :," and replace "%u"
// by another prefix.
Text enc_js_escape(const Text& text, bool restore_brackets = false, bool restore_separators = false,
                   const Text& prefix = {});
// "\u" and "%u" escapes through the script engine's unescape(), falling back to
// enc_percent_u_decode; line breaks survive.
Text enc_js_unescape(const Text& text);
// "%uXXXX" and "%XX" decoded without the script engine.
Text enc_percent_u_decode(const Text& text);
// Hex text to an integer (no check of the digits).
std::int64_t enc_hex_to_int(const Text& hex);
// "&#" and the decimal value of each UTF-16 unit (no ";"): 中a -> &#20013&#97.
Text enc_text_to_unicode_entities(const Text& text);
Text enc_unicode_entities_to_text(const Text& text);
