// CaptchaRecognizer over the captcha library, with images drawn in the test.
#include "platform/captcha/captcha_images.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "script/script_engine.h"
#include "web/captcha_recognizer.h"
#include "web/page/captcha_test_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using captcha_test::render_captcha;

class CaptchaRecognizerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("captcha_rec_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        library_ = write("digits.cds", "CDS 1\nwhitelist=0123456789ABKMQ\n");
        apartments_ = com_apartment_count();
    }
    void TearDown() override {
        // Every call leaves the apartment it entered.
        EXPECT_EQ(com_apartment_count(), apartments_);
        fs::remove_all(dir_);
    }
    Text write(const std::string& name, const ByteSet& bytes) {
        Text path = (dir_ / name).string();
        files::write_file(path, bytes);
        return path;
    }
    Text write(const std::string& name, std::string_view text) {
        return write(name, ByteSet(text.begin(), text.end()));
    }

    CaptchaRecognizer r_;
    fs::path dir_;
    Text library_;
    int apartments_ = 0;
};

TEST_F(CaptchaRecognizerTest, RecognisesBytesFilesAndUrls) {
    int h = r_.load_library(library_, "");
    ASSERT_GT(h, 0);
    EXPECT_EQ(r_.recognize_bytes(render_captcha("4729"), h), "4729");
    EXPECT_EQ(r_.recognize_file(write("a.png", render_captcha("AB3K")), h), "AB3K");

    ByteSet png = render_captcha("1380");
    captcha_test::CaptchaServer server({png});
    ByteSet image;
    EXPECT_EQ(r_.recognize_url(server.url(), &image, h), "1380");
    EXPECT_EQ(image, png);
    // A plain GET: no cookies.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].find("Cookie:"), std::string::npos);
    EXPECT_EQ(r_.recognize_url(server.url(), nullptr, h), "1380");
}

TEST_F(CaptchaRecognizerTest, FailuresGiveEmptyText) {
    int h = r_.load_library(library_, "");
    ByteSet png = render_captcha("4729");
    EXPECT_EQ(r_.load_library(write("bad.cds", "not a library"), ""), -1);
    EXPECT_EQ(r_.load_library((dir_ / "missing.cds").string(), ""), -1);
    EXPECT_EQ(r_.recognize_bytes(png, 0), ""); // nothing loaded yet passes handle 0
    EXPECT_EQ(r_.recognize_bytes(png, -1), "");
    EXPECT_EQ(r_.recognize_bytes(ByteSet{'<', 'h', 't', 'm', 'l', '>'}, h), "");
    EXPECT_EQ(r_.recognize_bytes({}, h), "");
    EXPECT_EQ(r_.recognize_file((dir_ / "missing.png").string(), h), "");
    ByteSet image{1, 2, 3};
    EXPECT_EQ(r_.recognize_url("", &image, h), "");
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(r_.recognize_url("http://127.0.0.1:1/x.png", &image, h), "");
    EXPECT_EQ(r_.recognize_window(h, 0, 0, 0), "");
}

TEST_F(CaptchaRecognizerTest, TimeOutAndFree) {
    int h = r_.load_library(library_, "");
    EXPECT_TRUE(r_.set_timeout(h, 120000)); // far past any real read, even on a busy machine
    EXPECT_FALSE(r_.set_timeout(h, -5));
    EXPECT_FALSE(r_.set_timeout(0, 100));
    EXPECT_EQ(r_.recognize_bytes(render_captcha("5566"), h), "5566");
    r_.free_libraries();
    EXPECT_EQ(r_.recognize_bytes(render_captcha("5566"), h), "");
}

TEST_F(CaptchaRecognizerTest, ResultFitsTheThirtyTwoByteBuffer) {
    int h = r_.load_library(write("long.cds", "CDS 1\nwhitelist=0123456789\n"), "");
    std::string code = "8172635445362718091827364554637281";
    EXPECT_EQ(r_.recognize_bytes(render_captcha(code), h), code.substr(0, 31));
}

TEST_F(CaptchaRecognizerTest, ShippedExampleLibraryLoads) {
    Text example = Text(TOOLBOX_SOURCE_DIR) + "/src/data/config/示例识别库.cds"_gbk;
    int h = r_.load_library(example, "");
    ASSERT_GT(h, 0);
    EXPECT_EQ(r_.recognize_bytes(render_captcha("7Q2M"), h), "7Q2M");
}

} // namespace
