/*
 * Drives the cipher page through its controls: the tests fill in fields, pick list items, click
 * buttons and read back the result field. Encrypting and decrypting build a CryptoJS script from
 * the current settings and run it. The script text and the last direction stay in two globals,
 * which the tests inspect and the code generating button uses. The fixture puts the cipher
 * settings back to known values before each of its tests.
 */
#include "page_fixture.h"

#include "codec/page/cipher_page.h"
#include "platform/codepage.h"

namespace {

using codec_page_test::PageTest;

// Page texts are GBK while this source is UTF-8, so Chinese text is converted before it is typed
// in or compared. Control names are passed as written.
Text G(const char* utf8) {
    return codepage::utf8_to_gbk(utf8);
}

// The flag must fit the list: padding items are read with true, since "   -|ZeroPadding|--" gives
// an empty value with false. The result is -1 when no item matches.
int index_of(const char* list, const Text& value, bool padding = false) {
    ui::Unit u = ui::ctl(list);
    for (int i = 0; i < u.count(); ++i)
        if (cipher_item_value(u.item(i), padding) == value) return i;
    return -1;
}

void choose(const char* list, const Text& value, bool padding = false) {
    int i = index_of(list, value, padding);
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs on
    // with the old selection.
    ASSERT_GE(i, 0) << list << " " << value;
    ui::ctl(list).set_current(i);
    // The mode list also gets its selection event, because the IV controls have to follow the
    // mode.
    if (std::string(list) == "组合框_加密模式") ui::ctl(list).fire("selection_changed", i);
}

void set_algorithm(const char* radio) {
    // All three buttons are written each time, so exactly one ends up checked without relying on
    // the radio group to clear the others. A name not in the list would clear them all.
    for (const char* r : {"单选框_AES", "单选框_DES", "单选框_3DES"})
        ui::ctl(r).set_checked(std::string(r) == radio);
}

class CipherPageTest : public PageTest {
  protected:
    void SetUp() override {
        set_algorithm("单选框_AES");
        for (const char* l : {"组合框_Key类型", "组合框_Iv类型", "组合框_填充模式", "组合框_输出方式"})
            ui::ctl(l).set_current(0);
        // The mode goes through choose() and not set_current() alone: its event enables the IV
        // controls again after a test that ended in ECB.
        choose("组合框_加密模式", "CBC");
        ui::ctl("编辑框_Key").set_text({});
        ui::ctl("编辑框_iv").set_text({});
    }
    Text click(const char* button, const Text& data) {
        ui::ctl("编辑框_待加解密数据").set_text(data);
        // The old text makes an empty result meaningful: the field reads "" only if the click
        // really cleared it.
        ui::ctl("编辑框_加密结果").set_text("stale");
        ui::ctl(button).click();
        return ui::ctl("编辑框_加密结果").text();
    }
};

TEST(CipherItems, Values) {
    struct Case {
        const char* item;
        bool padding;
        const char* want;
    } cases[] = {{"   -----|Hex|------", false, "Hex"},        {"   ----|Base64|----", false, "Base64"},
                 {"   -----|ECB|-----", false, "ECB"},         {"   ---|Gladman|----", false, "Gladman"},
                 {"   -|ZeroPadding|--", true, "ZeroPadding"}, {"   --|NoPadding|---", true, "NoPadding"},
                 {"   ----|Pkcs5|-----", true, "Pkcs5"},       {"   -|ZeroPadding|--", false, ""}};
    for (auto& c : cases)
        EXPECT_EQ(cipher_item_value(c.item, c.padding), c.want) << c.item;
}

// SetUp has already run, so the selections are its own. The item counts, item texts and captions
// come from the page.
TEST_F(CipherPageTest, InitialState) {
    EXPECT_TRUE(ui::ctl("单选框_AES").checked());
    EXPECT_EQ(ui::ctl("组合框_加密模式").count(), 6);
    EXPECT_EQ(ui::ctl("组合框_填充模式").count(), 7);
    EXPECT_EQ(ui::ctl("组合框_填充模式").item(0), "   --|NoPadding|---");
    EXPECT_EQ(ui::ctl("组合框_Key类型").item(2), "   ----|Base64|----");
    EXPECT_EQ(ui::ctl("按钮7").text(), G("加密"));
    EXPECT_EQ(ui::ctl("按钮5").text(), G("生成算法"));
    // All defaults: AES, CBC, NoPadding, Hex, empty key and IV: the CBC script is built and run.
    (void)click("按钮7", "x");
    EXPECT_NE(g_cipher_script.find("mode: CryptoJS.mode.CBC,"), Text::npos);
    EXPECT_NE(g_cipher_script.find("padding: CryptoJS.pad.NoPadding"), Text::npos);
    EXPECT_NE(g_cipher_script.find("var key = CryptoJS.enc.Hex.parse(\"\");"), Text::npos);
    // 1 stands for encryption. With 0, GenerateCode gets a Decrypt call.
    EXPECT_EQ(g_cipher_last_encrypt, 1);
}

TEST_F(CipherPageTest, EcbDisablesTheIv) {
    choose("组合框_加密模式", "ECB");
    EXPECT_FALSE(ui::ctl("编辑框_iv").enabled());
    EXPECT_FALSE(ui::ctl("组合框_Iv类型").enabled());
    // Text left in the disabled field must stay out of the script, so the page can't simply use
    // whatever the field holds.
    ui::ctl("编辑框_iv").set_text("typed-before");
    choose("组合框_填充模式", "Pkcs7", true);
    (void)click("按钮7", "x");
    EXPECT_EQ(g_cipher_script.find("typed-before"), Text::npos);
    choose("组合框_加密模式", "OFB");
    EXPECT_TRUE(ui::ctl("编辑框_iv").enabled());
    EXPECT_TRUE(ui::ctl("组合框_Iv类型").enabled());
}

// Runs 3 algorithms, 6 modes, 2 output forms and 2 paddings, 72 round trips in all. Every setting
// is chosen again on each round, so none depends on the one before.
TEST_F(CipherPageTest, EncryptThenDecryptEverySetting) {
    // Quotes, a backslash and Chinese characters must all survive the way into the script and
    // back.
    const Text data = G("加解密 text \"with quotes\" \\ 中文");
    struct Alg {
        // Keys are hex and IVs plain text: 32 digits are a 16-byte AES key, 16 digits an 8-byte
        // DES key and 48 digits a 24-byte 3DES key. The IVs are one block long, 16 or 8
        // characters.
        const char* radio;
        const char* key;
        const char* iv;
    } algs[] = {{"单选框_AES", "000102030405060708090a0b0c0d0e0f", "zkxjclvbnmqaplso"},
                {"单选框_DES", "0123456789abcdef", "12345678"},
                {"单选框_3DES", "0123456789abcdeffedcba987654321089abcdef01234567", "12345678"}};
    for (auto& a : algs)
        for (const char* mode : {"CBC", "ECB", "CFB", "OFB", "CTR", "Gladman"})
            for (const char* out : {"Hex", "Base64"})
                for (const char* pad : {"Pkcs7", "Pkcs5"}) {
                    set_algorithm(a.radio);
                    ui::ctl("编辑框_Key").set_text(a.key);
                    ui::ctl("编辑框_iv").set_text(a.iv);
                    choose("组合框_Key类型", "Hex");
                    choose("组合框_Iv类型", "Utf8");
                    choose("组合框_加密模式", mode);
                    choose("组合框_填充模式", pad, true);
                    choose("组合框_输出方式", out);
                    Text enc = click("按钮7", data);
                    // An empty result is how a failed script shows, so the test stops here and
                    // doesn't go on to decrypt nothing.
                    ASSERT_FALSE(enc.empty()) << a.radio << mode << out << pad;
                    EXPECT_EQ(click("按钮6", enc), data) << a.radio << mode << out << pad;
                }
}

TEST_F(CipherPageTest, GladmanRunsTheLibrarysMode) {
    choose("组合框_加密模式", "Gladman");
    (void)click("按钮7", "x");
    // The list says "Gladman" but the library's name is CTRGladman, so this item can't be pasted
    // into the script as it stands.
    EXPECT_NE(g_cipher_script.find("CryptoJS.mode.CTRGladman"), Text::npos);
}

TEST_F(CipherPageTest, BrokenKeysEmptyTheResult) {
    choose("组合框_Key类型", "Utf8");
    choose("组合框_填充模式", "Pkcs7", true);
    // A quote in the key ends the script's string early, and a last backslash swallows the closing
    // quote. The third key alone would still form a valid string; there the quote in the IV breaks
    // the script.
    for (const char* key : {"a\"b", "a\\", "\\\"", "\"); throw 1; (\""}) {
        ui::ctl("编辑框_Key").set_text(key);
        ui::ctl("编辑框_iv").set_text("iv\"");
        EXPECT_EQ(click("按钮7", "data"), "") << key;
    }
}

TEST_F(CipherPageTest, GenerateCode) {
    // Both globals outlive a test, so they are reset here for the result not to depend on which
    // tests ran before.
    g_cipher_script.clear();
    g_cipher_last_encrypt = 0;
    ui::ctl("代码编辑框1").set_text("old");
    // Starting from another tab shows that the button itself switches to the first one.
    ui::ctl("选择夹_主控制").set_current(9);
    ui::ctl("编辑框_待加解密数据").set_text("abc");
    ui::ctl("按钮5").click();
    EXPECT_EQ(ui::ctl("代码编辑框1").text(), "");
    EXPECT_EQ(ui::ctl("编辑框_函数编辑").text(), "AES_Decrypt(\"abc\")");
    EXPECT_EQ(ui::ctl("选择夹_主控制").current(), 0);

    (void)click("按钮7", "abc");
    set_algorithm("单选框_3DES"); // the call follows the radio checked now
    ui::ctl("按钮5").click();
    EXPECT_EQ(ui::ctl("编辑框_函数编辑").text(), "TripleDES_Encrypt(\"abc\")");
    // The script was built by the encrypt click while AES was checked. The generate button shows
    // that stored text and doesn't build it again, so only the call names the new algorithm.
    EXPECT_NE(ui::ctl("代码编辑框1").text().find("function AES_Encrypt(str)"), Text::npos);
}

// SetUp leaves the HMAC fields alone, so this test fills them itself. Buttons 10, 8 and 9 give
// MD5, SHA-1 and SHA-256 in hex, and 13, 11 and 12 give the same digests in Base64.
TEST_F(CipherPageTest, HmacButtons) {
    ui::ctl("编辑框_hmacsha_key").set_text("Jefe");
    ui::ctl("编辑框_hmac待加解密").set_text("what do ya want for nothing?");
    struct Case {
        const char* button;
        const char* want;
    } cases[] = {
        {"按钮10", "750c783e6ab0b503eaa86e310a5db738"},
        {"按钮8", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {"按钮9", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"按钮12", "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM="},
        {"按钮11", "7/zfauXrL6LSdBbV8YTfnCWafHk="},
        {"按钮13", "dQx4PmqwtQPqqG4xCl23OA=="},
    };
    for (auto& c : cases) {
        ui::ctl("编辑框_hmac加密后").set_text("stale");
        ui::ctl(c.button).click();
        EXPECT_EQ(ui::ctl("编辑框_hmac加密后").text(), c.want) << c.button;
    }
}

} // namespace
