// The multi-line edit box with texts of any size: exact round trips, appends, selections, typing.
#include "ui/runtime.h"
#include "ui_test_env.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <atomic>
#include <string>
#include <thread>

namespace {

const char* kWindow = R"({
  "window": {"x": 0, "y": 0, "w": 700, "h": 400},
  "elements": [
    {"type": "edit", "name": "编辑框_换行", "x": 5, "y": 5, "w": 340, "h": 300,
     "props": {"multiline": true}, "events": {"changed": "eb_changed"}},
    {"type": "edit", "name": "编辑框_不换行", "x": 350, "y": 5, "w": 340, "h": 300,
     "props": {"multiline": true, "wrap": false, "scrollbars": 3}}
  ]
})";

int g_changed = 0;

class EditBoxTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ui::register_handler("eb_changed", [](ui::Event&) { return ++g_changed, 1; });
        ui::register_fragment("eb", kWindow);
        ui::load_window("eb");
    }
    static void TearDownTestSuite() { ui::window("eb").close(); }
    void SetUp() override {
        for (ui::Unit b : boxes())
            b.set_text({});
        g_changed = 0;
    }
    static std::vector<ui::Unit> boxes() {
        return {ui::ctl("eb", "编辑框_换行"), ui::ctl("eb", "编辑框_不换行")};
    }
    // Lets the boxes lay out and paint what they show.
    static void show() {
        ui::process_pending_messages();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) (void)w->grab();
    }
    static void key(QWidget* w, int k, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, m, text);
        QApplication::sendEvent(w, &press);
    }
    // Where Down, Up, End, Up and Home lead from each place: the rows and the x of places.
    static std::vector<int> walk_rows(ui::Unit box, QWidget* w, const std::vector<int>& from) {
        std::vector<int> at;
        for (int p : from) {
            box.set_selection(p, 0);
            for (int k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Up, Qt::Key_Home}) {
                key(w, k);
                at.push_back(box.sel_start());
            }
        }
        return at;
    }
    static QAbstractScrollArea* widget_of(int x) {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* a : top->findChildren<QAbstractScrollArea*>())
                if (a->geometry().topLeft() == QPoint(x, 5)) return a;
        return nullptr;
    }
};

// 20 MB on one line (Chinese and Latin mixed), three million CR LF lines, and line ends and
// bytes as they come (lone LF and CR, a lead byte at the very end).
Text one_long_line() {
    Text unit = "中文abc，"_gbk, t;
    t.reserve(20u << 20);
    while (t.size() < (20u << 20))
        t += unit;
    return t;
}
Text many_lines() {
    Text t;
    t.reserve(40u << 20);
    for (int i = 0; i < 3000000; ++i)
        t += std::to_string(i) + "行\r\n"_gbk;
    return t;
}

TEST_F(EditBoxTest, BigTextsComeBackByteForByte) {
    const struct {
        const char* what;
        Text text;
        std::int64_t lines;
    } cases[] = {
        {"one 20 MB line", one_long_line(), 1},
        {"three million lines", many_lines(), 3000001},
        {"odd line ends and bytes", "a\nb\rc\r\n\r\n中\xD6", 4},
    };
    for (const auto& c : cases)
        for (ui::Unit box : boxes()) {
            SCOPED_TRACE(c.what + (" in " + box.name()));
            g_changed = 0;
            box.set_text(c.text);
            show();
            EXPECT_TRUE(box.text() == c.text);
            EXPECT_EQ(box.get_int("text_length"), std::int64_t(c.text.size()));
            EXPECT_EQ(box.get_int("line_count"), c.lines);
            EXPECT_EQ(g_changed, box.name() == "编辑框_换行" ? 1 : 0) << "one change per set";
            box.set_int("scroll_to_end", 1);
            show();
            EXPECT_TRUE(box.text() == c.text);
        }
}

TEST_F(EditBoxTest, AppendsAfterAHugeTextKeepTheirOrder) {
    ui::Unit box = ui::ctl("eb", "编辑框_换行");
    Text expect = one_long_line();
    box.set_text(expect);
    show();
    for (int i = 0; i < 3; ++i) {
        Text line = "->>：第" + std::to_string(i) + "行\r\n"_gbk;
        box.add_text(line);
        expect += line;
    }
    Text from_worker = "->>：计算结果："_gbk + Text(1u << 20, 'y') + "\r\n";
    std::atomic<bool> done{false};
    std::thread worker([&] {
        box.add_text(from_worker);
        done = true;
    });
    ui_test::pump_until([&] { return done.load(); });
    worker.join();
    expect += from_worker;
    box.add_text("尾"_gbk);
    expect += "尾"_gbk;
    show();
    EXPECT_TRUE(box.text() == expect);
    EXPECT_EQ(box.get_int("line_count"), 5);
    EXPECT_EQ(box.sel_start(), int(expect.size())) << "the caret follows the appends";
    EXPECT_EQ(g_changed, 1 + 5);
}

TEST_F(EditBoxTest, SelectionsOnABigTextAreByteOffsets) {
    const Text text = many_lines();
    for (ui::Unit box : boxes()) {
        SCOPED_TRACE(box.name());
        box.set_text(text);
        const Text last = "2999999行\r\n"_gbk;
        const int at = int(text.size() - last.size());
        box.set_selection(at, int(last.size()) - 2);
        show();
        EXPECT_EQ(box.sel_start(), at);
        EXPECT_EQ(box.sel_length(), int(last.size()) - 2);
        EXPECT_EQ(box.selected_text(), "2999999行"_gbk);
        // Inside a double-byte character or a CR LF the offset moves on past it.
        box.set_selection(at + 8, 2);
        EXPECT_EQ(box.sel_start(), at + 9);
        EXPECT_EQ(box.sel_length(), 2);
        box.set_int("sel_start", 6);
        box.set_int("sel_length", 4);
        EXPECT_EQ(box.selected_text(), "行\r\n"_gbk);
        box.set_selection(0, -1);
        EXPECT_EQ(box.sel_length(), int(text.size()));
        box.set_selection(at, int(last.size()));
        box.replace_selection("末"_gbk);
        EXPECT_TRUE(box.text() == text.substr(0, std::size_t(at)) + "末"_gbk);
        EXPECT_EQ(box.sel_start(), at + 2);
    }
}

// Typing goes in as GBK at the caret, Enter as CR LF; a read-only box takes nothing from the
// keyboard; copy and paste carry the text through the clipboard.
// Without wrap the horizontal bar reaches a long line far below the view before it is shown.
TEST_F(EditBoxTest, HorizontalBarReachesALongLineNotShownYet) {
    ui::Unit box = ui::ctl("eb", "编辑框_不换行");
    QAbstractScrollArea* w = widget_of(350);
    ASSERT_NE(w, nullptr);
    Text t;
    for (int i = 0; i < 5000; ++i)
        t += "短行\r\n"_gbk;
    box.set_text(t + Text(4000, 'w') + "\r\n");
    show();
    const int reach = w->horizontalScrollBar()->maximum();
    EXPECT_GT(reach, 4000 * 5) << "a line of 4,000 letters";
    box.add_text(Text(8000, 'w'));
    show();
    EXPECT_GT(w->horizontalScrollBar()->maximum(), reach) << "an appended longer line";
}

TEST_F(EditBoxTest, TypingPastingAndReadOnly) {
    ui::Unit box = ui::ctl("eb", "编辑框_换行");
    QAbstractScrollArea* w = widget_of(5);
    ASSERT_NE(w, nullptr);
    box.set_text("ab");
    box.set_selection(1, 0);
    auto key = [&](int k, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, m, text);
        QApplication::sendEvent(w, &press);
    };
    key(Qt::Key_X, "x");
    key(Qt::Key_Return, "\r");
    // What the input method is composing shows at the caret but is no text until committed.
    w->setFocus();
    show();
    const QImage before = w->viewport()->grab().toImage();
    QInputMethodEvent composing("zhongwen", {});
    QApplication::sendEvent(w, &composing);
    show();
    EXPECT_NE(w->viewport()->grab().toImage(), before);
    EXPECT_EQ(box.text(), "ax\r\nb"_gbk);
    QInputMethodEvent ime;
    ime.setCommitString(QString::fromUtf8("中文"));
    QApplication::sendEvent(w, &ime);
    EXPECT_EQ(box.text(), "ax\r\n中文b"_gbk);
    EXPECT_EQ(box.sel_start(), 8);
    key(Qt::Key_Backspace);
    key(Qt::Key_Left);
    key(Qt::Key_Left, {}, Qt::ShiftModifier);
    EXPECT_EQ(box.sel_start(), 2) << "Left steps over CR LF as one";
    EXPECT_EQ(box.selected_text(), "\r\n");
    key(Qt::Key_C, {}, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\n");
    box.set_selection(0, 0);
    key(Qt::Key_V, {}, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "\r\nax\r\n中b"_gbk);

    box.set_read_only(true);
    EXPECT_EQ(box.get_int("read_only"), 1);
    key(Qt::Key_Y, "y");
    key(Qt::Key_Delete);
    EXPECT_EQ(box.text(), "\r\nax\r\n中b"_gbk);
    box.add_text("!");
    EXPECT_EQ(box.text(), "\r\nax\r\n中b!"_gbk) << "the program still writes";
    box.set_read_only(false);

    // Ctrl+Right and Ctrl+Left go from run to run over blanks, and across line ends.
    box.set_text("ab  cd,ef 中文 x\r\nnext"_gbk);
    box.set_selection(0, 0);
    for (int at : {4, 6, 7, 10, 15, 16, 18, 22, 22}) {
        key(Qt::Key_Right, {}, Qt::ControlModifier);
        EXPECT_EQ(box.sel_start(), at) << "Ctrl+Right";
    }
    for (int at : {18, 16, 15, 10, 7, 6, 4, 0, 0}) {
        key(Qt::Key_Left, {}, Qt::ControlModifier);
        EXPECT_EQ(box.sel_start(), at) << "Ctrl+Left";
    }
    key(Qt::Key_Right, {}, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box.selected_text(), "ab  ");

    // A double click selects the word under the mouse, however long it is.
    const Text word(2u << 20, 'y');
    box.set_text("x " + word + " z");
    show();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(40, 6), w->viewport()->mapToGlobal(QPointF(40, 6)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->viewport(), &dbl);
    EXPECT_EQ(box.sel_start(), 2);
    EXPECT_TRUE(box.selected_text() == word);
}

// Without wrap the horizontal range fits the widest line the box still holds: it shrinks when
// that line goes or gets shorter, and grows back with an undo.
TEST_F(EditBoxTest, HorizontalRangeFitsTheWidestLineLeft) {
    ui::Unit box = ui::ctl("eb", "编辑框_不换行");
    QAbstractScrollArea* w = widget_of(350);
    ASSERT_NE(w, nullptr);
    QScrollBar* h = w->horizontalScrollBar();
    auto range_of_fresh = [&](const Text& t) {
        Text keep = box.text();
        box.set_text(t);
        show();
        int r = h->maximum();
        box.set_text(keep);
        show();
        return r;
    };
    const Text wide(3000, 'w'), narrow(1000, 'w');
    const Text before = "短行\r\n"_gbk, after = "\r\nshort";
    box.set_text(before + wide + after);
    show();
    const int full = h->maximum();
    EXPECT_GT(full, 3000 * 5);
    const int start = int(before.size());

    box.set_selection(start, int(wide.size()));
    key(w, Qt::Key_Delete);
    show();
    EXPECT_EQ(h->maximum(), 0) << "the short lines fit";
    key(w, Qt::Key_Z, {}, Qt::ControlModifier);
    show();
    EXPECT_EQ(h->maximum(), full) << "the undo brings the line back";

    box.set_selection(start, int(wide.size()));
    box.replace_selection(narrow);
    show();
    EXPECT_LT(h->maximum(), full);
    EXPECT_EQ(h->maximum(), range_of_fresh(box.text())) << "replaced by a narrower line";
    box.set_selection(start + 10, 0);
    key(w, Qt::Key_Tab, "\t");
    key(w, Qt::Key_X, "x");
    show();
    EXPECT_EQ(h->maximum(), range_of_fresh(box.text())) << "typing in the widest line";
    box.set_selection(start, 1000);
    key(w, Qt::Key_Backspace);
    show();
    EXPECT_EQ(h->maximum(), range_of_fresh(box.text())) << "the widest line shrinks";

    // As on the JSON page: a long line pasted, everything selected and deleted.
    box.set_text({});
    show();
    QGuiApplication::clipboard()->setText(QString(3000, QChar('w')));
    key(w, Qt::Key_V, {}, Qt::ControlModifier);
    show();
    EXPECT_GT(h->maximum(), 3000 * 5);
    key(w, Qt::Key_A, {}, Qt::ControlModifier);
    key(w, Qt::Key_Delete);
    show();
    EXPECT_EQ(h->maximum(), 0);
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(h->value(), 0) << "the track cannot scroll the empty box";
}

// Pasted text lands as GBK with CR LF line ends; a lone CR stays as it is.
TEST_F(EditBoxTest, PastedLineEndsLandAsCrLfAndCopyAsLf) {
    const struct {
        const char* what;
        QString clip;
        Text lands;
        const char* copied; // Ctrl+A, Ctrl+C of what landed: LF line ends
    } cases[] = {
        {"CR LF", QString::fromUtf8("a\r\nb\r\n"), "a\r\nb\r\n", "[a\nb\n]"},
        {"LF", QString::fromUtf8("a\nb\n\n"), "a\r\nb\r\n\r\n", "[a\nb\n\n]"},
        {"lone CR", QString::fromUtf8("a\rb\r"), "a\rb\r", "[a\rb\r]"},
        {"CR before CR LF", QString::fromUtf8("\nx\r\r\ny"), "\r\nx\r\r\ny", "[\nx\r\ny]"},
        {"Chinese, euro, outside the code page", QString::fromUtf8("中\n文€😀\u00e9"),
         "中\r\n文"_gbk + "\x80?\xA8\xA6", "[中\n文€?\u00e9]"},
    };
    for (const auto& c : cases)
        for (ui::Unit box : boxes()) {
            SCOPED_TRACE(c.what + (" in " + box.name()));
            QAbstractScrollArea* w = widget_of(box.name() == "编辑框_换行" ? 5 : 350);
            box.set_text("[]");
            box.set_selection(1, 0);
            QGuiApplication::clipboard()->setText(c.clip);
            key(w, Qt::Key_V, {}, Qt::ControlModifier);
            EXPECT_EQ(box.text(), "[" + c.lands + "]");
            EXPECT_EQ(box.sel_start(), int(1 + c.lands.size()));
            key(w, Qt::Key_A, {}, Qt::ControlModifier);
            key(w, Qt::Key_C, {}, Qt::ControlModifier);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.copied));
        }
}

// A key in a long line lays out only around it: the rows, the caret and the x of every place
// must come out as for the same text laid out from scratch. Walking the rows with End, Down and
// Up from places before, at and far after the edits compares the two.
TEST_F(EditBoxTest, EditedLongLinesLayOutAsFreshOnes) {
    auto repeat = [](const Text& unit, std::size_t bytes) {
        Text t;
        while (t.size() < bytes)
            t += unit;
        return t;
    };
    const std::size_t n = 200u << 10;
    const struct {
        const char* what;
        Text line;
    } texts[] = {
        {"one letter", Text(n, 'y')},
        {"Chinese without blanks", repeat("中文abc，"_gbk, n)},
        {"words", repeat("lorem ipsum dolor sit amet, ", n)},
        {"tabs", repeat("ab\tcdefg\thij ", n)},
    };
    for (const auto& c : texts)
        for (ui::Unit box : boxes()) {
            SCOPED_TRACE(c.what + (" in " + box.name()));
            QAbstractScrollArea* w = widget_of(box.name() == "编辑框_换行" ? 5 : 350);
            const Text second = "\r\n" + c.line.substr(0, n / 2);
            Text expect = c.line + second;
            box.set_text(expect);
            show();
            // Edits: a key at the middle, one far after it (rows there may be guesses), a
            // Chinese character, a Backspace, a paste of words with a line end in them.
            box.set_selection(int(n / 2), 0);
            const std::size_t mid = std::size_t(box.sel_start()); // on a character
            show();
            key(w, Qt::Key_X, "x");
            show();
            expect.insert(mid, "x");
            EXPECT_EQ(box.sel_start(), int(mid + 1));
            box.set_selection(int(mid + n / 4), 0);
            const std::size_t far = std::size_t(box.sel_start());
            key(w, Qt::Key_Z, "z");
            expect.insert(far, "z");
            key(w, 0, QString::fromUtf8("中"));
            expect.insert(far + 1, "中"_gbk);
            key(w, Qt::Key_Backspace);
            expect.erase(far + 1, 2);
            EXPECT_EQ(box.sel_start(), int(far + 1));
            box.set_selection(int(mid - 300), 0);
            key(w, Qt::Key_Space, " ");
            expect.insert(mid - 300, " ");
            show();
            ASSERT_TRUE(box.text() == expect);
            EXPECT_EQ(box.get_int("line_count"), 2);

            auto walk = [&] {
                return walk_rows(box, w,
                                 {0, int(mid - 400), int(mid), int(mid + 700), int(far + 2), int(n - 100),
                                  int(n + 10), int(expect.size()) - 5});
            };
            const std::vector<int> edited = walk();
            const int range = w->horizontalScrollBar()->maximum();
            box.set_text(expect);
            show();
            EXPECT_EQ(walk(), edited);
            EXPECT_EQ(w->horizontalScrollBar()->maximum(), range);
        }
}

// Random edits of a long mixed line (words, long words, Chinese, tabs), checked now and then
// against the same text laid out from scratch.
TEST_F(EditBoxTest, RandomEditsLayOutAsFreshOnes) {
    Text line;
    for (int i = 0; line.size() < (60u << 10); ++i)
        line += i % 7 == 0   ? Text(900, 'q') + " "
                : i % 5 == 0 ? "中文，汉字"_gbk
                : i % 3 == 0 ? "a\tbc\t"
                             : "word ";
    const Text text = "head\r\n" + line + "\r\n" + line.substr(0, 5000);
    for (ui::Unit box : boxes()) {
        SCOPED_TRACE(box.name());
        QAbstractScrollArea* w = widget_of(box.name() == "编辑框_换行" ? 5 : 350);
        box.set_text(text);
        show();
        unsigned seed = 17;
        auto next = [&](unsigned n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int round = 0; round < 8; ++round) {
            for (int i = 0; i < 12; ++i) {
                const int len = int(box.text().size());
                box.set_selection(int(next(unsigned(len))), 0);
                switch (next(6)) {
                case 0:
                    key(w, Qt::Key_X, "x");
                    break;
                case 1:
                    key(w, 0, QString::fromUtf8("字"));
                    break;
                case 2:
                    key(w, Qt::Key_Backspace);
                    break;
                case 3:
                    key(w, Qt::Key_Space, " ");
                    break;
                case 4:
                    key(w, Qt::Key_Tab, "\t");
                    break;
                default:
                    box.set_selection(box.sel_start(), int(next(3000)));
                    key(w, Qt::Key_Delete);
                    break;
                }
                if (i % 4 == 0) show();
            }
            show();
            const int len = int(box.text().size());
            std::vector<int> from;
            for (int k = 0; k < 6; ++k)
                from.push_back(int(next(unsigned(len))));
            const std::vector<int> edited = walk_rows(box, w, from);
            const int range = w->horizontalScrollBar()->maximum();
            const Text now = box.text();
            box.set_text(now);
            show();
            ASSERT_EQ(walk_rows(box, w, from), edited) << "round " << round;
            EXPECT_EQ(w->horizontalScrollBar()->maximum(), range) << "round " << round;
        }
    }
}

} // namespace
