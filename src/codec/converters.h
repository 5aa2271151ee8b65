// Text and code-page converters: GBK (936), UTF-8 (65001), UTF-16LE, Big5 (950), the ANSI code
// page (0), and simplified/traditional Chinese. Plain functions; none keeps state between calls.
//
// Terminators: a routine that converts "with its terminator" keeps the zero byte or zero unit in the
// byte set it returns (enc_text_to_utf16, enc_text_to_utf8_bytes, enc_ansi_to_unicode_bytes unless
// asked to drop it). A Text result always ends before its first zero byte.
#pragma once
#include "platform/text.h"

#include <cstddef>
#include <cstdint>

// Text in code page `cp` to UTF-16; the byte set holds the units and the zero unit (and zero units
// past the text when the count taken in the ANSI code page was larger). Empty text -> one zero unit.
ByteSet enc_text_to_utf16(const Text& text, unsigned cp = 65001);
// UTF-16 units (up to the first zero unit) to text in code page `cp`.
Text enc_utf16_to_text(const ByteSet& utf16, unsigned cp = 0);
// GBK text to a byte string holding UTF-8, and back.
Text enc_gbk_to_utf8(const Text& text);
Text enc_utf8_to_gbk(const Text& utf8);
// A byte string holding UTF-8 to UTF-16, zero unit kept. Empty text -> one zero unit.
ByteSet enc_utf8_text_to_utf16(const Text& utf8);
// Text in code page `cp` to UTF-8 bytes with the zero terminator kept ("a" -> 61 00); empty -> empty.
ByteSet enc_text_to_utf8_bytes(const Text& text, unsigned cp = 936);
// The floor(length / 2) units of a UTF-16 byte set to UTF-8 bytes; a zero unit gives a zero byte.
ByteSet enc_utf16_to_utf8_bytes(const ByteSet& utf16);
// UTF-8 bytes to GBK text; an empty byte set gives the empty text.
Text enc_utf8_bytes_to_ansi(const ByteSet& utf8);
// UTF-16 units to GBK text (composite characters composed), up to the first zero.
Text enc_unicode_bytes_to_ansi(const ByteSet& utf16);
// GBK text to UTF-16 with the zero unit, or without it when drop_terminator; empty -> empty.
ByteSet enc_ansi_to_unicode_bytes(const Text& text, bool drop_terminator = false);
// The same conversion as enc_unicode_bytes_to_ansi as a "unicode" charset stream reads it (a leading
// byte-order mark is skipped).
Text enc_unicode_bytes_to_text_adodb(const ByteSet& utf16);
// Big5 <-> GBK; the text ends before the first character the target code page lacks.
Text enc_big5_to_gbk(const Text& text);
Text enc_gbk_to_big5(const Text& text);
// Simplified <-> traditional within GBK; the byte length stays the same.
Text enc_simplified_to_traditional(const Text& text);
Text enc_traditional_to_simplified(const Text& text);
Text enc_simplified_to_big5(const Text& text); // enc_gbk_to_big5(enc_simplified_to_traditional(text))
Text enc_big5_to_simplified(const Text& text); // enc_traditional_to_simplified(enc_big5_to_gbk(text))

// Memory helpers of the converters and escapes.
// A byte set of n zero bytes.
ByteSet mem_alloc_byte_set(std::size_t n);
// n + 8 zeroed bytes from the process heap, the first n set to blanks. Free with HeapFree.
char* mem_alloc_blank_filled(std::size_t n);
// n + 4 zeroed bytes from the process heap, the first n set to blanks. Free with HeapFree.
char* mem_alloc_blanks(std::size_t n);
// Bytes before the first zero byte; 0 for a null pointer.
int text_c_length(const char* text);
// Address of a text's characters.
std::uintptr_t mem_read_pointer(const Text& text);
// Address of the first data byte of a byte set.
std::uint8_t* bytes_data_pointer(ByteSet& bytes);
