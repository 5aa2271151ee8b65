#include "codec/converters.h"

#include "codec_test_util.h"
#include "platform/heap.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

TEST(Converters, GbkAndUtf8BothWays) {
    struct Case {
        const char* gbk;
        const char* utf8;
    } cases[] = {
        {"D6D0", "E4B8AD"},   // 中
        {"616263", "616263"}, // ASCII passes through
        {"80", "E282AC"},     // the euro sign of code page 936
        {"D6D0CEC461A1A1", "E4B8ADE69687 61 E38080"},
        {"", ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(hex(enc_gbk_to_utf8(unhex(c.gbk))), hex(unhex(c.utf8))) << c.gbk;
        EXPECT_EQ(hex(enc_utf8_to_gbk(unhex(c.utf8))), hex(unhex(c.gbk))) << c.utf8;
    }
    // A character GBK lacks becomes '?'; a broken UTF-8 sequence too.
    EXPECT_EQ(enc_utf8_to_gbk(unhex("61 F09F9880 62")), "a?b");
    EXPECT_EQ(enc_utf8_to_gbk(unhex("61 E4B8 62")), "a?b");
}

TEST(Converters, TextToUtf16KeepsTerminator) {
    struct Case {
        const char* text;
        unsigned cp;
        const char* utf16;
    } cases[] = {
        {"6162", 65001, "610062000000"},
        {"", 65001, "0000"}, // only the zero unit
        {"D6D0", 936, "2D4E0000"},
        {"D6D0", 0, "2D4E0000"},
        // Counted as GBK (two units and the zero); the UTF-8 text needs one, the rest stays zero.
        {"E4B8AD", 65001, "2D4E00000000"},
    };
    for (auto& c : cases)
        EXPECT_EQ(hex(enc_text_to_utf16(unhex(c.text), c.cp)), c.utf16) << c.text << " " << c.cp;
    EXPECT_EQ(hex(enc_utf8_text_to_utf16(unhex("E4B8AD61"))), "2D4E61000000");
    EXPECT_EQ(hex(enc_utf8_text_to_utf16("")), "0000");
}

TEST(Converters, Utf16ToText) {
    struct Case {
        const char* utf16;
        unsigned cp;
        const char* text;
    } cases[] = {
        {"2D4E0000", 936, "D6D0"},
        {"2D4E0000", 0, "D6D0"},
        {"2D4E0000", 65001, "E4B8AD"},
        {"2D4E 6100 0000 6200", 0, "D6D061"}, // ends at the first zero unit
        {"6100", 0, "61"},                    // no zero unit: no blank of the buffer comes along
        {"3DD800DE0000", 0, "3F"},            // U+1F600 has no GBK form
        {"3DD800DE0000", 65001, "F09F9880"},  // four UTF-8 bytes where GBK counted one
        {"", 0, ""},
        {"0000", 0, ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(hex(enc_utf16_to_text(unhex_bytes(c.utf16), c.cp)), hex(unhex(c.text)))
            << c.utf16 << " " << c.cp;
}

TEST(Converters, Utf8ByteSets) {
    EXPECT_EQ(hex(enc_text_to_utf8_bytes("a")), "6100");
    EXPECT_EQ(hex(enc_text_to_utf8_bytes("")), "");
    EXPECT_EQ(hex(enc_text_to_utf8_bytes(unhex("D6D0"))), "E4B8AD00");
    EXPECT_EQ(hex(enc_text_to_utf8_bytes(unhex("E4B8AD"), 65001)), "E4B8AD00");

    EXPECT_EQ(hex(enc_utf16_to_utf8_bytes(unhex_bytes("610062"))), "61"); // odd last byte ignored
    EXPECT_EQ(hex(enc_utf16_to_utf8_bytes(unhex_bytes("2D4E00006100"))), "E4B8AD0061");
    EXPECT_EQ(hex(enc_utf16_to_utf8_bytes({})), "");

    EXPECT_EQ(enc_utf8_bytes_to_ansi({}), "");
    EXPECT_EQ(hex(enc_utf8_bytes_to_ansi(unhex_bytes("E4B8AD"))), "D6D0");
    EXPECT_EQ(hex(enc_utf8_bytes_to_ansi(unhex_bytes("E4B8AD0061"))), "D6D0");
    EXPECT_EQ(enc_utf8_bytes_to_ansi(unhex_bytes("FF")), "?");
}

TEST(Converters, UnicodeBytes) {
    EXPECT_EQ(hex(enc_ansi_to_unicode_bytes("ab")), "610062000000");
    EXPECT_EQ(hex(enc_ansi_to_unicode_bytes("ab", true)), "61006200");
    EXPECT_EQ(hex(enc_ansi_to_unicode_bytes("")), "");
    EXPECT_EQ(hex(enc_ansi_to_unicode_bytes("", true)), "");

    struct Case {
        const char* utf16;
        const char* text;
        const char* stream_text; // the stream does not compose, and reads an odd byte as broken
    } cases[] = {
        {"2D4E", "D6D0", "D6D0"},         {"2D4E61", "D6D0", "D6D03F"},
        {"65000103", "A8A6", "653F"},     // e + combining acute is composed to é
        {"2D4E00006100", "D6D0", "D6D0"}, // ends at the zero unit
        {"3DD800DE", "3F", "3F"},         {"", "", ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(hex(enc_unicode_bytes_to_ansi(unhex_bytes(c.utf16))), hex(unhex(c.text))) << c.utf16;
        EXPECT_EQ(hex(enc_unicode_bytes_to_text_adodb(unhex_bytes(c.utf16))), hex(unhex(c.stream_text)))
            << c.utf16;
    }
    EXPECT_EQ(hex(enc_unicode_bytes_to_text_adodb(unhex_bytes("FFFE2D4E"))), "D6D0"); // byte-order mark
}

TEST(Converters, Big5EndsAtMissingCharacter) {
    EXPECT_EQ(enc_big5_to_gbk(unhex("A4A4A4E5")), G("中文"));
    EXPECT_EQ(hex(enc_gbk_to_big5(G("中文"))), "A4A4A4E5");
    // 简 is simplified and has no Big5 form: the result stops before it.
    EXPECT_EQ(hex(enc_gbk_to_big5(G("中文简体"))), "A4A4A4E5");
    EXPECT_EQ(hex(enc_gbk_to_big5(G("ab简"))), "6162");
    EXPECT_EQ(enc_gbk_to_big5(""), "");
    EXPECT_EQ(enc_big5_to_gbk(""), "");
    EXPECT_EQ(hex(enc_simplified_to_big5(G("简体中文"))), "C2B2C5E9A4A4A4E5");
    EXPECT_EQ(enc_big5_to_simplified(unhex("C2B2C5E9A4A4A4E5")), G("简体中文"));
}

TEST(Converters, SimplifiedTraditionalKeepByteLength) {
    struct Case {
        const char* simplified;
        const char* traditional;
    } cases[] = {
        {"简体中文", "簡體中文"},
        {"汉语abc发", "漢語abc發"},
        {"a", "a"},
        {"", ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(enc_simplified_to_traditional(G(c.simplified)), G(c.traditional)) << c.simplified;
        EXPECT_EQ(enc_traditional_to_simplified(G(c.traditional)), G(c.simplified)) << c.traditional;
    }
    // Over every double-byte GBK character, both ways: same length, still valid GBK.
    Text all;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            if (trail != 0x7F) all += {char(lead), char(trail)};
    for (const Text& out : {enc_simplified_to_traditional(all), enc_traditional_to_simplified(all)}) {
        ASSERT_EQ(out.size(), all.size());
        int changed = 0;
        for (std::size_t i = 0; i < all.size(); i += 2) {
            if (out.compare(i, 2, all, i, 2) == 0) continue;
            ++changed;
            auto u = codepage::MultiByteToWideChar(codepage::CP_GBK, out.substr(i, 2));
            ASSERT_EQ(u.size(), 1u) << hex(out.substr(i, 2));
            EXPECT_EQ(codepage::WideCharToMultiByte(codepage::CP_GBK, u), out.substr(i, 2));
        }
        EXPECT_GT(changed, 2000);
    }
    // A lone lead byte at the end stays as it is.
    EXPECT_EQ(hex(enc_simplified_to_traditional(G("汉") + "\x81")), hex(G("漢") + "\x81"));
}

TEST(Converters, MemoryHelpers) {
    char* p = mem_alloc_blank_filled(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p), "   ");
    EXPECT_EQ(text_c_length(p), 3);
    HeapFree(GetProcessHeap(), 0, p);
    EXPECT_EQ(text_c_length(nullptr), 0);
    EXPECT_EQ(hex(mem_alloc_byte_set(3)), "000000");
}

} // namespace
