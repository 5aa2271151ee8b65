// What arrives while a handler's long work runs waits for it: the user's input to the window
// and every handler call run once the handler has returned, in the order they came, with no
// further event needed.
#include "ui/runtime.h"
#include "ui_test_env.h"
#include "window_input.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QAbstractButton>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kBusyWindow = R"({
  "window": {"x": 40, "y": 40, "w": 320, "h": 200, "props": {"title": "忙"},
             "events": {"destroyed": "b_destroyed"}},
  "elements": [
    {"type": "button", "name": "按钮_工作", "x": 10, "y": 10, "w": 90, "h": 26, "props": {"text": "工作"},
     "events": {"clicked": "b_work"}},
    {"type": "button", "name": "按钮_其他", "x": 110, "y": 10, "w": 90, "h": 26, "props": {"text": "其他"},
     "events": {"clicked": "b_other"}},
    {"type": "label", "name": "标签1", "x": 210, "y": 10, "w": 60, "h": 20, "props": {"text": "标签"},
     "events": {"clicked": "b_label"}},
    {"type": "edit", "name": "编辑框1", "x": 10, "y": 50, "w": 190, "h": 22, "events": {"key_down": "b_key"}},
    {"type": "timer", "name": "时钟1", "props": {"period": 0}, "events": {"tick": "b_tick"}},
    {"type": "drop_target", "name": "拖放对象1", "events": {"files_dropped": "b_dropped"}}
  ]
})";

// What ran, in order: handlers on the UI thread, the work on its own thread.
std::mutex g_log_mutex;
std::vector<std::string> g_log;
void note(const std::string& s) {
    std::lock_guard lock(g_log_mutex);
    g_log.push_back(s);
}
std::vector<std::string> logged() {
    std::lock_guard lock(g_log_mutex);
    return g_log;
}

// How 按钮_工作's handler waits, and what it does before it waits (run 1 only).
enum class Wait { kRunBusy, kKeepWindowAlive, kProcessPendingMessages };
Wait g_wait = Wait::kRunBusy;
std::function<void()> g_before_wait;
std::function<void()> g_work; // run_busy's work
int g_runs = 0;

ui::Unit u(const char* name) {
    return ui::ctl("busy", name);
}

int on_work(ui::Event&) {
    int run = ++g_runs;
    note("start " + std::to_string(run));
    if (run == 1 && g_before_wait)
        QMetaObject::invokeMethod(qApp, g_before_wait, Qt::QueuedConnection); // arrives inside the wait
    bool ok = true;
    switch (g_wait) {
    case Wait::kRunBusy:
        ok = ui::run_busy([] {
            if (g_work) g_work();
        });
        break;
    case Wait::kKeepWindowAlive:
        ui::keep_window_alive();
        break;
    case Wait::kProcessPendingMessages:
        ui::process_pending_messages();
        break;
    }
    note((ok ? "end " : "failed ") + std::to_string(run));
    return 1;
}

class BusyTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ui::register_handler("b_work", on_work);
        ui::register_handler("b_other", [](ui::Event&) { return note("other"), 1; });
        ui::register_handler("b_label", [](ui::Event&) { return note("label"), 1; });
        ui::register_handler("b_key", [](ui::Event& e) { return note("key " + std::to_string(e.arg1)), 1; });
        ui::register_handler("b_tick", [](ui::Event& e) {
            e.source.set_period(0);
            return note("tick"), 1;
        });
        ui::register_handler("b_dropped", [](ui::Event& e) { return note("dropped " + e.files.at(0)), 1; });
        ui::register_handler("b_destroyed", [](ui::Event&) { return note("destroyed"), 1; });
        ui::register_fragment("busy", kBusyWindow);
    }
    void SetUp() override {
        {
            std::lock_guard lock(g_log_mutex);
            g_log.clear();
        }
        g_runs = 0;
        g_wait = Wait::kRunBusy;
        g_before_wait = nullptr;
        g_work = nullptr;
        w_ = ui::load_window("busy");
        u("拖放对象1").register_drop_target(u("编辑框1"));
    }
    void TearDown() override {
        g_before_wait = nullptr;
        g_work = nullptr;
        ui::set_message_box_answerer(nullptr);
        w_.close();
        ui::process_pending_messages();
    }
    ui::Unit w_;
};

void drop_file_on(const ui::Unit& target, const char* path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QWidget* w = target.element()->widget;
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
}

struct ArrivalCase {
    const char* what;
    std::function<void()> arrive;   // runs on the UI thread inside the wait
    std::vector<std::string> after; // what the log holds after "start 1", "end 1"
    bool window_closes = false;
};

// Each kind of wait of a handler against each kind of arrival: nothing runs inside the wait, all
// of it runs before the first click's call returns (no further event, no pumping by the test).
TEST_F(BusyTest, WhatArrivesDuringTheWaitRunsAfterTheHandlerInOrder) {
    const ArrivalCase cases[] = {
        {"a click on the same button", [] { ui_test::system_click(u("按钮_工作")); }, {"start 2", "end 2"}},
        {"a click on another button", [] { ui_test::system_click(u("按钮_其他")); }, {"other"}},
        {"a click, then the mouse moving on",
         [] {
             ui_test::system_click(u("按钮_其他"));
             QTest::mouseMove(u("编辑框1").element()->widget);
         },
         {"other"}},
        {"the window manager's close request",
         [] { ui_test::system_close_request(ui::window("busy")); },
         {"destroyed"},
         true},
        {"a key", [] { QTest::keyClick(u("编辑框1").element()->widget, Qt::Key_A); }, {"key 65"}},
        {"a timer falling due",
         [] {
             u("时钟1").set_period(1);
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             QCoreApplication::processEvents();
         },
         {"tick"}},
        {"a handler call posted to the UI thread", [] { u("标签1").fire("clicked"); }, {"label"}},
        {"a file dropped",
         [] { drop_file_on(u("编辑框1"), "/tmp/拖入.txt"); },
         {"dropped " + codepage::utf8_to_gbk("/tmp/拖入.txt")}},
        {"a click, a posted call and a close request",
         [] {
             ui_test::system_click(u("按钮_其他"));
             u("标签1").fire("clicked");
             ui_test::system_close_request(ui::window("busy"));
         },
         {"other", "label", "destroyed"},
         true},
    };
    const std::pair<Wait, const char*> waits[] = {
        {Wait::kRunBusy, "run_busy"},
        {Wait::kKeepWindowAlive, "keep_window_alive"},
        {Wait::kProcessPendingMessages, "process_pending_messages"}};
    for (auto& [wait, wait_name] : waits)
        for (const ArrivalCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " during " + wait_name);
            TearDown();
            SetUp();
            g_wait = wait;
            g_before_wait = c.arrive;
            ui_test::system_click(u("按钮_工作"));
            std::vector<std::string> want{"start 1", "end 1"};
            want.insert(want.end(), c.after.begin(), c.after.end());
            EXPECT_EQ(logged(), want);
            EXPECT_EQ(ui::window("busy").valid(), !c.window_closes);
        }
}

// Ticks and calls from other threads during a long work: the calls are served (the threads go
// on), their handlers and the ticks wait; a timer's ticks meanwhile run once.
TEST_F(BusyTest, OtherThreadsCallsAreServedWhileTheirHandlersWait) {
    Text seen;
    g_work = [&] {
        note("work begins");
        std::thread other([&] {
            u("按钮_其他").click();
            seen = u("按钮_其他").text();
        });
        other.join(); // the click returned without its handler having run
        u("时钟1").set_period(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        note("work ends");
    };
    u("按钮_工作").click();
    EXPECT_EQ(logged(),
              (std::vector<std::string>{"start 1", "work begins", "work ends", "end 1", "other", "tick"}));
    EXPECT_EQ(seen, "其他"_gbk);
    for (int i = 0; i < 10; ++i) {
        ui::process_pending_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_EQ(logged().size(), 6u) << "no tick left over: the tick stopped its timer";
}

// A held click whose handler does long work again: what comes during that work waits behind it.
TEST_F(BusyTest, WorkStartedByHeldInputHoldsWhatComesMeanwhile) {
    g_before_wait = [] { ui_test::system_click(u("按钮_工作")); };
    g_work = [] {
        if (g_runs == 2) ui::run_on_ui([] { ui_test::system_click(u("按钮_其他")); });
    };
    ui_test::system_click(u("按钮_工作"));
    EXPECT_EQ(logged(), (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2", "other"}));
}

// A message box that the work shows runs its own loop inside the wait: it takes the user's
// answer at once, while what was held for the window stays held and runs after the work.
TEST_F(BusyTest, AMessageBoxOfTheWorkTakesItsAnswerWhileTheWindowsInputWaits) {
    int answer = 0;
    g_work = [&] {
        ui::run_on_ui([] { ui_test::system_click(u("按钮_其他")); });
        std::function<void()> answer_box;
        answer_box = [&answer_box] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return QTimer::singleShot(5, qApp, answer_box);
            ui_test::system_click_widget(box->button(QMessageBox::Ok));
        };
        QMetaObject::invokeMethod(qApp, answer_box, Qt::QueuedConnection);
        answer = ui::message_box("继续？"_gbk, "提示"_gbk, ui::MB_OKCANCEL);
        note("answered");
    };
    u("按钮_工作").click();
    EXPECT_EQ(answer, ui::IDOK);
    EXPECT_EQ(logged(), (std::vector<std::string>{"start 1", "answered", "end 1", "other"}));
}

// A failure of the work ends the handler with a message box (or the caller's own report) and the
// program goes on.
TEST_F(BusyTest, AFailedWorkIsReportedAndTheProgramGoesOn) {
    struct Box {
        Text text;
        int flags;
    };
    std::vector<Box> boxes;
    ui::set_message_box_answerer([&](const Text& text, const Text&, int flags) {
        boxes.push_back({text, flags});
        return ui::IDOK;
    });
    const std::pair<std::function<void()>, const char*> failures[] = {
        {[] { throw std::bad_alloc(); }, "存储空间不足，无法处理此命令。"},
        {[] { throw std::runtime_error("磁盘已满"); }, "磁盘已满"},
        {[] { throw 42; }, "发生未知错误。"},
    };
    for (auto& [fail, text] : failures) {
        SCOPED_TRACE(text);
        boxes.clear();
        g_runs = 0;
        {
            std::lock_guard lock(g_log_mutex);
            g_log.clear();
        }
        g_work = fail;
        u("按钮_工作").click();
        EXPECT_EQ(logged(), (std::vector<std::string>{"start 1", "failed 1"}));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, codepage::utf8_to_gbk(text));
        EXPECT_EQ(boxes[0].flags & 0xF0, ui::MB_ICONERROR);

        Text why = "unchanged";
        EXPECT_FALSE(ui::run_busy(fail, &why));
        EXPECT_EQ(why, codepage::utf8_to_gbk(text)) << "the caller reports it its own way";
        EXPECT_EQ(boxes.size(), 1u);
    }
    g_runs = 0;
    g_work = [] { note("work"); };
    u("按钮_工作").click();
    EXPECT_EQ(logged().back(), "end 1");
    Text untouched = "untouched";
    EXPECT_TRUE(ui::run_busy([] {}, &untouched));
    EXPECT_EQ(untouched, "untouched");
}

// The program's own close during the work is a call like any other: served at once.
TEST_F(BusyTest, TheProgramsOwnCloseIsNotHeld) {
    bool gone_in_work = false;
    g_work = [&] {
        ui::window("busy").close();
        gone_in_work = !ui::ctl("busy", "按钮_其他").valid();
    };
    u("按钮_工作").click();
    EXPECT_TRUE(gone_in_work);
    EXPECT_EQ(logged(), (std::vector<std::string>{"start 1", "end 1", "destroyed"}));
}

} // namespace
