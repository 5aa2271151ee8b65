#include "platform/captcha/captcha_library.h"
#include "platform/captcha/captcha_images.h"
#include "platform/codepage.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using codepage::gbk_to_utf8;

namespace {

namespace fs = std::filesystem;
using captcha_test::render_captcha;

class CaptchaLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("captcha_lib_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        FreeAllCdsFile();
        fs::remove_all(dir_);
    }
    Text write(const std::string& name, std::string_view content) {
        Text path = (dir_ / name).string();
        files::write_file(path, content);
        return path;
    }
    Text library(const std::string& body = "whitelist=0123456789ABKMQ\npsm=7\n") {
        return write("lib.cds", "CDS 1\n" + body);
    }
    // The code read from `image`, or "<fail>" with the library's reason.
    static std::string read(int handle, const ByteSet& image) {
        char result[kCdsResultSize + 1];
        std::memset(result, ' ', sizeof result);
        if (GetVcodeFromBuffer(handle, image.data(), int(image.size()), result) != 1)
            return "<fail>" + gbk_to_utf8(CdsLastError());
        return result;
    }
    fs::path dir_;
};

TEST_F(CaptchaLibrary, ReadsCodesInEachImageFormat) {
    int h = LoadCdsFromFile(library(), "");
    ASSERT_GT(h, 0) << gbk_to_utf8(CdsLastError());
    struct Case {
        const char* code;
        const char* format;
    } cases[] = {{"4729", "PNG"}, {"1380", "PNG"}, {"AB3K", "PNG"}, {"7Q2M", "PNG"},
                 {"5566", "BMP"}, {"9021", "JPG"}, {"3847", "PPM"}};
    for (const Case& c : cases)
        EXPECT_EQ(read(h, render_captcha(c.code, c.format)), c.code) << c.format;
}

TEST_F(CaptchaLibrary, SettingsOfTheLibraryApply) {
    struct Case {
        const char* body;
        const char* code;
        const char* expect;
    } cases[] = {
        {"whitelist=0123456789\nthreshold=128\nscale=2\n", "6071", "6071"},
        {"whitelist=0123456789\npsm=8\nlength=4\n", "2468", "2468"},
        {"whitelist=0123456789\nlength=5\n", "2468", "<fail>读出的验证码长度与识别库不符"},
        // Only the listed characters are read.
        {"whitelist=0123456789\n", "AB3K", ""},
    };
    for (const Case& c : cases) {
        int h = LoadCdsFromFile(library(c.body), "");
        ASSERT_GT(h, 0) << c.body << gbk_to_utf8(CdsLastError());
        std::string got = read(h, render_captcha(c.code));
        if (*c.expect)
            EXPECT_EQ(got, c.expect) << c.body;
        else
            EXPECT_EQ(got.find_first_of("ABK"), std::string::npos) << got;
    }
}

TEST_F(CaptchaLibrary, ReadsAnImageFile) {
    int h = LoadCdsFromFile(library(), "");
    ByteSet png = render_captcha("8153");
    Text path = write("code.png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    char result[kCdsResultSize + 1] = {};
    ASSERT_EQ(GetVcodeFromFile(h, path, result), 1);
    EXPECT_STREQ(result, "8153");
    EXPECT_EQ(GetVcodeFromFile(h, path + ".missing", result), 0);
    EXPECT_EQ(gbk_to_utf8(CdsLastError()), "图像文件不存在或无法读取");
}

TEST_F(CaptchaLibrary, PasswordOpensOnlyItsLibrary) {
    Text line = cds_password_line("口令123"_gbk, "salt-bytes", 1000);
    Text path = library("whitelist=0123456789\n" + line + "\n");
    EXPECT_EQ(LoadCdsFromFile(path, "口令124"_gbk), -1);
    EXPECT_EQ(gbk_to_utf8(CdsLastError()), "识别库密码错误");
    EXPECT_EQ(LoadCdsFromFile(path, ""), -1);
    EXPECT_GT(LoadCdsFromFile(path, "口令123"_gbk), 0);
    // The file keeps a digest, never the password.
    EXPECT_EQ(line.find("口令"_gbk), Text::npos);
    // Without a password line any password opens the library.
    EXPECT_GT(LoadCdsFromFile(library(), "whatever"), 0);
}

TEST_F(CaptchaLibrary, UnreadableLibrariesAreRefusedWithTheirReason) {
    struct Case {
        std::string content;
        const char* error;
    } cases[] = {
        {"", "不是识别库文件（首行不是“CDS 1”）"},
        {"\x89PNG\r\n\x1a\n garbage", "不是识别库文件（首行不是“CDS 1”）"},
        {"CDS 2\nwhitelist=0\n", "不是识别库文件（首行不是“CDS 1”）"},
        {"CDS 1\n", "识别库缺少字符表（whitelist）"},
        {"CDS 1\nwhitelist=\n", "识别库第2行：“whitelist”的值无效"},
        {"CDS 1\nwhitelist=\xD6\xD0\xCE\xC4\n", "识别库第2行：“whitelist”的值无效"}, // GBK, not UTF-8
        {"CDS 1\nwhitelist=0\x01\n", "识别库第2行：“whitelist”的值无效"},
        {"CDS 1\nwhitelist=01\ncolour=red\n", "识别库第3行：未知的名称“colour”"},
        {"CDS 1\nwhitelist=01\nwhitelist=23\n", "识别库第3行：“whitelist”重复"},
        {"CDS 1\nwhitelist=01\njust text\n", "识别库第3行不是“名称=值”"},
        {"CDS 1\nwhitelist=01\npsm=14\n", "识别库第3行：“psm”的值无效"},
        {"CDS 1\nwhitelist=01\nlength=32\n", "识别库第3行：“length”的值无效"},
        {"CDS 1\nwhitelist=01\nscale=0\n", "识别库第3行：“scale”的值无效"},
        {"CDS 1\nwhitelist=01\nthreshold=12x\n", "识别库第3行：“threshold”的值无效"},
        {"CDS 1\nwhitelist=01\npassword=md5$1$00$00\n", "识别库第3行：“password”的值无效"},
        {"CDS 1\nwhitelist=01\npassword=pbkdf2-sha256$10$zz$" + std::string(64, '0') + "\n",
         "识别库第3行：“password”的值无效"},
        {"CDS 1\n#" + std::string(70000, 'x') + "\nwhitelist=01\n", "识别库文件过大"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadCdsFromFile(write("bad.cds", c.content), ""), -1) << c.content.substr(0, 40);
        EXPECT_EQ(gbk_to_utf8(CdsLastError()), c.error) << c.content.substr(0, 40);
    }
    EXPECT_EQ(LoadCdsFromFile((dir_ / "none.cds").string(), ""), -1);
    EXPECT_EQ(gbk_to_utf8(CdsLastError()), "识别库文件不存在或无法读取");
    // Comments, blank lines, CR LF line ends and a byte-order mark are fine.
    EXPECT_GT(LoadCdsFromFile(write("ok.cds", "\xEF\xBB\xBF"
                                              "CDS 1\r\n\r\n# digits\r\nwhitelist=01\r\n"),
                              ""),
              0);
}

TEST_F(CaptchaLibrary, BadImagesAndHandlesFailWithoutTouchingTheResult) {
    int h = LoadCdsFromFile(library(), "");
    ByteSet png = render_captcha("4729");
    ByteSet text_bytes = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    ByteSet cut(png.begin(), png.begin() + long(png.size() / 3));
    struct Case {
        int handle;
        ByteSet image;
        const char* error;
    } cases[] = {
        {h, text_bytes, "不是可识别的图像数据"},
        {h, cut, "不是可识别的图像数据"},
        {h, {}, "没有图像数据"},
        {0, png, "识别库未载入"},
        {-1, png, "识别库未载入"},
        {h + 100, png, "识别库未载入"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.handle, c.image), std::string("<fail>") + c.error);
    char result[4] = "abc";
    EXPECT_EQ(GetVcodeFromBuffer(h, nullptr, 10, result), 0);
    EXPECT_STREQ(result, "abc");
}

TEST_F(CaptchaLibrary, LongReadingsStayInsideTheBuffer) {
    int h = LoadCdsFromFile(library("whitelist=0123456789\n"), "");
    std::string code = "8172635445362718091827364554637281";
    char result[kCdsResultSize + 8];
    std::memset(result, '#', sizeof result);
    ByteSet png = render_captcha(code);
    ASSERT_EQ(GetVcodeFromBuffer(h, png.data(), int(png.size()), result), 1);
    EXPECT_EQ(std::strlen(result), std::size_t(kCdsResultSize - 1));
    EXPECT_EQ(std::string(result), code.substr(0, kCdsResultSize - 1));
    EXPECT_EQ(std::string(result + kCdsResultSize, 8), std::string(8, '#'));
}

TEST_F(CaptchaLibrary, FreeTimeOutAndWindow) {
    int a = LoadCdsFromFile(library(), "");
    int b = LoadCdsFromFile(library(), "");
    EXPECT_NE(a, b);
    // A limit far past any real read, so a slow machine does not end the read below.
    EXPECT_EQ(SetTimeOut(a, 120000), 1);
    EXPECT_EQ(SetTimeOut(a, -1), 0);
    EXPECT_EQ(SetTimeOut(0, 100), 0);
    EXPECT_EQ(read(a, render_captcha("4729")), "4729");
    // A whole page of digits takes far longer than a millisecond.
    std::string page;
    for (int i = 0; i < 30; ++i)
        page += "1234567890 ";
    EXPECT_EQ(SetTimeOut(b, 1), 1);
    EXPECT_EQ(read(b, render_captcha(page)), "<fail>识别超时");
    char result[kCdsResultSize + 1] = {};
    EXPECT_EQ(GetVcodeFromHWND(a, 1, 0, result, 0), 0);
    EXPECT_EQ(gbk_to_utf8(CdsLastError()), "不支持从窗口识别");
    EXPECT_EQ(FreeAllCdsFile(), 1);
    EXPECT_EQ(read(a, render_captcha("4729")), "<fail>识别库未载入");
    EXPECT_EQ(read(b, render_captcha("4729")), "<fail>识别库未载入");
    // Handles are not reused after a free.
    EXPECT_GT(LoadCdsFromFile(library(), ""), b);
}

} // namespace
