#include "page_fixture.h"

#include "codec/digests.h"
#include "codec/page/codec_page.h"
#include "platform/codepage.h"

#include <QApplication>
#include <QMenu>

namespace {

using codec_page_test::PageTest;

Text G(const char* utf8) {
    return codepage::utf8_to_gbk(utf8);
}

Text run_item(const char* item, const Text& input) {
    ui::ctl("编辑框_待编码文本").set_text(input);
    ui::ctl("编辑框_编码后文本").set_text("stale");
    ui::ctl(item).click();
    return ui::ctl("编辑框_编码后文本").text();
}

TEST_F(PageTest, ControlsSitWhereTheTemplateSays) {
    struct Place {
        const char* name;
        int x, y, w, h;
    } places[] = {{"编辑框_待编码文本", 3, 21, 694, 305},
                  {"工具条1", 55, 331, 634, 27},
                  {"编辑框_编码后文本", 3, 358, 694, 292}};
    for (auto& p : places) {
        ui::Unit u = ui::ctl(p.name);
        ASSERT_TRUE(u.valid()) << p.name;
        EXPECT_EQ(u.left(), p.x) << p.name;
        EXPECT_EQ(u.top(), p.y) << p.name;
        EXPECT_EQ(u.width(), p.w) << p.name;
        EXPECT_EQ(u.height(), p.h) << p.name;
    }
}

TEST_F(PageTest, MenuItems) {
    struct Case {
        const char* item;
        Text input, want;
    } cases[] = {
        {"加密加密菜单_URL加密(GBK)", G("中 a"), "%D6%D0+a"},
        {"加密加密菜单_URL解密(GBK)", "%D6%D0+a", G("中 a")},
        {"加密加密菜单_URL加密(UTF-8)", G("中"), "%E4%B8%AD"},
        {"加密加密菜单_URL解密(UTF-8)", "%E4%B8%AD", G("中")},
        {"加密加密菜单_BASE64加密", "abc", "YWJj"},
        {"加密加密菜单_BASE64解密", "YWJj", "abc"},
        {"加密加密菜单_BASE64解密", "YW*j", ""},
        {"编码转换2菜单_简体_到_繁体", G("国"), G("國")},
        {"编码转换2菜单_繁体_到_简体", G("國"), G("国")},
        {"编码转换2菜单_北京时间_到_格林威治", "1970-01-01 08:00:00", "0"},
        {"编码转换2菜单_北京时间_到_格林威治", "2023-11-15 06:13:20", "1700000000"},
        {"编码转换2菜单_格林威治时间_到_北京", "0", G("1970年1月1日8时0分0秒")},
        {"编码转换2菜单_格林威治时间_到_北京", "1700000000123", G("2023年11月15日6时13分20秒")},
        // UTF-8 bytes travel through the boxes as GBK text: 中文 is E4B8 ADE6 9687 there.
        {"编码转换1菜单_gb2312_到_utf-8", G("中文"), "\xE4\xB8\xAD\xE6\x96\x87"},
        {"编码转换1菜单_utf-8_到_gb2312", "\xE4\xB8\xAD\xE6\x96\x87", G("中文")},
        {"编码转换1菜单_ansi_到_Unicode", "ab", "a"}, // shown as text: ends at the first zero byte
        {"编码转换1菜单_ansi_到_Unicode_文本", G("中a"), "&#20013&#97"},
        {"编码转换1菜单_Unicode文本_到_ansi", "&#20013&#97", G("中a")},
        {"哈希菜单_取MD2", "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
        {"哈希菜单_取MD4", "abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"哈希菜单_取MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"哈希菜单_取SHA1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"哈希菜单_取crc32", "123456789", "CBF43926"},
        {"哈希菜单_取MD5中文", G("中文"), "a7bac2239fcdcb3a067903d8077c4a07"},
    };
    for (auto& c : cases)
        EXPECT_EQ(run_item(c.item, c.input), c.want) << c.item;
}

TEST_F(PageTest, EmptyInput) {
    for (const char* item :
         {"加密加密菜单_URL加密(GBK)", "加密加密菜单_URL解密(GBK)", "加密加密菜单_URL加密(UTF-8)",
          "加密加密菜单_URL解密(UTF-8)", "编码转换1菜单_ansi_到_Unicode", "编码转换1菜单_Unicode_到_ansi",
          "编码转换1菜单_ansi_到_Unicode_文本", "编码转换1菜单_Unicode文本_到_ansi", "加密加密菜单_RC4加密",
          "加密加密菜单_RC4解密"})
        EXPECT_EQ(run_item(item, ""), "") << item;
    EXPECT_EQ(run_item("哈希菜单_取MD5", ""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(run_item("哈希菜单_取crc32", ""), "0");
}

TEST_F(PageTest, Rc4ItemsRoundTrip) {
    Text hex = run_item("加密加密菜单_RC4加密", G("编码转换 test"));
    EXPECT_EQ(hex.back(), ',');
    EXPECT_EQ(run_item("加密加密菜单_RC4解密", hex), G("编码转换 test"));
}

TEST_F(PageTest, Big5ItemsDiffer) {
    const Text big5 = "\xB0\xEA"; // 國 in Big5
    Text simplified = run_item("编码转换2菜单_BIG5_到简体", big5);
    Text traditional = run_item("编码转换2菜单_BIG5_到繁体", big5);
    EXPECT_EQ(simplified, G("国"));
    EXPECT_EQ(traditional, G("國"));
    EXPECT_EQ(run_item("编码转换2菜单_繁体_到BIG5", G("國")), big5);
}

TEST_F(PageTest, SwapTwiceRestoresBoth) {
    ui::Unit in = ui::ctl("编辑框_待编码文本"), out = ui::ctl("编辑框_编码后文本");
    in.set_text("first");
    out.set_text("second");
    ui::ctl("工具条1").click(5);
    EXPECT_EQ(in.text(), "second");
    EXPECT_EQ(out.text(), "first");
    EXPECT_EQ(ui::clipboard_text(), "first");
    ui::ctl("工具条1").click(5);
    EXPECT_EQ(in.text(), "first");
    EXPECT_EQ(out.text(), "second");
    EXPECT_EQ(ui::clipboard_text(), "second");
}

TEST_F(PageTest, CopyPasteClear) {
    ui::Unit in = ui::ctl("编辑框_待编码文本"), out = ui::ctl("编辑框_编码后文本");
    out.set_text("result");
    ui::ctl("快捷功能菜单_复制").click();
    EXPECT_EQ(ui::clipboard_text(), "result");
    in.set_text("");
    ui::ctl("快捷功能菜单_粘贴").click();
    EXPECT_EQ(in.text(), "result");
    ui::ctl("快捷功能菜单_清空").click();
    EXPECT_EQ(in.text(), "");
    EXPECT_EQ(out.text(), "");
}

std::vector<Text> lines(const Text& t) {
    std::vector<Text> out;
    std::size_t p = 0;
    for (std::size_t q; (q = t.find("\r\n", p)) != Text::npos; p = q + 2)
        out.push_back(t.substr(p, q - p));
    EXPECT_EQ(p, t.size()); // every row ends with CR LF
    return out;
}

TEST_F(PageTest, DecodeAllWritesEveryRow) {
    auto rows = lines(run_item("一键解码菜单_一键解码", ""));
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0], G("URL解码(GBK)： "));
    EXPECT_EQ(rows[10], Text(57, '-'));
    EXPECT_EQ(rows[11], G("取MD5值： ") + "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(rows[15], G("取CRC32值： ") + "0");
    rows = lines(run_item("一键解码菜单_一键解码", "YWJj"));
    EXPECT_EQ(rows[3], G("BASE64解码： ") + "abc");
}

TEST_F(PageTest, EncodeAllWritesEveryRow) {
    auto rows = lines(run_item("一键解码菜单_一键编码", G("中a")));
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0], G("URL编码(GBK)： ") + "%D6%D0a");
    EXPECT_EQ(rows[1], G("URL编码(UTF8)： ") + "%E4%B8%ADa");
    EXPECT_EQ(rows[2], G("RC4加密： ") + cipher_rc4_encrypt_hex(G("中a")));
    EXPECT_EQ(rows[3], G("BASE64编码： ") + enc_base64_encode(to_bytes(G("中a"))));
    EXPECT_EQ(rows[10], Text(57, '-'));
    EXPECT_EQ(rows[16], G("取MD5(中文)： ") + hash_md5_utf8_hex(G("中a")));
}

TEST_F(PageTest, ToolbarButtonsPopTheirMenus) {
    const char* titles[] = {"加密加密菜单", "编码转换2菜单", "编码转换1菜单", "哈希菜单",
                            "一键解码菜单", nullptr,         "快捷功能菜单"};
    for (int i = 0; i < 7; ++i) {
        ui::ctl("工具条1").click(i);
        ui::process_pending_messages();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!titles[i]) {
            EXPECT_EQ(menu, nullptr);
            continue;
        }
        ASSERT_NE(menu, nullptr) << i;
        EXPECT_EQ(menu->title(), QString::fromUtf8(titles[i]));
        menu->close();
        ui::process_pending_messages();
    }
}

TEST(CodecToolbar, PopupPlaces) {
    struct Case {
        int index;
        const char* menu;
        int dx, dy;
    } cases[] = {{0, "加密加密菜单", 60, 620}, {1, "编码转换2菜单", 140, 620}, {2, "编码转换1菜单", 220, 674},
                 {3, "哈希菜单", 302, 408},    {4, "一键解码菜单", 385, 408},  {6, "快捷功能菜单", 545, 408}};
    for (auto& c : cases) {
        PopupPlace p = codec_toolbar_popup(c.index);
        ASSERT_NE(p.menu, nullptr);
        EXPECT_STREQ(p.menu, c.menu);
        EXPECT_EQ(p.dx, c.dx);
        EXPECT_EQ(p.dy, c.dy);
    }
    EXPECT_EQ(codec_toolbar_popup(5).menu, nullptr);
    EXPECT_EQ(codec_toolbar_popup(7).menu, nullptr);
    EXPECT_EQ(codec_toolbar_popup(-1).menu, nullptr);
}

} // namespace
