#include "platform/codepage.h"
#include "platform/regexp/subject.h"

#include <gtest/gtest.h>

#include <random>

using vbscript::Subject;

namespace {

// Walks a GBK text character by character and checks every boundary against offsets_at.
void expect_offsets(const std::string& gbk, unsigned threads = 0) {
    auto s = Subject::from_gbk(gbk, threads);
    std::u16string wide = codepage::MultiByteToWideChar(codepage::CP_GBK, gbk);
    ASSERT_TRUE(s->utf8() == codepage::WideCharToMultiByte(codepage::CP_UTF8, wide))
        << "decoded text differs";
    std::size_t u8 = 0, source = 0;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        auto o = s->offsets_at(u8);
        ASSERT_EQ(o.utf16, i) << "at UTF-8 offset " << u8;
        ASSERT_EQ(o.source, source) << "at UTF-8 offset " << u8;
        char16_t c = wide[i];
        u8 += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        // Everything but ASCII took two GBK bytes, except what a lone byte decoded to.
        std::string back = codepage::WideCharToMultiByte(codepage::CP_GBK, std::u16string(1, c));
        source += (c < 0x80 || back.size() == 1 || gbk.compare(source, 2, back) != 0) ? 1 : 2;
    }
    EXPECT_EQ(s->offsets_at(s->size()).utf16, wide.size());
    EXPECT_EQ(s->offsets_at(s->size()).source, gbk.size());
}

TEST(Subject, GbkOffsetsOfSmallTexts) {
    for (const char* utf8 : {"", "abc", "中文", "a中b文c", "价格100元", "€x", "\xe3\x80\x80全角空格"}) {
        SCOPED_TRACE(utf8);
        expect_offsets(codepage::utf8_to_gbk(utf8));
    }
}

TEST(Subject, BytesThatAreNotCharactersKeepTheirPlace) {
    // A lone lead byte at the end, a lead byte before a digit, 0xFF and 0x80.
    for (std::string gbk : {std::string("ab\x81"),
                            std::string("\x81"
                                        "a\xd6\xd0"),
                            std::string("x\xffy"), std::string("\x80\x80")}) {
        SCOPED_TRACE(gbk);
        auto s = Subject::from_gbk(gbk);
        EXPECT_EQ(s->offsets_at(s->size()).source, gbk.size());
        EXPECT_EQ(s->utf8(), codepage::gbk_to_utf8(gbk));
    }
    auto s = Subject::from_gbk("\x81\x30\xd6\xd0"); // "0" is no trail byte, "a" would be one
    std::size_t a = s->utf8().find('0');
    EXPECT_EQ(s->offsets_at(a).source, 1u);
    EXPECT_EQ(s->offsets_at(a + 1).source, 2u);
}

TEST(Subject, LongMixedTextAcrossManyMarks) {
    std::mt19937 rng(7);
    const char* pieces[] = {"a", "<", "中", "文", "\xe2\x82\xac", " ", "汉字"};
    std::string utf8;
    for (int i = 0; i < 40000; ++i)
        utf8 += pieces[rng() % 7];
    Text gbk = codepage::utf8_to_gbk(utf8);
    expect_offsets(gbk);
    // Decoded in parts on several threads, with the same result.
    for (unsigned threads : {2u, 3u, 7u}) {
        SCOPED_TRACE(threads);
        expect_offsets(gbk, threads);
    }
    // Parts that end in a character of two UTF-8 bytes and one ASCII byte: nothing written for
    // the one may land in the next.
    Text alpha;
    for (int i = 0; i < 3000; ++i)
        alpha += "α "_gbk;
    for (unsigned threads : {2u, 3u, 7u}) {
        SCOPED_TRACE(threads);
        expect_offsets(alpha, threads);
    }
    // Nowhere to cut: one part.
    Text chinese;
    for (int i = 0; i < 3000; ++i)
        chinese += "中文"_gbk;
    expect_offsets(chinese, 4);
}

TEST(Subject, Utf8SubjectCountsSurrogatePairs) {
    auto s = Subject::from_utf8("a\xf0\x9d\x8c\x86"
                                "b");
    EXPECT_EQ(s->offsets_at(1).utf16, 1u);
    EXPECT_EQ(s->offsets_at(5).utf16, 3u);
    EXPECT_EQ(s->offsets_at(5).source, 5u);
    // And across many marks of the map.
    std::mt19937 rng(3);
    const char* pieces[] = {"a", "\xc3\xa9", "中", "\xf0\x9d\x8c\x86", "  "};
    const std::size_t units[] = {1, 1, 1, 2, 2};
    std::string utf8;
    std::vector<std::pair<std::size_t, std::size_t>> at; // UTF-8 offset, UTF-16 units
    std::size_t u16 = 0;
    for (int i = 0; i < 30000; ++i) {
        int k = int(rng() % 5);
        at.push_back({utf8.size(), u16});
        utf8 += pieces[k];
        u16 += units[k];
    }
    at.push_back({utf8.size(), u16});
    s = Subject::from_utf8(utf8);
    for (auto [u8, expected] : at) {
        ASSERT_EQ(s->offsets_at(u8).utf16, expected) << "at UTF-8 offset " << u8;
        ASSERT_EQ(s->offsets_at(u8).source, u8);
    }
}

} // namespace
