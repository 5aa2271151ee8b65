// The "验证码识别" page through the UI runtime, offscreen, against a loopback server.
#include "platform/captcha/captcha_images.h"
#include "platform/captcha/captcha_library.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"
#include "web/captcha_recognizer.h"
#include "web/page/captcha_page.h"
#include "web/page/captcha_test_server.h"
#include "web/page/register.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using captcha_test::render_captcha;
using codepage::gbk_to_utf8;

ui::Unit c(const char* name) {
    return ui::ctl(name);
}

struct Shown {
    std::string text, title;
    int flags = 0;
};

class CaptchaPageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        main_window_test::load_main_window(register_web_page, "编辑框_识别库路径");
    }
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("captcha_page_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        library_ = write("digits.cds", "CDS 1\nwhitelist=0123456789ABKMQ\n");
        ui::set_message_box_answerer([this](const Text& text, const Text& title, int flags) {
            shown_.push_back({gbk_to_utf8(text), gbk_to_utf8(title), flags});
            return ui::IDOK;
        });
        ui::set_file_dialog_answerer([this](bool, const Text& title) {
            dialog_titles_.push_back(gbk_to_utf8(title));
            return answer_;
        });
        ui::ctl("选择夹_主控制").set_current(7);
        g_captcha_library = 0;
        g_captcha_last_ms = g_captcha_total_ms = g_captcha_count = g_captcha_successes = 0;
        for (const char* box : {"编辑框_识别库路径", "编辑框_识别库密码", "编辑框_验证码地址",
                                "编辑框_验证码Cookies", "编辑框_验证码协议头", "画板_识别结果"})
            c(box).set_text({});
    }
    void TearDown() override {
        ui::set_message_box_answerer(nullptr);
        ui::set_file_dialog_answerer(nullptr);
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
    void load_library(const Text& path) {
        c("编辑框_识别库路径").set_text(path);
        c("按钮_载入识别库").click();
    }
    static std::string result() { return gbk_to_utf8(c("画板_识别结果").text()); }

    fs::path dir_;
    Text library_;
    Text answer_;
    std::vector<Shown> shown_;
    std::vector<std::string> dialog_titles_;
};

TEST_F(CaptchaPageTest, PageShowsItsControls) {
    EXPECT_EQ(gbk_to_utf8(c("选择夹_主控制").item(7)), "验证码识别");
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"按钮_指定路径", "选择识别库"},     {"按钮_载入识别库", "载入识别库"},
        {"按钮_载入图像", "识别本地图"},     {"按钮_图像识别", "识别网络图"},
        {"按钮_图像识别1", "生成识别代码"},  {"分组框5", "识别效果"},
        {"标签_识别结果", "识别结果："},     {"超级按钮_标记正确", "√"},
        {"超级按钮_标记失败", "×"},          {"超级按钮_识别统计", "∑"},
        {"标签_识别库路径", "识别库路径："}, {"标签_验证码Cookies", "Cookies："},
        {"标签_新纪元代码", "生成代码："},
    };
    for (const Case& k : cases)
        EXPECT_EQ(gbk_to_utf8(c(k.name).text()), k.text) << k.name;
    EXPECT_EQ(gbk_to_utf8(c("超级按钮_标记正确").get_text("tooltip")), "统计功能：标记识别正确");
    EXPECT_EQ(gbk_to_utf8(c("超级按钮_识别统计").get_text("tooltip")), "统计功能：计算识别成功率");
    for (const char* name : {"编辑框_验证码地址", "动画框1", "动画物体1", "画板_识别结果"})
        EXPECT_TRUE(c(name).valid()) << name;
    EXPECT_TRUE(c("编辑框_识别库路径").visible());
    EXPECT_FALSE(c("编辑框_新纪元代码").visible()); // until 生成识别代码 is pressed
}

TEST_F(CaptchaPageTest, ChoosingALibrarySetsThePath) {
    answer_ = "/somewhere/lib.cds";
    c("按钮_指定路径").click();
    EXPECT_EQ(c("编辑框_识别库路径").text(), "/somewhere/lib.cds");
    ui::Unit dialog = c("通用对话框1");
    EXPECT_EQ(gbk_to_utf8(dialog.get_text("filter")), "识别库(*.cds)|*.cds|所有文件(*.*)|*.*");
    EXPECT_EQ(dialog.get_text("initial_dir"), files::run_directory() + "/Output");
    EXPECT_EQ(dialog_titles_, std::vector<std::string>{"指定识别库所在路径"});
    answer_.clear(); // cancelled: nothing changes
    c("按钮_指定路径").click();
    EXPECT_EQ(c("编辑框_识别库路径").text(), "/somewhere/lib.cds");
}

TEST_F(CaptchaPageTest, LoadingALibraryTellsTheOutcome) {
    Text locked = write("locked.cds", "CDS 1\nwhitelist=01\n" + cds_password_line("pw", "salt", 1000) + "\n");
    struct Case {
        Text path, password;
        bool ok;
    } cases[] = {
        {library_, "", true},
        {locked, "pw", true},
        {locked, "wrong", false},
        {write("corrupt.cds", "CDS 1\nwhitelist=01\npsm=99\n"), "", false},
        {(dir_ / "missing.cds").string(), "", false},
    };
    for (const Case& k : cases) {
        shown_.clear();
        c("编辑框_识别库密码").set_text(k.password);
        load_library(k.path);
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].text, k.ok ? "识别库载入成功！" : "识别库载入失败！") << k.path;
        EXPECT_EQ(shown_[0].title, "墨舟编程助手：");
        EXPECT_EQ(shown_[0].flags, ui::MB_ICONINFORMATION);
        if (k.ok)
            EXPECT_GT(g_captcha_library, 0);
        else
            EXPECT_EQ(g_captcha_library, -1);
    }
}

// Each download gives another code; the one shown must be the one read, fetched once with the
// page's cookies and headers, which stay as typed.
TEST_F(CaptchaPageTest, RecognisesTheDownloadedImageWithCookiesAndHeaders) {
    load_library(library_);
    std::vector<ByteSet> images = {render_captcha("4729"), render_captcha("AB3K")};
    captcha_test::CaptchaServer server(images);
    shown_.clear();
    c("编辑框_验证码地址").set_text(server.url());
    c("编辑框_验证码Cookies").set_text("sid=abc; lang=zh");
    c("编辑框_验证码协议头").set_text("X-Captcha: yes\r\nReferer: http://127.0.0.1/login");
    c("按钮_图像识别").click();
    EXPECT_EQ(result(), "4729");
    c("按钮_图像识别").click();
    EXPECT_EQ(result(), "AB3K");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& r : requests) {
        EXPECT_NE(r.find("Cookie: sid=abc; lang=zh\r\n"), std::string::npos) << r;
        EXPECT_NE(r.find("X-Captcha: yes\r\n"), std::string::npos) << r;
        EXPECT_NE(r.find("Referer: http://127.0.0.1/login\r\n"), std::string::npos) << r;
    }
    EXPECT_EQ(c("编辑框_验证码Cookies").text(), "sid=abc; lang=zh");
    EXPECT_EQ(c("编辑框_验证码协议头").text(), "X-Captcha: yes\r\nReferer: http://127.0.0.1/login");
    EXPECT_GT(c("动画物体1").get_int("picture_width"), 0);
    EXPECT_GE(g_captcha_last_ms, 0);
    EXPECT_TRUE(shown_.empty());
}

TEST_F(CaptchaPageTest, FailedRecognitionsDrawAnEmptyResultQuietly) {
    captcha_test::CaptchaServer server({render_captcha("4729")});
    captcha_test::CaptchaServer text_server({ByteSet{'<', 'h', 't', 'm', 'l', '>'}});
    struct Case {
        const char* what;
        bool load;
        std::string url;
    } cases[] = {
        {"no library loaded (handle 0)", false, server.url()},
        {"not an image", true, text_server.url()},
        {"nobody listening", true, "http://127.0.0.1:1/captcha.png"},
        {"empty URL", true, ""},
    };
    for (const Case& k : cases) {
        g_captcha_library = 0;
        if (k.load) load_library(library_);
        shown_.clear();
        c("画板_识别结果").set_text("old");
        c("编辑框_验证码地址").set_text(k.url);
        c("按钮_图像识别").click();
        EXPECT_EQ(result(), "") << k.what;
        EXPECT_TRUE(shown_.empty()) << k.what;
    }
    // After a failed load the handle is -1 and recognition fails the same way.
    load_library((dir_ / "missing.cds").string());
    c("编辑框_验证码地址").set_text(server.url());
    c("按钮_图像识别").click();
    EXPECT_EQ(result(), "");
}

TEST_F(CaptchaPageTest, RecognisesALocalImage) {
    load_library(library_);
    answer_ = write("code.png", render_captcha("7Q2M"));
    c("按钮_载入图像").click();
    EXPECT_EQ(result(), "7Q2M");
    ui::Unit dialog = c("通用对话框1");
    EXPECT_EQ(gbk_to_utf8(dialog.get_text("filter")), "图像文件(*.bmp;*.jpg;*.gif;*.png;*.tif)|*.bmp;*.jpg;*."
                                                      "jpeg;*.gif;*.png;*.tif;*.tiff|所有文件(*.*)|*.*");
    EXPECT_EQ(dialog.get_text("initial_dir"), files::run_directory());
    EXPECT_EQ(dialog_titles_.back(), "指定要载入的图片路径");

    answer_.clear(); // cancelled: the last result stays
    c("按钮_载入图像").click();
    EXPECT_EQ(result(), "7Q2M");

    answer_ = write("notes.png", "just some text, not a picture");
    c("按钮_载入图像").click();
    EXPECT_EQ(result(), "");
    EXPECT_TRUE(shown_.size() == 1); // only the library's load message
}

TEST_F(CaptchaPageTest, MarksCountEveryClick) {
    g_captcha_last_ms = 120;
    c("超级按钮_标记正确").click();
    c("超级按钮_标记正确").click(); // the same recognition twice
    g_captcha_last_ms = 60;
    c("超级按钮_标记失败").click();
    EXPECT_EQ(g_captcha_count, 3);
    EXPECT_EQ(g_captcha_successes, 2);
    EXPECT_EQ(g_captcha_total_ms, 300);
    c("超级按钮_识别统计").click();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].title, "项目统计");
    EXPECT_EQ(shown_[0].flags, ui::MB_ICONINFORMATION);
    EXPECT_EQ(shown_[0].text, "当前验证码项目识别概率统计如下：\r\n平均识别用时：100毫秒\r\n识别次数：3\r\n"
                              "成功次数：2\r\n错误次数：1\r\n识别概率：66.67%");
}

TEST_F(CaptchaPageTest, StatisticsText) {
    struct Case {
        int total, count, successes;
        const char* expect;
    } cases[] = {
        {1000, 4, 3, "平均识别用时：250毫秒\r\n识别次数：4\r\n成功次数：3\r\n错误次数：1\r\n识别概率：75%"},
        {0, 0, 0, "平均识别用时：0毫秒\r\n识别次数：0\r\n成功次数：0\r\n错误次数：0\r\n识别概率：0%"},
        {999, 8, 1, "平均识别用时：124毫秒\r\n识别次数：8\r\n成功次数：1\r\n错误次数：7\r\n识别概率：12.5%"},
        {10, 3, 1, "平均识别用时：3毫秒\r\n识别次数：3\r\n成功次数：1\r\n错误次数：2\r\n识别概率：33.33%"},
        {10, 200000, 199999,
         "平均识别用时：0毫秒\r\n识别次数：200000\r\n成功次数：199999\r\n错误次数：1\r\n识别概率：100%"},
        {10, 8000, 1,
         "平均识别用时：0毫秒\r\n识别次数：8000\r\n成功次数：1\r\n错误次数：7999\r\n识别概率：0.01%"},
    };
    for (const Case& k : cases) {
        g_captcha_total_ms = k.total;
        g_captcha_count = k.count;
        g_captcha_successes = k.successes;
        EXPECT_EQ(gbk_to_utf8(captcha_statistics_text()),
                  std::string("当前验证码项目识别概率统计如下：\r\n") + k.expect);
    }
}

TEST_F(CaptchaPageTest, GeneratedRoutineShowsOnRequest) {
    const char* expected =
        ".版本 2\r\n"
        "\r\n"
        ".子程序 新纪元_验证码识别, 文本型, , 本代码由墨舟编程助手新纪元生成，请配合墨舟模块使用\r\n"
        ".参数 图片数据, 字节集\r\n"
        ".参数 识别库代号, 整数型\r\n"
        ".参数 识别库路径, 文本型\r\n"
        ".参数 识别库密码, 文本型\r\n"
        ".局部变量 识别结果, 文本型\r\n"
        ".局部变量 时间, 整数型\r\n"
        ".局部变量 新纪元, 类_新纪元识别\r\n"
        "\r\n"
        "识别库代号 ＝ 新纪元.载入识别库 (识别库路径, 识别库密码)\r\n"
        ".如果真 (识别库代号 ≠ -1)\r\n"
        "    时间 ＝ 取启动时间 ()\r\n"
        "    识别结果 ＝ 新纪元.字节集识别 (图片数据, 识别库代号)\r\n"
        "    识别用时 ＝ 取启动时间 () － 时间\r\n"
        "    返回 (识别结果)\r\n"
        ".如果真结束\r\n"
        "信息框 (“识别库载入失败！”, #信息图标, “墨舟编程助手：”, )\r\n"
        "新纪元.释放所有载入的识别库 ()\r\n";
    ui::Unit box = c("编辑框_新纪元代码");
    box.set_visible(false);
    box.set_text({});
    c("按钮_图像识别1").click();
    EXPECT_TRUE(box.visible());
    EXPECT_EQ(gbk_to_utf8(box.text()), expected);
    box.set_text("edited");
    c("按钮_图像识别1").click();
    EXPECT_EQ(gbk_to_utf8(box.text()), expected);
}

} // namespace
