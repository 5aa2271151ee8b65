// The code-page services against ICU itself, and their Windows calling forms.
#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>
#include <string>

using namespace codepage;

namespace {

void question_mark(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
                   UConverterCallbackReason reason, UErrorCode* err) {
    if (reason > UCNV_IRREGULAR) return;
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, err);
}

// A fresh ICU converter with fallbacks and '?' for what it cannot map: what the tables must equal.
struct Icu {
    UConverter* c;
    explicit Icu(const char* name) {
        UErrorCode err = U_ZERO_ERROR;
        c = ucnv_open(name, &err);
        ucnv_setFallback(c, true);
        ucnv_setFromUCallBack(c, question_mark, nullptr, nullptr, nullptr, &err);
    }
    ~Icu() { ucnv_close(c); }
    std::u16string to_u(const std::string& s) {
        std::u16string out(s.size() * 2 + 4, u'\0');
        UErrorCode err = U_ZERO_ERROR;
        ucnv_reset(c);
        int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), s.data(),
                                  int32_t(s.size()), &err);
        out.resize(n);
        return out;
    }
    std::string from_u(const std::u16string& s) {
        std::string out(s.size() * 4 + 4, '\0');
        UErrorCode err = U_ZERO_ERROR;
        ucnv_reset(c);
        int32_t n = ucnv_fromUChars(c, out.data(), int32_t(out.size()),
                                    reinterpret_cast<const UChar*>(s.data()), int32_t(s.size()), &err);
        out.resize(n);
        return out;
    }
};

TEST(CodepageTables, DecodeLikeIcuOnAnyBytes) {
    std::mt19937 rng(7);
    for (auto [cp, name] : {std::pair{CP_GBK, "windows-936-2000"}, std::pair{CP_BIG5, "windows-950-2000"}}) {
        Icu icu(name);
        // Every byte pair on its own, then random runs: all bytes, mostly high bytes, and UTF-8 text.
        for (int l = 0; l < 256; ++l) {
            std::string all;
            for (int t = 0; t < 256; ++t)
                all += {char(l), char(t), 'x'};
            ASSERT_EQ(MultiByteToWideChar(cp, all), icu.to_u(all)) << cp << " lead " << l;
        }
        for (int round = 0; round < 300; ++round) {
            std::string s;
            int len = int(rng() % 64) + 1;
            for (int i = 0; i < len; ++i) {
                unsigned r = rng();
                s += char(round % 3 == 0   ? r & 0xFF
                          : round % 3 == 1 ? 0x80 | (r & 0x7F)
                                           : (r % 5 ? 0xE4 : 0x20));
            }
            if (round % 3 == 2) s = gbk_to_utf8(s + std::string("\xD6\xD0\xCE\xC4 a\xA3\xAC", 8)) + s;
            ASSERT_EQ(MultiByteToWideChar(cp, s), icu.to_u(s)) << cp << " round " << round;
        }
    }
}

TEST(CodepageTables, EncodeLikeIcuOnAnyUnits) {
    std::mt19937 rng(11);
    for (auto [cp, name] : {std::pair{CP_GBK, "windows-936-2000"}, std::pair{CP_BIG5, "windows-950-2000"}}) {
        Icu icu(name);
        for (unsigned block = 0; block < 0x10000; block += 0x400) {
            std::u16string s;
            for (unsigned u = block; u < block + 0x400; ++u)
                if (u < 0xD800 || u > 0xDFFF) s += char16_t(u);
            ASSERT_EQ(WideCharToMultiByte(cp, s), icu.from_u(s)) << cp << " block " << block;
        }
        // Surrogates, paired and lone, among other units.
        for (int round = 0; round < 200; ++round) {
            std::u16string s;
            for (int i = 0; i < 16; ++i) {
                unsigned r = rng();
                s += char16_t(r % 3 == 0   ? 0xD800 + (r >> 8) % 0x800
                              : r % 3 == 1 ? 0x4E00 + (r >> 8) % 0x100
                                           : 'a');
            }
            ASSERT_EQ(WideCharToMultiByte(cp, s), icu.from_u(s)) << cp << " round " << round;
        }
    }
}

// Random UTF-8-like bytes: valid sequences of every length mixed with broken ones.
std::string utf8_noise(std::mt19937& rng, int len) {
    static const char* const pieces[] = {
        "a",        "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xE2\x80\x8D", "\xEF\xBC\x8C", "\x80",
        "\xE4\xB8", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF",         "\xE0\x80\xAF", " ",
        "\xC2"};
    std::string s;
    for (int i = 0; i < len; ++i)
        s += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    return s;
}

TEST(CodepageTables, GbkUtf8ShortcutsLikeIcu) {
    std::mt19937 rng(3);
    Icu gbk("windows-936-2000"), utf8("UTF-8");
    for (int round = 0; round < 500; ++round) {
        std::string u = utf8_noise(rng, int(rng() % 40) + 1);
        ASSERT_EQ(utf8_to_gbk(u), gbk.from_u(utf8.to_u(u))) << round;
        std::string g = gbk.from_u(utf8.to_u(u)) + std::string(1, char(0x81 + rng() % 0x7E));
        ASSERT_EQ(gbk_to_utf8(g), utf8.from_u(gbk.to_u(g))) << round;
    }
}

TEST(CodepageTables, Utf8WritingLikeIcu) {
    // Lone surrogates become U+FFFD, as Windows writes them.
    std::mt19937 rng(5);
    for (int round = 0; round < 500; ++round) {
        std::u16string s;
        for (int i = 0; i < 12; ++i) {
            unsigned r = rng();
            static const char16_t picks[] = {u'a', 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0xD83D, 0xDE00, 0x4E2D};
            s += r % 4 ? picks[r % 9] : char16_t(r >> 8);
        }
        std::string want(s.size() * 4, '\0');
        int32_t n = 0;
        UErrorCode err = U_ZERO_ERROR;
        u_strToUTF8WithSub(want.data(), int32_t(want.size()), &n, reinterpret_cast<const UChar*>(s.data()),
                           int32_t(s.size()), 0xFFFD, nullptr, &err);
        want.resize(n);
        ASSERT_EQ(WideCharToMultiByte(CP_UTF8, s), want) << round;
    }
}

TEST(CodepageWindowsForms, CountsTerminatorsAndShortBuffers) {
    // -1 converts through the zero; a length of 0 for the destination asks for the count.
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0,
                                  "\xD6\xD0"
                                  "a",
                                  -1, nullptr, 0),
              3);
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0,
                                  "\xD6\xD0"
                                  "a",
                                  3, nullptr, 0),
              2);
    char16_t w[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0,
                                  "\xD6\xD0"
                                  "a",
                                  -1, w, 4),
              3);
    EXPECT_EQ(std::u16string(w, 3), std::u16string(u"中a\0", 3));
    // Too small: filled as far as it goes, result 0.
    char16_t s[2] = {u'#', u'#'};
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, s, 2), 0);
    EXPECT_EQ(std::u16string(s, 2), u"ab");
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, "", 0, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, "", -1, nullptr, 0), 1);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", -1, nullptr, 0), 0);

    const char16_t* text = u"中a😀";
    EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, text, -1, nullptr, 0), 5);  // D6 D0 61 3F 00
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0), 9); // 3 + 1 + 4 + 1
    char b[8] = "#######";
    bool used = false;
    EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, text, 4, b, 8, nullptr, &used), 4);
    EXPECT_EQ(std::string(b, 4), "\xD6\xD0"
                                 "a?");
    EXPECT_TRUE(used);
    // "" as the default character writes a zero byte for what the code page lacks.
    EXPECT_EQ(WideCharToMultiByte(CP_BIG5, 0, u"中简", 2, b, 8, "", &used), 3);
    EXPECT_EQ(std::string(b, 3), std::string("\xA4\xA4\0", 3));
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, u"ab", 2, b, 8, nullptr, &used), 2);
    EXPECT_FALSE(used);
    char one[1] = {'#'};
    EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, u"中", 1, one, 1), 0);
}

TEST(CodepageWindowsForms, CountThenConvertNeverReusesAnotherText) {
    // A count is kept for the conversion that follows it; a different text of the same length, or the
    // same text changed in place, must be converted afresh.
    char16_t w[4] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, "ab", 2, nullptr, 0), 2);
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, "cd", 2, w, 4), 2);
    EXPECT_EQ(std::u16string(w, 2), u"cd");
    char text[] = "\xD6\xD0";
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, text, 2, nullptr, 0), 1);
    text[1] = 'x'; // now "\xD6" followed by x: another character count
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, text, 2, w, 4), int(MultiByteToWideChar(CP_GBK, text).size()));
    char b[8] = {};
    bool used = false;
    EXPECT_EQ(WideCharToMultiByte(CP_BIG5, 0, u"简", 1, nullptr, 0, "", &used), 1);
    EXPECT_EQ(WideCharToMultiByte(CP_BIG5, 0, u"简", 1, b, 8, nullptr, &used), 1);
    EXPECT_EQ(b[0], '?'); // the default character is part of what is compared
    EXPECT_TRUE(used);
}

TEST(CodepageWindowsForms, ThreadsConvertAtOnce) {
    std::vector<std::string> inputs;
    for (int i = 0; i < 20; ++i)
        inputs.push_back(std::string(std::size_t(i) * 37, 'a') + "\xE4\xB8\xAD\xE6\x96\x87" +
                         std::to_string(i));
    std::vector<std::string> want;
    for (auto& in : inputs)
        want.push_back(gbk_to_utf8(utf8_to_gbk(in)));
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                std::size_t i = std::size_t(round * 7 + t) % inputs.size();
                Text g = utf8_to_gbk(inputs[i]);
                int n = MultiByteToWideChar(CP_GBK, 0, g.data(), int(g.size()), nullptr, 0);
                std::u16string w(std::size_t(n), u'\0');
                MultiByteToWideChar(CP_GBK, 0, g.data(), int(g.size()), w.data(), n);
                if (WideCharToMultiByte(CP_UTF8, w) != want[i] || gbk_to_utf8(g) != want[i])
                    ++wrong[std::size_t(t)];
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(CodepageWindowsForms, CompositeCheckComposesPairsOnly) {
    char b[8] = {};
    // e + combining acute -> é (A8 A6 in GBK); without the flag the mark has no form.
    EXPECT_EQ(WideCharToMultiByte(CP_GBK, WC_COMPOSITECHECK, u"e\u0301", 2, b, 8), 2);
    EXPECT_EQ(std::string(b, 2), "\xA8\xA6");
    EXPECT_EQ(WideCharToMultiByte(CP_GBK, 0, u"e\u0301", 2, b, 8), 2);
    EXPECT_EQ(std::string(b, 2), "e?");
    // A compatibility ideograph that GBK holds stays itself (no other normalisation).
    auto own = WideCharToMultiByte(CP_GBK, u"\uFA0C");
    EXPECT_EQ(WideCharToMultiByte(CP_GBK, WC_COMPOSITECHECK, u"\uFA0C", 1, b, 8), int(own.size()));
    EXPECT_EQ(std::string(b, own.size()), own);
}

TEST(CodepageWindowsForms, ChineseMappingKeepsLength) {
    Text s = utf8_to_gbk("汉字简体a");
    char out[16] = {};
    EXPECT_EQ(LCMapStringA(LOCALE_ZH_CN, LCMAP_TRADITIONAL_CHINESE, s.data(), int(s.size()), out, 16),
              int(s.size()));
    EXPECT_EQ(Text(out, s.size()), utf8_to_gbk("漢字簡體a"));
    EXPECT_EQ(LCMapStringA(LOCALE_ZH_CN, LCMAP_TRADITIONAL_CHINESE, s.data(), int(s.size()), nullptr, 0),
              int(s.size()));
    EXPECT_EQ(LCMapStringA(LOCALE_ZH_CN, LCMAP_TRADITIONAL_CHINESE, s.data(), int(s.size()), out, 3), 0);
    EXPECT_EQ(LCMapStringA(LOCALE_ZH_CN, 0x100, s.data(), int(s.size()), out, 16), 0); // other flags: none
}

} // namespace
