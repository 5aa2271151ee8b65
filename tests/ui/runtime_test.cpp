// The UI runtime through its own interface: templates, events, threads, dialogs.
#include "ui/runtime.h"
#include "ui_test_env.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFontInfo>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

const char* kTemplate = R"({
  "window": {"x": 10, "y": 20, "w": 400, "h": 300, "props": {"title": "测试窗口"},
             "events": {"created": "t_created", "destroyed": "t_destroyed"}},
  "elements": [
    {"type": "edit", "name": "编辑框_输出", "x": 5, "y": 5, "w": 200, "h": 80, "props": {"multiline": true}},
    {"type": "edit", "name": "编辑框_单行", "x": 5, "y": 90, "w": 200, "h": 20},
    {"type": "button", "name": "按钮_执行", "x": 210, "y": 5, "w": 80, "h": 24, "props": {"text": "执行"},
     "events": {"clicked": "t_run_clicked"}},
    {"type": "label", "name": "标签1", "x": 210, "y": 40, "w": 80, "h": 20, "props": {"text": "URL："}},
    {"type": "combo", "name": "组合框1", "x": 5, "y": 120, "w": 120, "h": 22,
     "props": {"items": ["甲", "乙", "丙"], "current": 1, "editable": false},
     "events": {"selection_changed": "t_combo_changed"}},
    {"type": "tab", "name": "选择夹1", "x": 5, "y": 150, "w": 300, "h": 100,
     "props": {"pages": ["第一页", "第二页"]},
     "events": {"clicked": "t_tab_clicked", "page_changed": "t_tab_changed"}},
    {"type": "list", "name": "列表框1", "parent": "选择夹1", "page": 0, "x": 3, "y": 21, "w": 100, "h": 70,
     "props": {"items": ["a", "b"]}, "events": {"selection_changed": "t_list_changed"}},
    {"type": "menu", "name": "菜单_文件", "props": {"text": "文件"}},
    {"type": "menu_item", "name": "菜单_打开", "parent": "菜单_文件", "props": {"text": "打开"},
     "events": {"clicked": "t_open_menu"}},
    {"type": "separator", "parent": "菜单_文件"},
    {"type": "menu_item", "name": "菜单_未绑定", "parent": "菜单_文件", "props": {"text": "空"},
     "events": {"clicked": "t_nobody_registered_this"}},
    {"type": "menu", "name": "弹出菜单", "props": {"text": "弹出", "visible": false}},
    {"type": "menu_item", "name": "弹出_复制", "parent": "弹出菜单", "props": {"text": "复制"}},
    {"type": "timer", "name": "时钟1", "props": {"period": 10}, "events": {"tick": "t_tick"}},
    {"type": "editor", "name": "代码编辑框1", "x": 210, "y": 70, "w": 180, "h": 70}
  ]
})";

// A second fragment of the same window: a control on page 1 and one more binding.
const char* kFragment2 = R"({
  "elements": [
    {"type": "check", "name": "选择框1", "parent": "选择夹1", "page": 1, "x": 3, "y": 25, "w": 90, "h": 20,
     "props": {"text": "选项"}},
    {"name": "编辑框_单行", "events": {"changed": "t_line_changed"}}
  ]
})";

struct Counters {
    int created = 0, destroyed = 0, run = 0, open = 0, tick = 0, tab = 0, line = 0, combo = 0, page = 0,
        list = 0;
    int tab_page_seen = -1;
};
Counters g;

class RuntimeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ui::register_handler("t_created", [](ui::Event&) { return ++g.created, 1; });
        ui::register_handler("t_destroyed", [](ui::Event&) { return ++g.destroyed, 1; });
        ui::register_handler("t_run_clicked", [](ui::Event& e) {
            ++g.run;
            ui::ctl("t", "编辑框_输出").add_text("点击\r\n"_gbk);
            return 1;
        });
        ui::register_handler("t_open_menu", [](ui::Event&) { return ++g.open, 1; });
        ui::register_handler("t_tick", [](ui::Event& e) {
            ++g.tick;
            e.source.set_period(0);
            return 1;
        });
        ui::register_handler("t_tab_clicked", [](ui::Event& e) {
            ++g.tab;
            g.tab_page_seen = e.source.current();
            return 1;
        });
        ui::register_handler("t_list_changed", [](ui::Event&) { return ++g.list, 1; });
        ui::register_handler("t_tab_changed", [](ui::Event&) { return ++g.page, 1; });
        ui::register_handler("t_line_changed", [](ui::Event&) { return ++g.line, 1; });
        ui::register_handler("t_combo_changed", [](ui::Event&) { return ++g.combo, 1; });
        ui::register_fragment("t", kTemplate);
        ui::register_fragment("t", kFragment2);
    }
    void SetUp() override {
        g = Counters{};
        testing::internal::CaptureStderr();
        w_ = ui::load_window("t");
        stderr_ = testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        w_.close();
        ui::process_pending_messages();
    }
    ui::Unit w_;
    std::string stderr_;
};

TEST_F(RuntimeTest, LoadsTemplateWithMergedFragments) {
    ASSERT_TRUE(w_.valid());
    EXPECT_EQ(g.created, 1);
    EXPECT_EQ(w_.text(), "测试窗口"_gbk);
    EXPECT_TRUE(w_.visible());
    EXPECT_EQ(w_.left(), 10);
    EXPECT_EQ(w_.width(), 400);
    EXPECT_EQ(w_.height(), 300);

    ui::Unit b = ui::ctl("t", "按钮_执行");
    EXPECT_EQ(b.type(), "button");
    EXPECT_EQ(b.text(), "执行"_gbk);
    EXPECT_EQ(b.left(), 210);
    EXPECT_EQ(b.width(), 80);
    EXPECT_EQ(ui::ctl("t", "标签1").text(), "URL："_gbk);

    ui::Unit combo = ui::ctl("t", "组合框1");
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.current(), 1);
    EXPECT_EQ(combo.text(), "乙"_gbk);
    EXPECT_EQ(g.combo, 0) << "loading the template fires no change events";

    ui::Unit tab = ui::ctl("t", "选择夹1");
    ASSERT_EQ(tab.count(), 2);
    EXPECT_EQ(tab.item(1), "第二页"_gbk);
    // Page controls sit in the tab control's coordinates; the page not shown hides its controls.
    EXPECT_EQ(ui::ctl("t", "列表框1").top(), 21);
    EXPECT_TRUE(ui::ctl("t", "列表框1").visible());
    EXPECT_FALSE(ui::ctl("t", "选择框1").visible());
    tab.set_current(1);
    EXPECT_TRUE(ui::ctl("t", "选择框1").visible());
    EXPECT_FALSE(ui::ctl("t", "列表框1").visible());
    EXPECT_EQ(g.page, 0) << "the program turning the page tells nobody";
    tab.click(0);
    EXPECT_EQ(g.page, 1) << "the user's click does";
    EXPECT_TRUE(ui::ctl("t", "列表框1").visible());

    EXPECT_FALSE(ui::ctl("t", "弹出菜单").visible()) << "hidden top-level menu";
    EXPECT_TRUE(ui::ctl("t", "菜单_文件").visible());
    EXPECT_EQ(ui::ctl("t", "菜单_文件").count(), 3);

    // An unbound handler name is reported, not fatal.
    EXPECT_NE(stderr_.find("t_nobody_registered_this"), std::string::npos) << stderr_;
    ui::ctl("t", "菜单_未绑定").click();

    EXPECT_FALSE(ui::ctl("t", "没有这个控件").valid());
    EXPECT_EQ(ui::ctl("t", "没有这个控件").text(), "");
}

TEST_F(RuntimeTest, EventsReachTheirHandlers) {
    ui::ctl("t", "按钮_执行").click();
    ui::ctl("t", "按钮_执行").click();
    EXPECT_EQ(g.run, 2);
    EXPECT_EQ(ui::ctl("t", "编辑框_输出").text(), "点击\r\n点击\r\n"_gbk);

    ui::ctl("t", "菜单_打开").click();
    EXPECT_EQ(g.open, 1);

    ui::ctl("t", "选择夹1").click(1);
    EXPECT_EQ(g.tab, 1);
    EXPECT_EQ(g.tab_page_seen, 1) << "the handler sees the clicked page as current";

    ui::ctl("t", "编辑框_单行").set_text("x");
    EXPECT_EQ(g.line, 1) << "binding added by the second fragment";

    ui::ctl("t", "组合框1").click(2);
    EXPECT_EQ(g.combo, 1);

    ui_test::pump_until([&] { return g.tick != 0; });
    EXPECT_EQ(g.tick, 1);
    EXPECT_EQ(ui::ctl("t", "时钟1").get_int("period"), 0);
}

TEST_F(RuntimeTest, WorkerThreadReadsAndWritesControls) {
    std::atomic<bool> done{false};
    Text seen, sel;
    int count = 0;
    std::thread worker([&] {
        ui::Unit out = ui::ctl("t", "编辑框_输出");
        for (int i = 0; i < 50; ++i)
            out.add_text("行\r\n"_gbk);
        seen = out.text();
        ui::Unit list = ui::ctl("t", "列表框1");
        list.add_item("来自线程"_gbk, 7);
        count = list.count();
        ui::Unit line = ui::ctl("t", "编辑框_单行");
        line.set_text("中文abc"_gbk);
        line.set_selection(4, 3); // GBK byte offsets: after the two Chinese characters
        sel = line.selected_text();
        done = true;
    });
    while (!done)
        ui::process_pending_messages();
    worker.join();
    Text expect;
    for (int i = 0; i < 50; ++i)
        expect += "行\r\n"_gbk;
    EXPECT_EQ(seen, expect);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ui::ctl("t", "列表框1").item_data(2), 7);
    EXPECT_EQ(sel, "abc");
    EXPECT_EQ(ui::ctl("t", "编辑框_单行").sel_start(), 4);
    EXPECT_EQ(ui::ctl("t", "编辑框_单行").sel_length(), 3);
}

TEST_F(RuntimeTest, MessageBoxAndFileDialogAnswerers) {
    Text seen_text, seen_title;
    ui::set_message_box_answerer([&](const Text& t, const Text& title, int flags) {
        seen_text = t;
        seen_title = title;
        return (flags & 0x0F) == ui::MB_YESNO ? ui::IDNO : ui::IDOK;
    });
    EXPECT_EQ(ui::message_box("是否更新？"_gbk, "提示"_gbk, ui::MB_YESNO | ui::MB_ICONQUESTION), ui::IDNO);
    EXPECT_EQ(seen_text, "是否更新？"_gbk);
    EXPECT_EQ(seen_title, "提示"_gbk);
    // From a worker thread too.
    int r = 0;
    std::thread([&] { r = ui::message_box("x", "y"); }).join();
    EXPECT_EQ(r, ui::IDOK);
    // An answerer may use the other services (no lock is held while it runs).
    ui::set_folder_dialog_answerer([](const Text&) { return Text("/tmp"); });
    ui::set_message_box_answerer([](const Text&, const Text&, int) {
        return ui::browse_folder("选择"_gbk) == "/tmp" ? ui::IDYES : ui::IDNO;
    });
    EXPECT_EQ(ui::message_box("嵌套"_gbk), ui::IDYES);
    ui::set_folder_dialog_answerer(nullptr);
    ui::set_message_box_answerer(nullptr);

    ui::set_file_dialog_answerer([](bool save, const Text&) { return save ? Text("/tmp/out.txt") : Text(); });
    EXPECT_EQ(ui::open_file_dialog("打开"_gbk, "文本文件(*.txt)|*.txt"_gbk), "");
    EXPECT_EQ(ui::save_file_dialog("保存"_gbk, "文本文件(*.txt)|*.txt"_gbk), "/tmp/out.txt");
    ui::set_file_dialog_answerer(nullptr);

    ui::set_clipboard_text("剪贴板\r\n文本"_gbk);
    EXPECT_EQ(ui::clipboard_text(), "剪贴板\r\n文本"_gbk);
}

TEST_F(RuntimeTest, CodeEditorTakesRawScintillaMessages) {
    ui::Unit ed = ui::ctl("t", "代码编辑框1");
    constexpr unsigned SCI_GETLENGTH = 2006, SCI_SETLEXER = 4001, SCI_GETLEXER = 4002, SCI_SETTEXT = 2181,
                       SCI_SETKEYWORDS = 4005;
    ed.sci(SCI_SETLEXER, 3);
    EXPECT_EQ(ed.sci(SCI_GETLEXER), 3);
    ed.sci_text_arg(SCI_SETKEYWORDS, 0, "var function");
    ed.set_text("var 中 = 1;"_gbk);
    EXPECT_EQ(ed.text(), "var 中 = 1;"_gbk);
    EXPECT_EQ(ed.sci(SCI_GETLENGTH), 12) << "UTF-8 document";
    ed.sci_text_arg(SCI_SETTEXT, 0, "abc");
    EXPECT_EQ(ed.text(), "abc");

    // The curly-brace lexer colours a keyword once asked to colourise.
    constexpr unsigned SCI_COLOURISE = 4003, SCI_GETSTYLEAT = 2010;
    ed.set_text("var x = 1; // c");
    ed.sci(SCI_COLOURISE, 0, -1);
    EXPECT_EQ(ed.sci(SCI_GETSTYLEAT, 0), 5) << "keyword";
    EXPECT_EQ(ed.sci(SCI_GETSTYLEAT, 12), 2) << "line comment";
}

// The user's own keys and popup: each pick notifies, the current item picked again included.
TEST_F(RuntimeTest, ComboNotifiesEveryPickOfTheUser) {
    QComboBox* box = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QComboBox* c : top->findChildren<QComboBox*>())
            box = c;
    ASSERT_NE(box, nullptr);
    ui::Unit combo = ui::ctl("t", "组合框1");
    auto key = [](QWidget* to, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
    };
    struct Step {
        const char* what;
        int key;       // pressed on the closed box, or Enter in the open popup when 0
        int popup_row; // the row made current in the popup before Enter
        int current, fired;
    } steps[] = {
        {"Down moves to the next item", Qt::Key_Down, -1, 2, 1},
        {"Down on the last item picks nothing", Qt::Key_Down, -1, 2, 1},
        {"Up moves back", Qt::Key_Up, -1, 1, 2},
        {"Enter on the current item in the popup", 0, 1, 1, 3},
        {"Enter on another item in the popup", 0, 0, 0, 4},
    };
    for (const Step& s : steps) {
        if (s.key) {
            key(box, s.key);
        } else {
            box->showPopup();
            box->view()->setCurrentIndex(box->model()->index(s.popup_row, 0));
            key(box->view(), Qt::Key_Return);
        }
        ui::process_pending_messages();
        EXPECT_EQ(combo.current(), s.current) << s.what;
        EXPECT_EQ(g.combo, s.fired) << s.what;
    }
    EXPECT_FALSE(box->view()->isVisible()) << "Enter closes the popup";
}

// The program's own changes to a combo box or list box tell nobody (as on Windows); the user's do.
TEST_F(RuntimeTest, CombosAndListsNotifyOnlyTheUsersChanges) {
    ui::Unit combo = ui::ctl("t", "组合框1");
    combo.set_current(2);
    combo.add_item("丁"_gbk);
    combo.insert_item(0, "戊"_gbk);
    combo.remove_item(0);
    combo.set_text("甲"_gbk);
    combo.set_item(0, "己"_gbk);
    combo.clear();
    EXPECT_EQ(g.combo, 0) << "program-made changes";
    for (const char* t : {"甲", "乙", "丙"})
        combo.add_item(codepage::utf8_to_gbk(t));
    combo.set_current(0);
    combo.click(1);
    EXPECT_EQ(g.combo, 1);
    EXPECT_EQ(combo.current(), 1);
    combo.click(1);
    EXPECT_EQ(g.combo, 2) << "picking the current item again is a pick too";
    combo.click(7);
    EXPECT_EQ(g.combo, 2) << "no such item";
    EXPECT_EQ(combo.current(), 1);

    // The list box alike.
    ui::Unit list = ui::ctl("t", "列表框1");
    list.set_current(1);
    list.add_item("c");
    list.insert_item(0, "z");
    list.set_item(0, "y");
    list.set_item_data(0, 5);
    list.set_prop_text("select_prefix", "c");
    EXPECT_EQ(list.current(), 3);
    list.remove_item(3);
    list.clear();
    EXPECT_EQ(g.list, 0) << "program-made changes";
    list.add_item("a");
    list.add_item("b");
    list.click(1);
    EXPECT_EQ(g.list, 1);
    EXPECT_EQ(list.current(), 1);
}

// Chinese text gets the CJK font, at the 12-pixel size of the Windows UI font; the code editor's
// styles get the same size (they are sized in points).
TEST_F(RuntimeTest, FontsAreTheCjkUiFontAtTwelvePixels) {
    ui::run_on_ui([] {
        QFontInfo info(QApplication::font());
        EXPECT_EQ(info.family().toStdString(), "WenQuanYi Micro Hei");
        EXPECT_EQ(info.pixelSize(), 12);
    });
    ui::Unit ed = ui::ctl("t", "代码编辑框1");
    constexpr unsigned SCI_STYLEGETSIZEFRACTIONAL = 2062, SCI_TEXTHEIGHT = 2279;
    constexpr std::uintptr_t STYLE_DEFAULT = 32, STYLE_LINENUMBER = 33;
    for (std::uintptr_t style : {std::uintptr_t(0), std::uintptr_t(5), STYLE_DEFAULT, STYLE_LINENUMBER})
        EXPECT_EQ(ed.sci(SCI_STYLEGETSIZEFRACTIONAL, style), 900) << "style " << style << ": 9 points";
    ed.set_text("var 中 = 1;"_gbk);
    EXPECT_GE(ed.sci(SCI_TEXTHEIGHT, 0), 12) << "line height in pixels";
}

// Workers hammer properties and lookups while the UI thread runs its loop and the window is
// closed under them: every call returns (empty once the window is gone) and nothing crashes.
TEST_F(RuntimeTest, WorkersHammerPropertiesWhileTheWindowGoes) {
    std::atomic<int> finished{0}, calls{0};
    std::atomic<bool> stop{false};
    constexpr int kWorkers = 6;
    std::vector<std::thread> workers;
    for (int n = 0; n < kWorkers; ++n)
        workers.emplace_back([&, n] {
            int i = 0;
            while (!stop) {
                ui::Unit out = ui::ctl("t", "编辑框_输出");
                ui::Unit list = ui::ctl("t", "列表框1");
                ui::Unit combo = ui::ctl("t", "组合框1");
                switch ((n + i) % 6) {
                case 0:
                    out.add_text("行\r\n"_gbk);
                    break;
                case 1:
                    (void)out.get_int("text_length");
                    break;
                case 2:
                    list.add_item("项"_gbk, i);
                    (void)list.count();
                    break;
                case 3:
                    combo.set_current(i % 3);
                    (void)combo.text();
                    break;
                case 4:
                    ui::register_handler("t_hammer_" + std::to_string(n), [](ui::Event&) { return 1; });
                    break;
                default:
                    ui::ctl("t", "编辑框_单行").set_text(std::to_string(i));
                    (void)ui::window("t").text();
                    break;
                }
                ++i;
                ++calls;
            }
            ++finished;
        });
    // Pumps until the workers got that far; the bound only keeps a broken run from hanging
    // (a loaded machine needs many more rounds than an idle one).
    auto pump_until = [](auto cond) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!cond() && std::chrono::steady_clock::now() < give_up)
            ui::process_pending_messages();
    };
    pump_until([&] { return calls.load() > 3000; });
    EXPECT_GT(calls.load(), 3000);
    EXPECT_EQ(g.combo, 0);
    w_.close();
    ui::process_pending_messages();
    int after_close = calls.load();
    pump_until([&] { return calls.load() > after_close + 1000; });
    stop = true;
    pump_until([&] { return finished.load() == kWorkers; });
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(g.destroyed, 1);
    EXPECT_FALSE(ui::ctl("t", "编辑框_输出").valid());
    w_ = ui::Unit();
}

// Appending puts the caret at the end (the selection a page reads next) and a selection the page
// makes afterwards stays; the code editor appends even when read-only.
TEST_F(RuntimeTest, AddTextLeavesTheCaretAtTheEnd) {
    ui::Unit box = ui::ctl("t", "编辑框_输出");
    box.set_text("起\r\n"_gbk);
    box.add_text("中文\r\n"_gbk);
    box.add_text("ab"_gbk);
    EXPECT_EQ(box.text(), "起\r\n中文\r\nab"_gbk);
    EXPECT_EQ(box.sel_start(), int(box.text().size()));
    box.add_text("cd");
    box.set_selection(0, 2);
    ui::process_pending_messages();
    EXPECT_EQ(box.sel_start(), 0) << "the page's own selection after the append stays";
    EXPECT_EQ(box.selected_text(), "起"_gbk);

    ui::Unit ed = ui::ctl("t", "代码编辑框1");
    ed.set_text("var a;\r\n"_gbk);
    ed.set_read_only(true);
    for (int i = 0; i < 3; ++i)
        ed.add_text("行\r\n"_gbk);
    EXPECT_EQ(ed.text(), "var a;\r\n行\r\n行\r\n行\r\n"_gbk);
    constexpr unsigned SCI_GETCURRENTPOS = 2008, SCI_GETLENGTH = 2006, SCI_GETREADONLY = 2140;
    EXPECT_EQ(ed.sci(SCI_GETCURRENTPOS), ed.sci(SCI_GETLENGTH));
    EXPECT_EQ(ed.sci(SCI_GETREADONLY), 1);
    ed.set_read_only(false);
}

// After a message loop has ended, a window loaded for another one takes worker calls again:
// a worker started before that loop runs waits for it instead of getting empty answers.
TEST_F(RuntimeTest, WorkerCallsAfterAnEndedLoopWaitForTheNextWindow) {
    ui::register_fragment("main", R"({"window": {"x": 0, "y": 0, "w": 200, "h": 100}, "elements": []})");
    ui::Unit m = ui::load_window("main");
    ui::quit();
    ui::run_message_loop();
    m.close();
    w_.close();
    ui::process_pending_messages();

    w_ = ui::load_window("t");
    std::atomic<bool> done{false};
    Text seen;
    std::thread worker([&] {
        seen = ui::ctl("t", "按钮_执行").text();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(60)); // the call is queued and waiting
    ui_test::pump_until([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(seen, "执行"_gbk);
}

TEST_F(RuntimeTest, ClosingFiresDestroyedOnce) {
    ui::Unit w = w_;
    w.close();
    w.close();
    ui::process_pending_messages();
    EXPECT_EQ(g.destroyed, 1);
    EXPECT_FALSE(ui::ctl("t", "按钮_执行").valid()) << "names go with the window";
    EXPECT_EQ(w.text(), "") << "a unit of a gone window answers empty";

    // Loaded again in the same turn as its close: a new window, not the dying one. The same
    // fragment registered twice merges: its separator is not doubled.
    ui::register_fragment("t", kTemplate);
    ui::Unit again = ui::load_window("t");
    EXPECT_EQ(ui::ctl("t", "菜单_文件").count(), 3);
    again.close();
    ui::Unit third = ui::load_window("t");
    EXPECT_NE(third.element(), again.element());
    ui::process_pending_messages();
    EXPECT_EQ(ui::window("t").element(), third.element());
    EXPECT_EQ(ui::ctl("t", "按钮_执行").text(), "执行"_gbk);
    EXPECT_EQ(g.destroyed, 2);
    w_ = third;
}

} // namespace

// Long work off the UI thread: while it runs, the work's own control calls are served and the
// window's timer ticks wait; they run once, as soon as the work has ended. Called off the UI
// thread the work runs in place.
TEST_F(RuntimeTest, RunBusyServesTheWorksCallsWhileTicksWaitForItsEnd) {
    ui::Unit timer = ui::ctl("t", "时钟1");
    ui::Unit out = ui::ctl("t", "编辑框_输出");
    ui_test::pump_until([&] { return g.tick != 0; }); // the template's own first tick
    g.tick = 0;
    out.set_text({});
    timer.set_period(5);
    int ticks_during_work = -1;
    ui::run_busy([&] {
        out.add_text("开始\r\n"_gbk);
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the timer falls due meanwhile
        ui::run_on_ui([&] { ticks_during_work = g.tick; });
        out.add_text("结束\r\n"_gbk);
    });
    EXPECT_EQ(ticks_during_work, 0) << "no tick handler ran inside the work";
    EXPECT_EQ(g.tick, 1) << "the ticks due meanwhile ran once, when the work ended";
    EXPECT_EQ(timer.get_int("period"), 0) << "and that tick stopped its timer";
    EXPECT_EQ(out.text(), "开始\r\n结束\r\n"_gbk);

    std::thread::id ran_on;
    std::thread worker([&] { ui::run_busy([&] { ran_on = std::this_thread::get_id(); }); });
    const std::thread::id worker_id = worker.get_id();
    worker.join();
    EXPECT_EQ(ran_on, worker_id);
}
