// The multi-line edit box as a user drives it: undo steps, the caret at a soft wrap, scrolling
// while a drag is held outside the box, wheel steps, the context menu.
#include "ui/runtime.h"
#include "ui_test_env.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* kWindow = R"({
  "window": {"x": 0, "y": 0, "w": 640, "h": 300},
  "elements": [
    {"type": "edit", "name": "编辑框_换行", "x": 5, "y": 5, "w": 300, "h": 200,
     "props": {"multiline": true}},
    {"type": "edit", "name": "编辑框_不换行", "x": 320, "y": 5, "w": 300, "h": 200,
     "props": {"multiline": true, "wrap": false, "scrollbars": 3}}
  ]
})";

struct Box {
    const char* name;
    int x; // where its widget sits
};
const Box kWrap{"编辑框_换行", 5}, kNoWrap{"编辑框_不换行", 320};

class TextViewTest : public ::testing::Test {
  public: // the cases' actions drive the fixture
    static void SetUpTestSuite() {
        ui::register_fragment("tv", kWindow);
        ui::load_window("tv");
    }
    static void TearDownTestSuite() { ui::window("tv").close(); }

    // The box with its text set and laid out, and its widget, which has the focus.
    QAbstractScrollArea* open(const Box& b, const Text& text) {
        box = ui::ctl("tv", b.name);
        box.set_text(text);
        w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* a : top->findChildren<QAbstractScrollArea*>())
                if (a->isVisible() && a->geometry().topLeft() == QPoint(b.x, 5)) w = a;
        if (w) {
            w->setFocus();
            show();
        }
        return w;
    }
    // Lets the box lay out and paint what it shows, twice: a scroll bar that comes re-wraps it.
    static void show() {
        for (int i = 0; i < 2; ++i) {
            ui::process_pending_messages();
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible()) (void)t->grab();
        }
    }
    static void pump_for(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        ui_test::pump_until([&] { return std::chrono::steady_clock::now() >= until; });
    }

    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, m, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, m, text);
        QApplication::sendEvent(w, &release);
    }
    void type(const char* utf8) {
        for (QChar c : QString::fromUtf8(utf8))
            key(c.unicode() < 0x80 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown), Qt::NoModifier,
                QString(c));
    }
    void mouse(QEvent::Type t, QPoint at, Qt::MouseButtons held = Qt::LeftButton,
               Qt::KeyboardModifiers m = Qt::NoModifier) {
        const Qt::MouseButton b = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(t, QPointF(at), w->viewport()->mapToGlobal(QPointF(at)), b, held, m);
        QApplication::sendEvent(w->viewport(), &e);
    }
    void click(QPoint at) {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    void wheel(QPoint angle, QPoint pixels = {}) {
        const QPointF at(50, 50);
        QWheelEvent e(at, w->viewport()->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->viewport(), &e);
    }
    // Where the caret is drawn, as the input method is told.
    QRect caret_rect() const {
        return static_cast<QWidget*>(w)->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    }
    // Captions and states of the context menu's items, read while it is open.
    std::vector<std::pair<QString, bool>> menu() {
        auto got = std::make_shared<std::vector<std::pair<QString, bool>>>();
        QTimer::singleShot(0, [got] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(t); m && m->isVisible()) {
                    for (QAction* a : m->actions())
                        if (!a->isSeparator()) got->emplace_back(a->text(), a->isEnabled());
                    m->close();
                }
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 10),
                            w->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(w->viewport(), &e);
        return *got;
    }

    ui::Unit box;
    QAbstractScrollArea* w = nullptr;
};

// What a user does, one step at a time.
using Step = std::function<void(TextViewTest&)>;
Step typed(const char* utf8) {
    return [utf8](TextViewTest& t) { t.type(utf8); };
}
Step press(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return [k, m](TextViewTest& t) { t.key(k, m); };
}
Step commit(const char* utf8) { // an input method's commit
    return [utf8](TextViewTest& t) {
        QInputMethodEvent ime;
        ime.setCommitString(QString::fromUtf8(utf8));
        QApplication::sendEvent(t.w, &ime);
    };
}

// One Ctrl+Z takes back the whole last action; a second one takes back the undo.
TEST_F(TextViewTest, UndoTakesBackTheWholeLastAction) {
    const Step bs = press(Qt::Key_Backspace), del = press(Qt::Key_Delete);
    const Step clip = [](TextViewTest&) { QGuiApplication::clipboard()->setText("PQ\nR"); };
    const Step click_end = [](TextViewTest& t) { t.click(QPoint(250, 8)); }; // past the only row's end
    const struct {
        const char* what;
        const char* text;
        int sel_start, sel_length;
        std::vector<Step> steps;
        const char* after;
        const char* undone;
        const char* undone_selected; // what the undo selects: the text it brought back
    } cases[] = {
        {"a run of typing", "abc", 3, 0, {typed("hello")}, "abchello", "abc", ""},
        {"typing with Enter and Tab",
         "abc",
         3,
         0,
         {typed("x"), press(Qt::Key_Return), press(Qt::Key_Tab), typed("中y")},
         "abcx\r\n\t中y",
         "abc",
         ""},
        {"a run of Backspace", "abc", 3, 0, {typed("xy"), bs, bs}, "abc", "abcxy", "xy"},
        {"Backspace over a CR LF and a Chinese character",
         "a中\r\nb",
         6,
         0,
         {bs, bs, bs},
         "a",
         "a中\r\nb",
         "中\r\nb"},
        {"a run of Delete", "abcdef", 1, 0, {del, del, del}, "aef", "abcdef", "bcd"},
        {"Delete after Backspace is a new step", "abcdef", 3, 0, {bs, del, del}, "abf", "abdef", "de"},
        {"typing after a caret move is a new step",
         "abc",
         3,
         0,
         {typed("12"), press(Qt::Key_Left), press(Qt::Key_Right), typed("34")},
         "abc1234",
         "abc12",
         ""},
        {"typing after a click is a new step",
         "abc",
         3,
         0,
         {typed("12"), click_end, typed("34")},
         "abc1234",
         "abc12",
         ""},
        {"a paste after typing",
         "ab",
         1,
         0,
         {clip, typed("x"), press(Qt::Key_V, Qt::ControlModifier)},
         "axPQ\r\nRb",
         "axb",
         ""},
        {"a cut",
         "hello world",
         0,
         6,
         {press(Qt::Key_X, Qt::ControlModifier)},
         "world",
         "hello world",
         "hello "},
        {"Delete of a selection", "hello world", 5, 6, {del}, "hello", "hello world", " world"},
        {"Backspace of a selection, then more", "hello world", 5, 6, {bs, bs}, "hell", "hello", "o"},
        {"typing over a selection",
         "hello world",
         6,
         5,
         {typed("there")},
         "hello there",
         "hello world",
         "world"},
        {"an input method's commits", "ab", 1, 0, {commit("中"), commit("文")}, "a中文b", "ab", ""},
    };
    for (const Box& b : {kWrap, kNoWrap})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + b.name);
            ASSERT_NE(open(b, codepage::utf8_to_gbk(c.text)), nullptr);
            box.set_selection(c.sel_start, c.sel_length);
            for (const Step& step : c.steps)
                step(*this);
            EXPECT_EQ(box.text(), codepage::utf8_to_gbk(c.after));
            key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(box.text(), codepage::utf8_to_gbk(c.undone)) << "undo";
            EXPECT_EQ(box.selected_text(), codepage::utf8_to_gbk(c.undone_selected));
            key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(box.text(), codepage::utf8_to_gbk(c.after)) << "undo of the undo";
            key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(box.text(), codepage::utf8_to_gbk(c.undone)) << "and again";
        }

    // The program's set_text forgets what there was to undo.
    ASSERT_NE(open(kWrap, "abc"), nullptr);
    box.set_selection(3, 0);
    type("de");
    box.set_text("xyz");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "xyz");
}

// 撤消 only with something to undo, 剪切/复制/删除 only with a selection, 粘贴 only with text on
// the clipboard; a read-only box copies and selects, nothing more.
TEST_F(TextViewTest, ContextMenuOffersWhatCanBeDone) {
    const Step clip = [](TextViewTest&) { QGuiApplication::clipboard()->setText("clip"); };
    const Step no_clip = [](TextViewTest&) { QGuiApplication::clipboard()->clear(); };
    const Step picture = [](TextViewTest&) {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(img);
    };
    auto select = [](int start, int length) {
        return [start, length](TextViewTest& t) { t.box.set_selection(start, length); };
    };
    const Step read_only = [](TextViewTest& t) { t.box.set_read_only(true); };
    const struct {
        const char* what;
        const char* text;
        std::vector<Step> steps;
        std::vector<bool> on; // 撤消 剪切 复制 粘贴 删除 全选
    } cases[] = {
        {"a fresh text", "abc", {clip}, {false, false, false, true, false, true}},
        {"a selection", "abc", {clip, select(0, 2)}, {false, true, true, true, true, true}},
        {"after typing", "abc", {clip, select(3, 0), typed("d")}, {true, false, false, true, false, true}},
        {"an empty clipboard", "abc", {no_clip}, {false, false, false, false, false, true}},
        {"a picture on the clipboard", "abc", {picture}, {false, false, false, false, false, true}},
        {"an empty box", "", {clip}, {false, false, false, true, false, false}},
        {"a read-only box with a selection, after typing",
         "abc",
         {clip, select(3, 0), typed("d"), read_only, select(0, 2)},
         {false, false, true, false, false, true}},
    };
    const char* captions[] = {"撤消", "剪切", "复制", "粘贴", "删除", "全选"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(open(kWrap, codepage::utf8_to_gbk(c.text)), nullptr);
        box.set_read_only(false);
        for (const Step& step : c.steps)
            step(*this);
        const auto items = menu();
        ASSERT_EQ(items.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_TRUE(items[i].first.startsWith(QString::fromUtf8(captions[i])))
                << items[i].first.toStdString();
            EXPECT_EQ(items[i].second, c.on[i]) << captions[i];
        }
    }
    box.set_read_only(false);
}

// The end of a wrapped row and the start of the next are one offset; the caret keeps the row
// it was put on: End there stays there, Home goes back to that row's start, typing lands there.
TEST_F(TextViewTest, CaretAtASoftWrapKeepsItsRow) {
    Text para;
    for (int i = 0; i < 200; ++i)
        para += "abcd ";
    ASSERT_NE(open(kWrap, para), nullptr);
    key(Qt::Key_Home, Qt::ControlModifier);
    const QRect first = caret_rect();
    ASSERT_GT(first.height(), 0);
    auto row = [&] { return (caret_rect().y() - first.y()) / first.height(); };
    // The starts of rows 2 and 3, reached from the start of the text.
    key(Qt::Key_Down);
    const int x1 = box.sel_start();
    key(Qt::Key_Down);
    const int x2 = box.sel_start();
    ASSERT_GT(x1, 0);
    ASSERT_EQ(x2, 2 * x1) << "rows of the same words";

    using K = std::vector<std::pair<int, Qt::KeyboardModifiers>>;
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
    const struct {
        const char* what;
        K keys;
        int sel_start, sel_end; // offsets
        int row;                // where the caret shows
    } cases[] = {
        {"End", {{Qt::Key_End, none}}, x1, x1, 0},
        {"End twice", {{Qt::Key_End, none}, {Qt::Key_End, none}}, x1, x1, 0},
        {"End three times", {{Qt::Key_End, none}, {Qt::Key_End, none}, {Qt::Key_End, none}}, x1, x1, 0},
        {"End, Home", {{Qt::Key_End, none}, {Qt::Key_Home, none}}, 0, 0, 0},
        {"Down to the next row's start", {{Qt::Key_Down, none}}, x1, x1, 1},
        {"End, Down", {{Qt::Key_End, none}, {Qt::Key_Down, none}}, x2, x2, 1},
        {"End, Down, Up", {{Qt::Key_End, none}, {Qt::Key_Down, none}, {Qt::Key_Up, none}}, x1, x1, 0},
        {"Down, End", {{Qt::Key_Down, none}, {Qt::Key_End, none}}, x2, x2, 1},
        {"Down, End, Home", {{Qt::Key_Down, none}, {Qt::Key_End, none}, {Qt::Key_Home, none}}, x1, x1, 1},
        {"End, Left", {{Qt::Key_End, none}, {Qt::Key_Left, none}}, x1 - 1, x1 - 1, 0},
        {"End, Right", {{Qt::Key_End, none}, {Qt::Key_Right, none}}, x1 + 1, x1 + 1, 1},
        {"Shift+End", {{Qt::Key_End, shift}}, 0, x1, 0},
        {"Shift+End twice", {{Qt::Key_End, shift}, {Qt::Key_End, shift}}, 0, x1, 0},
        {"Shift+End, Shift+Home", {{Qt::Key_End, shift}, {Qt::Key_Home, shift}}, 0, 0, 0},
        {"End, Shift+Home", {{Qt::Key_End, none}, {Qt::Key_Home, shift}}, 0, x1, 0},
        {"End, Shift+Down", {{Qt::Key_End, none}, {Qt::Key_Down, shift}}, x1, x2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        key(Qt::Key_Home, Qt::ControlModifier);
        for (auto [k, m] : c.keys)
            key(k, m);
        EXPECT_EQ(box.sel_start(), c.sel_start);
        EXPECT_EQ(box.sel_start() + box.sel_length(), c.sel_end);
        EXPECT_EQ(row(), c.row);
    }

    // Typing after End goes in at the end of that row, however often End was pressed.
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_End);
    key(Qt::Key_End);
    type("!");
    EXPECT_EQ(box.text(), para.substr(0, std::size_t(x1)) + "!" + para.substr(std::size_t(x1)));
    box.set_text(para);
    show();

    // A click past a row's end puts the caret at that end; a click at the next row's start there.
    const int mid = first.height() / 2 - w->viewport()->pos().y();
    click(QPoint(w->viewport()->width() - 4, first.y() + mid));
    EXPECT_EQ(box.sel_start(), x1);
    EXPECT_EQ(row(), 0) << "clicked past the first row's end";
    key(Qt::Key_End);
    EXPECT_EQ(box.sel_start(), x1);
    EXPECT_EQ(row(), 0) << "End after the click";
    click(QPoint(first.x() - w->viewport()->pos().x(), first.y() + first.height() + mid));
    EXPECT_EQ(box.sel_start(), x1);
    EXPECT_EQ(row(), 1) << "clicked at the second row's start";

    // Without wrap a row is a line: End twice stays at its end, Home goes to its start.
    ASSERT_NE(open(kNoWrap, para + "\r\nnext"), nullptr);
    const int end = int(para.size());
    for (auto [keys, at] : std::vector<std::pair<std::vector<int>, int>>{
             {{Qt::Key_End}, end}, {{Qt::Key_End, Qt::Key_End}, end}, {{Qt::Key_End, Qt::Key_Home}, 0}}) {
        key(Qt::Key_Home, Qt::ControlModifier);
        for (int k : keys)
            key(k);
        EXPECT_EQ(box.sel_start(), at) << "without wrap, after " << keys.size() << " keys";
    }
}

// Held outside the box, the left button keeps the view scrolling and the selection growing with
// no further mouse events, until it is released.
TEST_F(TextViewTest, DragHeldOutsideKeepsScrolling) {
    Text lines;
    for (int i = 0; i < 300; ++i)
        lines += std::to_string(1000 + i) + " " + Text(i == 150 ? 3000 : 20, 'w') + "\r\n";
    const struct {
        const char* what;
        Box box;
        bool from_end;    // start at the end of the text (to scroll back up or left)
        int out_x, out_y; // where the mouse is held: -1 above / left of the view, 1 below / right
        bool horizontal;  // which bar must move
    } cases[] = {
        {"below", kWrap, false, 0, 1, false},
        {"above", kWrap, true, 0, -1, false},
        {"below without wrap", kNoWrap, false, 0, 1, false},
        {"above without wrap", kNoWrap, true, 0, -1, false},
        {"right of a box without wrap", kNoWrap, false, 1, 0, true},
        {"left of a box without wrap", kNoWrap, true, -1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(open(c.box, lines), nullptr);
        const QSize vs = w->viewport()->size();
        const QPoint middle(vs.width() / 2, vs.height() / 2);
        // On the long line, at its start or its end.
        box.set_selection(int(lines.find(Text(3000, 'w'))) + (c.from_end ? 3000 : 0), 0);
        show();
        QScrollBar* bar = c.horizontal ? w->horizontalScrollBar() : w->verticalScrollBar();
        if (c.from_end && !c.horizontal) {
            key(Qt::Key_End, Qt::ControlModifier);
            show();
        }
        const QPoint press =
            c.horizontal ? QPoint(middle.x(), caret_rect().center().y() - w->viewport()->pos().y()) : middle;
        mouse(QEvent::MouseButtonPress, press);
        const int pressed_at = box.sel_start();
        const QPoint out(c.out_x < 0   ? -40
                         : c.out_x > 0 ? vs.width() + 40
                                       : middle.x(),
                         c.out_y < 0   ? -40
                         : c.out_y > 0 ? vs.height() + 40
                                       : press.y());
        mouse(QEvent::MouseMove, out);
        const int dir = c.out_x + c.out_y;
        int v = bar->value(), sel = box.sel_length();
        for (int tick = 0; tick < 3; ++tick) {
            ASSERT_TRUE(ui_test::pump_until([&] { return (bar->value() - v) * dir > 0; }))
                << "the view keeps moving, step " << tick;
            v = bar->value();
        }
        show();
        EXPECT_GT(box.sel_length(), sel) << "the selection grows with it";
        EXPECT_EQ(dir < 0 ? box.sel_start() + box.sel_length() : box.sel_start(), pressed_at)
            << "from where the button went down";
        mouse(QEvent::MouseButtonRelease, out, Qt::NoButton);
        v = bar->value();
        sel = box.sel_length();
        pump_for(200);
        EXPECT_EQ(bar->value(), v) << "released: the view stays";
        EXPECT_EQ(box.sel_length(), sel);
    }
}

// Wheel steps add up: six steps of 20 scroll as far as one notch of 120.
TEST_F(TextViewTest, WheelStepsAddUp) {
    Text lines;
    for (int i = 0; i < 300; ++i)
        lines += std::to_string(1000 + i) + "\r\n"; // six bytes a row
    const struct {
        const char* what;
        std::vector<int> steps; // angle units, down < 0
        int row;                // the top row afterwards, from the tenth
    } cases[] = {
        {"one notch down", {-120}, 13},
        {"six steps of 20 down", {-20, -20, -20, -20, -20, -20}, 13},
        {"eight steps of 15 down", {-15, -15, -15, -15, -15, -15, -15, -15}, 13},
        {"a step of 20 up", {20}, 10},
        {"two steps of 20 up", {20, 20}, 9},
        {"six steps of 20 up", {20, 20, 20, 20, 20, 20}, 7},
        {"30 down, 50 up: the turn starts afresh", {-30, 50}, 9},
        {"a notch and a half down", {-120, -60}, 14},
    };
    for (const Box& b : {kWrap, kNoWrap})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + b.name);
            ASSERT_NE(open(b, lines), nullptr);
            for (QPoint a : {QPoint(0, -120), QPoint(0, -120), QPoint(0, -120), QPoint(0, -40)})
                wheel(a);
            ASSERT_EQ(w->verticalScrollBar()->value(), 10 * 6);
            for (int s : c.steps)
                wheel({0, s});
            EXPECT_EQ(w->verticalScrollBar()->value(), c.row * 6);
        }

    // A touchpad's pixels: a row's height in any steps is a row.
    ASSERT_NE(open(kWrap, lines), nullptr);
    key(Qt::Key_Home, Qt::ControlModifier);
    const int h = caret_rect().height();
    ASSERT_GT(h, 3);
    for (int i = 0; i < 6; ++i)
        wheel({0, -40}, {0, -(h / 2)});
    EXPECT_EQ(w->verticalScrollBar()->value(), (6 * (h / 2) / h) * 6);

    // Sideways without wrap a unit is a pixel, small steps included.
    ASSERT_NE(open(kNoWrap, Text(3000, 'w')), nullptr);
    for (int i = 0; i < 6; ++i)
        wheel({-20, 0});
    EXPECT_EQ(w->horizontalScrollBar()->value(), 120);
}

} // namespace
