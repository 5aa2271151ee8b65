// The "正则调试" page through the UI runtime, offscreen.
#include "fixtures/http/test_server.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "regex_extra_test_env.h"
#include "regexjson/page/regex_page.h"
#include "regexjson/page/register.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"

#include <QApplication>
#include <QTableView>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Loads the main window with every fragment of this subsystem before any suite runs.
class MainWindowEnvironment : public ::testing::Environment {
  public:
    // Runs before the first suite, so ensure_main_window() in the other suites of this binary
    // finds a valid window and does not load a second one.
    void SetUp() override { main_window_test::load_main_window(register_regexjson_page); }
};
// The comma expression registers the environment during static initialisation, before the tests
// are run, and leaves true in the constant. GoogleTest takes ownership of the object, so nothing
// here deletes it.
const bool kEnvironment = (::testing::AddGlobalTestEnvironment(new MainWindowEnvironment), true);

// Literals in this source are UTF-8 while the controls, message boxes and ini keys hold GBK. Pure
// ASCII has the same bytes in both, which is why some tests pass it without this call.
Text gbk(const char* utf8) {
    return codepage::utf8_to_gbk(utf8);
}

class RegexPageTest : public ::testing::Test {
  protected:
    // Gives each test an empty run directory, so settings saved by one test are not read by the
    // next. The run directory is set before config_directory() is asked for, as the configuration
    // folder has to be created under the new one. The flag and the input panel belong to the whole
    // process and are put back by hand.
    void SetUp() override {
        // A writable array, because mkdtemp replaces the XXXXXX in place.
        char dir_template[] = "/tmp/regex_page_XXXXXX";
        dir_ = mkdtemp(dir_template);
        files::set_run_directory(dir_);
        files::make_directory(files::config_directory());
        ui::ctl("选择夹_主控制").set_current(5);
        main_window_test::record_message_boxes(boxes);
        g_source_from_url = false;
        ui::ctl("图片框_输入框").set_visible(false);
    }
    void TearDown() override {
        // Both answerers can hold references to the fixture or to locals of a test, which are gone
        // after this, so they are removed first.
        ui::set_message_box_answerer(nullptr);
        ui::set_file_dialog_answerer(nullptr);
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // Pumps the UI thread until one more of the page's worker threads has finished.
    static void wait_for_thread(int done_before) {
        // The limit turns a worker that never ends into a failed expectation instead of a hung
        // test run.
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // done_before has to be read before the click that starts the thread; read later, it could
        // already include that thread and the wait would run to the limit. Passing before + 1
        // waits for two threads.
        while (g_regex_threads_done <= done_before && std::chrono::steady_clock::now() < give_up)
            ui::process_pending_messages();
        // One more round delivers what the worker posted just before it raised the counter.
        ui::process_pending_messages();
    }
    // Sets every input of a run, clicks 匹配 and returns when the worker is done, so results can be
    // read straight away. It overwrites the pattern, the source and three choice boxes left by
    // earlier steps.
    static void match(const Text& pattern, const Text& source, bool global = true, bool multiline = true,
                      bool case_sensitive = false) {
        ui::ctl("编辑框_正则文本").set_text(pattern);
        ui::ctl("编辑框_源文本").set_text(source);
        ui::ctl("选择框_全局").set_checked(global);
        ui::ctl("选择框_多行模式").set_checked(multiline);
        ui::ctl("选择框_区分大小写").set_checked(case_sensitive);
        int before = g_regex_threads_done;
        ui::ctl("超级按钮_匹配").click();
        wait_for_thread(before);
    }
    // Column titles of the result list, read from its view (the runtime has no title getter).
    static std::vector<std::string> column_titles() {
        std::vector<std::string> out;
        for (QWidget* w : QApplication::allWidgets()) {
            auto* view = qobject_cast<QTableView*>(w);
            // The result list is recognised by its second column title, 匹配文本. If no table has it,
            // the returned vector is empty and the comparison in the test fails.
            if (!view || !view->model() || view->model()->columnCount() < 2 ||
                view->model()->headerData(1, Qt::Horizontal).toString() != QString::fromUtf8("匹配文本"))
                continue;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                out.push_back(view->model()->headerData(c, Qt::Horizontal).toString().toStdString());
            break;
        }
        return out;
    }
    static Text cell(int row, int column) { return ui::ctl("超级列表框_匹配结果").cell(row, column); }
    // Reads from the config.ini in this test's own directory, so a value found there was written
    // during the test.
    static Text setting(const char* key) {
        return ini::read(files::config_path("config.ini"), gbk("正则调试"), gbk(key));
    }

    std::string dir_;
    std::vector<main_window_test::ShownBox> boxes;
};

TEST_F(RegexPageTest, EmptyPatternIsRefused) {
    ui::ctl("编辑框_正则文本").set_text("");
    int before = g_regex_threads_done;
    ui::ctl("超级按钮_匹配").click();
    // The refusal comes within the click itself, so there is no thread to wait for, and the
    // counter below stays where it was.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, gbk("【正则语句】不能为空！"));
    EXPECT_EQ(boxes[0].title, gbk("提示"));
    EXPECT_EQ(boxes[0].flags, ui::MB_ICONINFORMATION);
    EXPECT_EQ(g_regex_threads_done, before);
}

TEST_F(RegexPageTest, RowsAndSubmatchColumns) {
    match(gbk("(\\d+)-(\\d+)"), gbk("1-2 中 3-4\r\n55-66"));
    EXPECT_EQ(ui::ctl("选择夹3").current(), 2);
    EXPECT_TRUE(ui::ctl("超级按钮_匹配").enabled());
    ui::Unit list = ui::ctl("超级列表框_匹配结果");
    ASSERT_EQ(list.count(), 3);
    // The row number and the whole match take two columns and each group adds one: 2 + 2 = 4 here,
    // and 2 + 1 = 3 for the one-group pattern below.
    ASSERT_EQ(list.column_count(), 4);
    const char* expected[3][4] = {{"1", "1-2", "1", "2"}, {"2", "3-4", "3", "4"}, {"3", "55-66", "55", "66"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(cell(r, c), gbk(expected[r][c])) << r << "," << c;
    // A one-group pattern afterwards keeps only the first sub-match column.
    match(gbk("(\\d+)-"), gbk("7-8"));
    EXPECT_EQ(list.column_count(), 3);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(cell(0, 2), "7");
}

TEST_F(RegexPageTest, SubmatchColumnTitles) {
    match(gbk("(a)(b)"), gbk("ab ab"));
    EXPECT_EQ(column_titles(), (std::vector<std::string>{"序号", "匹配文本", "子匹配文本1", "子匹配文本2"}));
    match(gbk("(a)b"), gbk("ab"));
    EXPECT_EQ(column_titles(), (std::vector<std::string>{"序号", "匹配文本", "子匹配文本1"}));
}

TEST_F(RegexPageTest, NoMatchAndFailures) {
    match(gbk("x"), gbk("abc"));
    ui::Unit list = ui::ctl("超级列表框_匹配结果");
    // A run without a match still fills one row, with the failure text in the match column and no
    // number. A count of 1 alone therefore does not prove a match.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(cell(0, 1), gbk("匹配失败"));
    EXPECT_EQ(cell(0, 0), "");

    // A pattern that does not compile leaves the list as it was.
    match(gbk("(b"), gbk("abc"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, gbk("【正则创建失败】请检查正则语句是否有误！"));
    EXPECT_EQ(boxes[0].title, gbk("提示"));
    // This row is left over from the search for x above.
    EXPECT_EQ(cell(0, 1), gbk("匹配失败"));
    EXPECT_TRUE(ui::ctl("超级按钮_匹配").enabled());

    // One that backtracks without end is stopped, with its own message.
    match(gbk("(a+)+b"), Text(40, 'a') + "cb");
    // A run of 40 letters can be divided among the nested repeats in 2^39 ways, and the c after it
    // makes every one of them fail.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, gbk("【正则匹配中止】回溯次数超出限制，请检查正则语句是否有误！"));
    EXPECT_TRUE(ui::ctl("超级按钮_匹配").enabled());
}

// A pattern that backtracks heavily at every match, through 匹配 and through the replace
// panel: each ends with the abort message, and the page goes on working.
TEST_F(RegexPageTest, HeavyBacktrackingAtEveryMatchIsStopped) {
    // At each run of 22 letters the first alternative can be divided in 2^21 ways, and none
    // succeeds because a b follows instead of the end. Only then does the second alternative match
    // that b, so the cost comes back before every match rather than once.
    const Text block = Text(22, 'a') + "b";
    for (int n : {100, 1000, 45000}) {
        Text source;
        for (int i = 0; i < n; ++i)
            source += block;
        // Emptied for each size, so the counts of 1 and 2 below hold in every round.
        boxes.clear();
        match("(a+)+$|b", source);
        ASSERT_EQ(boxes.size(), 1u) << n;
        EXPECT_EQ(boxes[0].text, gbk("【正则匹配中止】回溯次数超出限制，请检查正则语句是否有误！")) << n;
        EXPECT_TRUE(ui::ctl("超级按钮_匹配").enabled()) << n;

        // The replace takes its pattern and source from the same boxes that match() has just
        // filled.
        ui::ctl("超级按钮_替换").click();
        ui::ctl("编辑框_输入框").set_text("x");
        ui::ctl("超级按钮_输入框_确认").click();
        // Checked right after the click, without waiting for a worker thread.
        ASSERT_EQ(boxes.size(), 2u) << n;
        EXPECT_EQ(boxes[1].text, boxes[0].text) << n;
        EXPECT_EQ(ui::ctl("编辑框_替换结果").text(), "") << n;

        // Every block holds exactly one b, so a plain pattern on the same source gives n rows. The
        // box count staying at 2 shows that this run ended without a message.
        match("b", source);
        EXPECT_EQ(boxes.size(), 2u) << n;
        EXPECT_EQ(ui::ctl("超级列表框_匹配结果").count(), n);
        EXPECT_EQ(cell(n - 1, 1), "b");
    }
}

// Two runs started back to back: the list shows one run's result whole, its columns with its
// rows, whichever run comes last (and whatever columns the list had before).
TEST_F(RegexPageTest, TwoQuickRunsLeaveOneRunsColumns) {
    // Line i reads k<i>=v<i>, so the last row should carry number 20000 and 19999 in both
    // sub-match columns.
    Text source;
    for (int i = 0; i < 20000; ++i)
        source += "k" + std::to_string(i) + "=v" + std::to_string(i) + "\r\n";
    ui::ctl("编辑框_源文本").set_text(source);
    ui::ctl("选择框_全局").set_checked(true);
    ui::ctl("选择框_多行模式").set_checked(true);
    ui::Unit list = ui::ctl("超级列表框_匹配结果");
    for (int round = 0; round < 8; ++round) {
        // Three groups leave five columns behind in odd rounds, while the runs below need four.
        // This call also replaces the pattern and the source, which is why both are set again
        // afterwards.
        if (round % 2) match("(k)(\\d+)=v(\\d+)", "k1=v1"); // a list with more columns before
        ui::ctl("编辑框_正则文本").set_text("k(\\d+)=v(\\d+)");
        ui::ctl("编辑框_源文本").set_text(source);
        // Read once before both clicks, as the first worker may finish before a later reading.
        int before = g_regex_threads_done;
        ui::ctl("超级按钮_匹配").click();
        ui::ctl("超级按钮_匹配").click();
        // Returns when the counter has reached before + 2, that is, when both runs are over.
        wait_for_thread(before + 1);
        ASSERT_EQ(list.column_count(), 4) << round;
        EXPECT_EQ(column_titles(),
                  (std::vector<std::string>{"序号", "匹配文本", "子匹配文本1", "子匹配文本2"}))
            << round;
        ASSERT_EQ(list.count(), 20000) << round;
        EXPECT_EQ(cell(19999, 0), "20000");
        EXPECT_EQ(cell(19999, 2), "19999");
        EXPECT_EQ(cell(19999, 3), "19999");
        EXPECT_TRUE(ui::ctl("超级按钮_匹配").enabled());
    }
}

TEST_F(RegexPageTest, AHundredThousandMatches) {
    // One match per letter, so row 99999 is the last and shows number 100000.
    match("a", Text(100000, 'a'));
    ui::Unit list = ui::ctl("超级列表框_匹配结果");
    ASSERT_EQ(list.count(), 100000);
    EXPECT_EQ(cell(99999, 0), "100000");
    EXPECT_EQ(cell(99999, 1), "a");
}

TEST_F(RegexPageTest, SettingsRoundTripThroughStartUp) {
    // The pattern does not occur in the source, yet its settings are expected on disk: saving does
    // not depend on finding a match. The line break in the pattern is stored as a marker, since an
    // ini value takes up a single line.
    match(gbk("第一行\r\n(第二行)"), gbk("源文本 中文"), true, false, true);
    EXPECT_EQ(setting("正则文本"), gbk("第一行【#换行符标志】(第二行)"));
    EXPECT_EQ(setting("全局"), gbk("真"));
    EXPECT_EQ(setting("多行模式"), gbk("假"));
    EXPECT_EQ(setting("区分大小写"), gbk("真"));
    // The source text has a file of its own and is kept as it is, not as an ini value.
    auto saved = files::read_file(files::config_path(gbk("正则调试源文本.txt")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(to_text(*saved), gbk("源文本 中文"));
    ini::write(files::config_path("config.ini"), gbk("正则调试"), gbk("树型框可视"), gbk("真"));
    ini::write(files::config_path("config.ini"), gbk("正则调试"), gbk("替换引号"), gbk("真"));

    // Sets the controls to the opposite of what was saved, so that the checks below pass only if
    // the start-up thread restores them.
    ui::ctl("编辑框_正则文本").set_text("");
    ui::ctl("编辑框_源文本").set_text("");
    ui::ctl("选择框_全局").set_checked(false);
    ui::ctl("选择框_区分大小写").set_checked(false);
    ui::ctl("选择框_多行模式").set_checked(true);
    regex_extra_test::run_start_up_thread();
    EXPECT_EQ(ui::ctl("编辑框_正则文本").text(), gbk("第一行\r\n(第二行)"));
    EXPECT_EQ(ui::ctl("编辑框_源文本").text(), gbk("源文本 中文"));
    EXPECT_TRUE(ui::ctl("选择框_全局").checked());
    EXPECT_FALSE(ui::ctl("选择框_多行模式").checked());
    EXPECT_TRUE(ui::ctl("选择框_区分大小写").checked());
    EXPECT_TRUE(ui::ctl("选择框_替换引号").checked());
    EXPECT_TRUE(ui::ctl("树型框1").visible());
}

TEST_F(RegexPageTest, StartUpWithoutConfigurationClearsEverything) {
    ui::ctl("编辑框_正则文本").set_text("x");
    ui::ctl("编辑框_源文本").set_text("y");
    ui::ctl("选择框_全局").set_checked(true);
    ui::ctl("选择框_替换引号").set_checked(true);
    // The run directory is new and holds no config.ini, so missing settings have to read as empty,
    // unticked and hidden, whatever the controls showed before.
    regex_extra_test::run_start_up_thread();
    EXPECT_EQ(ui::ctl("编辑框_正则文本").text(), "");
    EXPECT_EQ(ui::ctl("编辑框_源文本").text(), "");
    for (const char* box : {"选择框_全局", "选择框_多行模式", "选择框_区分大小写", "选择框_替换引号"})
        EXPECT_FALSE(ui::ctl(box).checked()) << box;
    EXPECT_FALSE(ui::ctl("树型框1").visible());
}

TEST_F(RegexPageTest, ReplaceThroughTheInputPanel) {
    ui::ctl("编辑框_正则文本").set_text(gbk("(\\w+)@(\\w+)"));
    ui::ctl("编辑框_源文本").set_text(gbk("联系 tom@home 或 ann@work"));
    ui::ctl("选择框_区分大小写").set_checked(true); // not consulted by the replace
    ui::ctl("超级按钮_替换").click();
    ui::Unit panel = ui::ctl("图片框_输入框");
    EXPECT_TRUE(panel.visible());
    // The panel is shared with the address prompt, which opens at left 160 with another label.
    EXPECT_EQ(panel.left(), 60);
    EXPECT_EQ(panel.top(), 112);
    EXPECT_EQ(ui::ctl("标签_输入框").text(),
              gbk("$1 = 第一个子匹配文本\r\n$2 = 第二个子匹配文本\r\n以此类推..."));
    ui::ctl("编辑框_输入框").set_text("$2.$1");
    ui::ctl("超级按钮_输入框_确认").click();
    EXPECT_FALSE(panel.visible());
    // For tom@home, $1 is tom and $2 is home, so $2.$1 gives home.tom. The text between the
    // matches is kept.
    EXPECT_EQ(ui::ctl("编辑框_替换结果").text(), gbk("联系 home.tom 或 work.ann"));
    EXPECT_EQ(ui::ctl("选择夹3").current(), 3);

    // With an empty source the button only shows a message, and the panel stays closed.
    ui::ctl("编辑框_源文本").set_text("");
    ui::ctl("超级按钮_替换").click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, gbk("源文本或正则文本不能为空"));
    EXPECT_EQ(boxes[0].title, "");
    EXPECT_FALSE(panel.visible());
}

TEST_F(RegexPageTest, InputPanelKeys) {
    ui::ctl("编辑框_正则文本").set_text("a");
    ui::ctl("编辑框_源文本").set_text("a");
    ui::ctl("超级按钮_替换").click();
    ui::Unit panel = ui::ctl("图片框_输入框");
    ASSERT_TRUE(panel.visible());
    // Key code 27 is Escape and closes the panel; 13 below is Enter and acts like the confirm
    // button.
    ui::ctl("编辑框_输入框").fire("key_up", 27);
    EXPECT_FALSE(panel.visible());
    ui::ctl("超级按钮_替换").click();
    ui::ctl("编辑框_输入框").set_text("b");
    ui::ctl("编辑框_输入框").fire("key_up", 13);
    EXPECT_FALSE(panel.visible());
    EXPECT_EQ(ui::ctl("编辑框_替换结果").text(), "b");
    ui::ctl("超级按钮_替换").click();
    ui::ctl("超级按钮_输入框_取消").click();
    EXPECT_FALSE(panel.visible());
}

TEST(RegexCompleteUrl, SchemeIsAddedWhereMissing) {
    struct Case {
        const char *in, *out;
    } cases[] = {{"www.example.com/a", "http://www.example.com/a"},
                 {"HTTP://Example.com", "HTTP://Example.com"},
                 {"https://example.com", "https://example.com"},
                 {"ftp://x", "http://ftp://x"},
                 {"", "http://"}};
    for (auto& c : cases)
        EXPECT_EQ(regex_complete_url(c.in), c.out) << c.in;
}

TEST_F(RegexPageTest, FetchedPageAndItsTwoReadings) {
    test_http::TestServer server;
    // A stored address is offered again when the panel opens.
    ini::write(files::config_path("config.ini"), gbk("正则调试"), gbk("URL地址"), "http://old.example/");
    ui::ctl("单选框_GBK编码").set_checked(true);
    ui::ctl("超级按钮_网络URL").click();
    ui::Unit panel = ui::ctl("图片框_输入框");
    EXPECT_TRUE(panel.visible());
    EXPECT_EQ(panel.left(), 160);
    EXPECT_EQ(ui::ctl("编辑框_输入框").text(), "http://old.example/");
    EXPECT_EQ(ui::ctl("标签_输入框").text(), gbk("请输入URL地址："));

    // Typed without a scheme on purpose: the address saved below must be the completed one.
    std::string typed = "127.0.0.1:" + std::to_string(server.port()) + "/charset?cs=utf-8";
    ui::ctl("编辑框_输入框").set_text(typed);
    int before = g_regex_threads_done;
    ui::ctl("超级按钮_输入框_确认").click();
    wait_for_thread(before);
    Text raw = ui::ctl("编辑框_源文本").text(); // the UTF-8 bytes, shown as they are
    EXPECT_NE(raw.find(codepage::gbk_to_utf8(gbk("中文页面"))), Text::npos);
    EXPECT_TRUE(g_source_from_url);
    EXPECT_TRUE(ui::ctl("超级按钮_网络URL").enabled());
    EXPECT_EQ(setting("URL地址"), "http://" + typed);

    // Switching to UTF-8 turns the fetched bytes into readable text, and switching back must give
    // exactly the first text again, so changing the reading may not lose bytes.
    ui::ctl("单选框_UTF8编码").click();
    EXPECT_NE(ui::ctl("编辑框_源文本").text().find(gbk("中文页面")), Text::npos);
    ui::ctl("单选框_GBK编码").click();
    EXPECT_EQ(ui::ctl("编辑框_源文本").text(), raw);

    // Emptying the box ends the fetched state: the readings no longer touch the text.
    ui::ctl("编辑框_源文本").set_text("");
    EXPECT_FALSE(g_source_from_url);
    // Putting the same bytes back does not bring the fetched state back, so the click on UTF-8
    // must leave them alone.
    ui::ctl("编辑框_源文本").set_text(raw);
    ui::ctl("单选框_UTF8编码").click();
    EXPECT_EQ(ui::ctl("编辑框_源文本").text(), raw);
}

TEST_F(RegexPageTest, FetchThatGivesNothing) {
    ui::ctl("超级按钮_网络URL").click();
    // A port that refuses connections makes the fetch fail without any outside network.
    std::string url = "http://127.0.0.1:" + std::to_string(test_http::refused_port()) + "/";
    ui::ctl("编辑框_输入框").set_text(url);
    int before = g_regex_threads_done;
    ui::ctl("超级按钮_输入框_确认").click();
    wait_for_thread(before);
    // The failure text goes into the source box, not into a message box. The flag is set and the
    // address saved just as after a successful fetch.
    EXPECT_EQ(ui::ctl("编辑框_源文本").text(), gbk("获取网络源码失败，请检查网络是否通畅"));
    EXPECT_TRUE(g_source_from_url);
    EXPECT_EQ(setting("URL地址"), url);
}

TEST_F(RegexPageTest, FindStepsThroughHitsOnCharacterBoundaries) {
    ui::Unit source = ui::ctl("编辑框_源文本");
    source.set_text(gbk("ab中ab"));
    ui::ctl("编辑框_查找内容").set_text("ab");
    // In GBK, ab中ab has its hits at bytes 0 and 4, as 中 takes bytes 2 and 3. After the last hit a
    // search selects nothing, and the next one starts again at 0.
    int expected_starts[] = {0, 4, -1, 0};
    for (int expected : expected_starts) {
        // The selection is reset each time, so the advance from 0 to 4 shows that the search does
        // not take its position from the selection.
        source.set_selection(0, 0);
        ui::ctl("超级按钮_查找").click();
        if (expected < 0) {
            EXPECT_EQ(source.sel_length(), 0);
        } else {
            EXPECT_EQ(source.sel_start(), expected);
            EXPECT_EQ(source.sel_length(), 2);
        }
    }
    // "丄" is 0x81 0x41 in GBK: its trail byte is an "A", which is not a hit.
    source.set_text(gbk("丄A"));
    ui::ctl("编辑框_查找内容").set_text("A");
    ui::ctl("编辑框_查找内容").fire("key_up", 13);
    // The first character takes bytes 0 and 1, so the real A is at 2; a plain byte search would
    // stop at 1. Enter in the search box does the same as the button.
    EXPECT_EQ(source.sel_start(), 2);
    EXPECT_EQ(source.sel_length(), 1);
}

TEST_F(RegexPageTest, CtrlASelectsEverythingAndLocalFileLoads) {
    ui::Unit source = ui::ctl("编辑框_源文本");
    source.set_text(gbk("第一行\r\n第二行"));
    source.set_selection(2, 0);
    // Key code 65 is A, and the second argument marks Ctrl as held.
    source.fire("key_down", 65, 1);
    EXPECT_EQ(source.sel_start(), 0);
    // Lengths count GBK bytes: six characters of two bytes and one CR LF make 14.
    EXPECT_EQ(source.sel_length(), int(gbk("第一行\r\n第二行").size()));

    Text file = Text(dir_.begin(), dir_.end()) + "/page.htm";
    files::write_file(file, gbk("<b>本地</b>"));
    // An empty path means the dialog was cancelled, so this answers only the open dialog with a
    // file.
    ui::set_file_dialog_answerer([&](bool save, const Text&) { return save ? Text() : file; });
    ui::ctl("超级按钮_本地文件").click();
    EXPECT_EQ(source.text(), gbk("<b>本地</b>"));
    EXPECT_FALSE(g_source_from_url);
    // Typed or loaded text is left alone by the two readings.
    ui::ctl("单选框_UTF8编码").click();
    ui::ctl("单选框_GBK编码").click();
    EXPECT_EQ(source.text(), gbk("<b>本地</b>"));
    // Cancelling keeps the text.
    ui::set_file_dialog_answerer([](bool, const Text&) { return Text(); });
    ui::ctl("超级按钮_本地文件").click();
    EXPECT_EQ(source.text(), gbk("<b>本地</b>"));
}

} // namespace
