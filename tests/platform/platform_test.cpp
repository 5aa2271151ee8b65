#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "platform/embedded.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

Text G(const char* utf8) { return codepage::utf8_to_gbk(utf8); }

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char tmpl[] = "/tmp/toolbox_test_XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    Text file(const char* name) const { return (path / name).string(); }
};

TEST(Codepage, RoundTripsTable) {
    struct Case {
        const char* utf8;
        const char* gbk_hex;
    } cases[] = {
        {"abc", "616263"},
        {"中文", "D6D0CEC4"},
        {"€", "80"},          // windows-936 maps the euro sign to 0x80
        {"", ""},
    };
    for (auto& c : cases) {
        Text gbk = G(c.utf8);
        std::string hex;
        for (unsigned char ch : gbk) {
            char b[3];
            snprintf(b, sizeof b, "%02X", ch);
            hex += b;
        }
        EXPECT_EQ(hex, c.gbk_hex) << c.utf8;
        EXPECT_EQ(codepage::gbk_to_utf8(gbk), c.utf8);
    }
}

TEST(Codepage, UnmappableBecomesQuestionMark) {
    // U+20AC is fine in GBK, but U+1F600 and a zero-width joiner are not.
    EXPECT_EQ(codepage::utf8_to_gbk("a\xF0\x9F\x98\x80" "b"), "a?b");
    EXPECT_EQ(codepage::utf8_to_gbk("x\xE2\x80\x8Dy"), "x?y");
}

TEST(Codepage, Big5AndUtf16) {
    auto w = codepage::MultiByteToWideChar(codepage::CP_BIG5, "\xA4\xA4\xA4\xE5");
    EXPECT_EQ(w, u"中文");
    EXPECT_EQ(codepage::WideCharToMultiByte(codepage::CP_UTF8, u"中"), "中");
}

TEST(Heap, ZeroedGrowKeepsContents) {
    HANDLE h = GetProcessHeap();
    ASSERT_NE(h, 0u);
    auto* p = static_cast<char*>(HeapAlloc(h, HEAP_ZERO_MEMORY, 4));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[3], 0);
    p[0] = 'x';
    p = static_cast<char*>(HeapReAlloc(h, HEAP_ZERO_MEMORY, p, 1000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 'x');
    EXPECT_EQ(p[999], 0);
    EXPECT_EQ(HeapSize(h, 0, p), 1000u);
    EXPECT_TRUE(HeapFree(h, 0, p));
    EXPECT_EQ(HeapAlloc(0, 0, 4), nullptr);
}

TEST(Files, DeleteAndRenameFollowWindowsRules) {
    TempDir d;
    Text a = d.file("a.txt"), b = G((d.path / "墨舟编程助手.exe").string().c_str());
    ASSERT_TRUE(files::write_file(a, std::string_view("1")));
    ASSERT_TRUE(files::write_file(b, std::string_view("2")));
    EXPECT_FALSE(shell_rename_file(a, b)); // target exists
    EXPECT_TRUE(shell_delete_file(b));
    EXPECT_FALSE(shell_delete_file(b)); // already gone
    EXPECT_TRUE(shell_rename_file(a, b));
    EXPECT_FALSE(shell_rename_file(b, b)); // same name
    auto data = files::read_file(b);
    ASSERT_TRUE(data);
    EXPECT_EQ(to_text(*data), "1");
    EXPECT_TRUE(std::filesystem::exists(d.path / "墨舟编程助手.exe"));
}

TEST(Ini, RoundTripAndCaseInsensitiveKeys) {
    TempDir d;
    Text f = d.file("config.ini");
    Text sec = G("正则调试"), key = G("正则文本");
    EXPECT_EQ(ini::read(f, sec, key, "dflt"), "dflt");
    ASSERT_TRUE(ini::write(f, sec, key, G("a【#换行符标志】b")));
    ASSERT_TRUE(ini::write(f, sec, "Global", G("真")));
    ASSERT_TRUE(ini::write(f, "other", "k", "v"));
    ASSERT_TRUE(ini::write(f, sec, "global", G("假"))); // replaces, whatever the case
    EXPECT_EQ(ini::read(f, sec, key), G("a【#换行符标志】b"));
    EXPECT_EQ(ini::read(f, sec, "GLOBAL"), G("假"));
    EXPECT_EQ(ini::read(f, "OTHER", "k"), "v");
    auto raw = to_text(*files::read_file(f));
    EXPECT_NE(raw.find("\r\n"), std::string::npos);
    EXPECT_EQ(raw.find("Global"), std::string::npos);
}

// GBK names whose second byte is "]" (匽 = 85 5D) or a capital letter (丄 = 81 41, 乤 = 81 61).
TEST(Ini, DoubleByteNamesStayWhole) {
    TempDir d;
    Text f = d.file("config.ini");
    ASSERT_TRUE(ini::write(f, G("匽"), "k", "1"));
    EXPECT_EQ(ini::read(f, G("匽"), "k"), "1");
    ASSERT_TRUE(ini::write(f, "s", G("丄"), "a"));
    ASSERT_TRUE(ini::write(f, "s", G("乤"), "b")); // another key, not the same one in other case
    EXPECT_EQ(ini::read(f, "s", G("丄")), "a");
    EXPECT_EQ(ini::read(f, "s", G("乤")), "b");
}

TEST(Settings, DefaultsAndUserOverride) {
    TempDir d;
    Text f = d.file("config.ini");
    settings::set_override_file(f);
    EXPECT_FALSE(settings::get("maker_site").empty());
    EXPECT_EQ(settings::get("no_such_setting"), "");
    ini::write(f, G("设置"), "maker_site", "https://127.0.0.1:1");
    EXPECT_EQ(settings::get("maker_site"), "https://127.0.0.1:1");
    settings::set_override_file({});
}

} // namespace

TEST(Embedded, BytesComeThroughWhole) {
    auto v = TOOLBOX_EMBEDDED(embed_sample);
    EXPECT_EQ(v, std::string_view("hello\0world", 11));
}
