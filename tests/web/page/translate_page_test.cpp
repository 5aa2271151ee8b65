// The "中英翻译" page through the UI runtime, offscreen, against the loopback service stand-in.
#include "platform/codepage.h"
#include "platform/files.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"
#include "web/page/register.h"
#include "web/translate_test_server.h"
#include "web/tts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using translate_test::ServiceServer;

ui::Unit c(const char* name) {
    return ui::ctl(name);
}

class TranslatePageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        main_window_test::load_main_window(register_web_page, "编辑框_待翻译文本");
        server_ = new ServiceServer();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        ui::set_message_box_answerer(nullptr);
    }
    void SetUp() override {
        server_->clear();
        c("选择夹_主控制").set_current(2);
        c("组合框_翻译引擎").set_current(0);
        c("按钮_翻译_清空").click();
        shown_.clear();
        main_window_test::record_message_boxes(shown_);
    }
    static void translate(const Text& text) {
        c("编辑框_待翻译文本").set_text(text);
        c("按钮_翻译").click();
    }
    static ServiceServer* server_;
    std::vector<main_window_test::ShownBox> shown_;
};
ServiceServer* TranslatePageTest::server_ = nullptr;

TEST_F(TranslatePageTest, InitialState) {
    EXPECT_EQ(c("选择夹_主控制").item(2), "中英翻译"_gbk);
    ui::Unit engine = c("组合框_翻译引擎");
    ASSERT_EQ(engine.count(), 2);
    EXPECT_EQ(engine.item(0), "谷歌翻译"_gbk);
    EXPECT_EQ(engine.item(1), "百度翻译"_gbk);
    ui::Unit kind = c("组合框_翻译类型");
    ASSERT_EQ(kind.count(), 1);
    EXPECT_EQ(kind.item(0), "自动识别"_gbk);
    EXPECT_EQ(kind.current(), 0);
    struct Caption {
        const char* button;
        const char* text;
    } captions[] = {{"按钮_翻译", "翻译"}, {"按钮_朗读", "朗读"}, {"按钮_复制", "复制"},
                    {"按钮_交换", "交换"}, {"按钮_粘贴", "粘贴"}, {"按钮_翻译_清空", "清空"}};
    for (const Caption& b : captions)
        EXPECT_EQ(c(b.button).text(), codepage::utf8_to_gbk(b.text)) << b.button;
}

TEST_F(TranslatePageTest, EachEngineFillsTheTranslation) {
    translate("hello world");
    EXPECT_EQ(c("编辑框_翻译后文本").text(), "你好，世界"_gbk);
    auto log = server_->log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("/translate_a/single?client=t&sl=en&tl=zh-CN&hl=en", 0), 0u) << log[0];

    c("组合框_翻译引擎").set_current(1);
    c("编辑框_翻译后文本").set_text("old");
    translate("hello");
    EXPECT_EQ(c("编辑框_翻译后文本").text(), "你好，世界"_gbk);
    log = server_->log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("/api/trans/vip/translate?q=hello&from=auto&to=zh&appid=", 0), 0u) << log[1];

    // A reply without its closing marker empties the box.
    translate("noclose");
    EXPECT_EQ(c("编辑框_翻译后文本").text(), "");
    EXPECT_TRUE(shown_.empty());
}

TEST_F(TranslatePageTest, NoEngineChosenDoesNothing) {
    c("组合框_翻译引擎").set_current(-1);
    c("编辑框_翻译后文本").set_text("kept");
    translate("hello");
    EXPECT_EQ(c("编辑框_翻译后文本").text(), "kept");
    EXPECT_TRUE(server_->log().empty());
}

TEST_F(TranslatePageTest, PasteSwapClear) {
    ui::set_clipboard_text("剪贴板 text"_gbk);
    c("按钮_粘贴").click();
    EXPECT_EQ(c("编辑框_待翻译文本").text(), "剪贴板 text"_gbk);
    c("编辑框_翻译后文本").set_text("译文"_gbk);
    c("按钮_交换").click();
    EXPECT_EQ(c("编辑框_待翻译文本").text(), "译文"_gbk);
    EXPECT_EQ(c("编辑框_翻译后文本").text(), "剪贴板 text"_gbk);
    c("按钮_翻译_清空").click();
    EXPECT_EQ(c("编辑框_待翻译文本").text(), "");
    EXPECT_EQ(c("编辑框_翻译后文本").text(), "");
}

TEST_F(TranslatePageTest, CopyPutsTheTranslationOnTheClipboardEvenWhenEmpty) {
    for (const Text& translation : {"你好"_gbk, Text()}) {
        shown_.clear();
        ui::set_clipboard_text("before");
        c("编辑框_翻译后文本").set_text(translation);
        c("按钮_复制").click();
        EXPECT_EQ(ui::clipboard_text(), translation);
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].text, "数据复制成功"_gbk);
        EXPECT_EQ(shown_[0].title, "数据复制："_gbk);
        EXPECT_EQ(shown_[0].flags, ui::MB_ICONINFORMATION);
    }
}

TEST_F(TranslatePageTest, SpeakReadsTheTranslationThroughTheSecondService) {
    c("编辑框_翻译后文本").set_text("你好"_gbk);
    c("按钮_朗读").click();
    auto log = server_->log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("/V2/Http.svc/Speak?language=zh-CN&appid=", 0), 0u) << log[0];
    EXPECT_TRUE(tts_file_exists(server_->temp_folder() + "b94ae3c6d892b29cf48d9bea819b27b9.mp3"));
    c("按钮_朗读").click(); // from the cache
    EXPECT_EQ(server_->log().size(), 1u);
}

} // namespace
