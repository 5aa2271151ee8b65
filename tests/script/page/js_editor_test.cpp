// The code editors of the JavaScript page: set-up, completion, folding, find and the word list.
#include "platform/codepage.h"
#include "platform/files.h"
#include "script/js_editor.h"
#include "script/js_word_list.h"
#include "script/page/js_editor.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"
#include "script/page/js_test_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// Message numbers of the Scintilla editor control, mostly queries, through which the tests read
// back the state that the page's code has set.
constexpr unsigned SCI_GETSTYLEAT = 2010;
constexpr unsigned SCI_GOTOPOS = 2025;
constexpr unsigned SCI_AUTOCCANCEL = 2101;
constexpr unsigned SCI_AUTOCACTIVE = 2102;
constexpr unsigned SCI_AUTOCGETAUTOHIDE = 2119;
constexpr unsigned SCI_GETSELECTIONSTART = 2143;
constexpr unsigned SCI_GETSELECTIONEND = 2145;
constexpr unsigned SCI_POSITIONFROMLINE = 2167;
constexpr unsigned SCI_GETLINEVISIBLE = 2228;
constexpr unsigned SCI_GETFOLDEXPANDED = 2230;
constexpr unsigned SCI_GETMARGINTYPEN = 2241;
constexpr unsigned SCI_GETMARGINWIDTHN = 2243;
constexpr unsigned SCI_GETMARGINMASKN = 2245;
constexpr unsigned SCI_GETMARGINSENSITIVEN = 2247;
constexpr unsigned SCI_LINEDOWN = 2300;
constexpr unsigned SCI_VCHOME = 2331;
constexpr unsigned SCI_STYLEGETFORE = 2481;
constexpr unsigned SCI_STYLEGETBACK = 2482;
constexpr unsigned SCI_MARKERSYMBOLDEFINED = 2529;
constexpr unsigned SCI_AUTOCGETCURRENTTEXT = 2610;
constexpr unsigned SCI_GETLEXER = 4002;
constexpr unsigned SCI_COLOURISE = 4003;
constexpr unsigned SCI_GETPROPERTY = 4008;

// Scintilla keeps red in the lowest byte, so rgb(128, 0, 0) is 128 and rgb(0, 0, 255) is 0xFF0000.
std::intptr_t rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

// The tests share one main window, loaded once for the suite. SetUp therefore resets what one test
// could leave to the next: the current page, the status text, the word list, which grows with each
// load, and the shared find position. Editor texts are not reset, so a test that depends on one
// sets it.
class JsEditorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { js_test::load_main_window(); }
    void SetUp() override {
        ui::ctl("高级选择夹1").set_current(0);
        ui::ctl("编辑框_状态").set_text({});
        g_js_word_list.clear();
        g_js_find_position = 0;
    }

    static ui::Unit editor(int n = 1) { return js_test::editor(n); }
    static std::string property(const ui::Unit& e, const char* key) {
        // The message copies the value with its terminating zero and is given no buffer size, so
        // it suits only properties shorter than 64 characters.
        char value[64] = {};
        e.sci(SCI_GETPROPERTY, reinterpret_cast<std::uintptr_t>(key), reinterpret_cast<std::intptr_t>(value));
        return value;
    }
    // Types `ch` as the editor reports it: the caret is already after it.
    static void typed(int n, const std::string& text_before_caret, const char* ch) {
        ui::Unit e = editor(n);
        // Closes a list left open by the case before, which shown_list would otherwise report as
        // this one's.
        e.sci(SCI_AUTOCCANCEL);
        e.set_text(codepage::utf8_to_gbk(text_before_caret));
        // The text goes in as GBK, but the editor counts positions in UTF-8 bytes, so the size of
        // the UTF-8 string is the position right after the last character.
        e.sci(SCI_GOTOPOS, text_before_caret.size());
        std::u32string cp = code_points(ch);
        // Setting the text is not typing, so the event is fired by hand with the character's code
        // point.
        e.fire("char_added", cp.empty() ? 0 : std::int64_t(cp[0]));
    }
    // Decodes well-formed UTF-8. The lead byte gives the number n of following bytes and the mask
    // for its own bits, and each following byte adds six more. For 中, the bytes E4 B8 AD, n is 2
    // and the parts 4, 38 and 2D join to 4E2D.
    static std::u32string code_points(const char* utf8) {
        std::u32string out;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
            char32_t c = *p;
            int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
            c &= n == 0 ? 0x7F : n == 1 ? 0x1F : n == 2 ? 0x0F : 0x07;
            ++p;
            for (int i = 0; i < n; ++i)
                c = (c << 6) | (*p++ & 0x3F);
            out += c;
        }
        return out;
    }
    // The entries of the completion list on show, in order; empty when none is shown.
    static std::vector<std::string> shown_list(int n) {
        ui::Unit e = editor(n);
        std::vector<std::string> items;
        if (!e.sci(SCI_AUTOCACTIVE)) return items;
        // While a list is open these commands move its selection and not the caret. Only the
        // current entry can be read, so the list is walked from its first entry downwards.
        e.sci(SCI_VCHOME);
        for (int i = 0; i < 100; ++i) {
            char buf[256] = {};
            e.sci(SCI_AUTOCGETCURRENTTEXT, 0, reinterpret_cast<std::intptr_t>(buf));
            // On the last entry the selection stays where it is, so a repeated text marks the end.
            // Two equal neighbours in a list would end the walk early too.
            if (!items.empty() && items.back() == buf) break;
            items.push_back(buf);
            e.sci(SCI_LINEDOWN);
        }
        e.sci(SCI_AUTOCCANCEL);
        return items;
    }

    // Each test gets a run folder of its own, so a JavaScript.txt written by one is not found by
    // the next.
    js_test::TempRunDirectory run_{"js_editor_test"};
};

TEST_F(JsEditorTest, SetUpMessagesReachTheMainEditorAndItShowsTheBeautifiedSample) {
    js_setup_main_editor("function f(a,b){return a+b;}");
    ui::Unit e = editor(1);
    EXPECT_EQ(e.text(), "function f(a, b) {\n    return a + b;\n}");
    EXPECT_EQ(e.sci(SCI_AUTOCGETAUTOHIDE), 1);
    EXPECT_EQ(e.sci(SCI_GETMARGINTYPEN, 0), 1);
    EXPECT_EQ(e.sci(SCI_GETMARGINWIDTHN, 0), 35);
    EXPECT_EQ(e.sci(SCI_GETMARGINWIDTHN, 1), 13);
    EXPECT_EQ(e.sci(SCI_GETMARGINWIDTHN, 2), 13);
    // The mask has bits 25 to 31 set, the numbers of the fold markers checked below. The message
    // returns a signed value, which is narrowed to 32 unsigned bits before the comparison.
    EXPECT_EQ(std::uint32_t(e.sci(SCI_GETMARGINMASKN, 2)), 0xFE000000u);
    EXPECT_EQ(e.sci(SCI_GETMARGINSENSITIVEN, 0), 1);
    EXPECT_EQ(e.sci(SCI_GETMARGINSENSITIVEN, 2), 1);
    EXPECT_EQ(property(e, "fold"), "1");
    EXPECT_EQ(property(e, "fold.compact"), "0");
    // 3 is Scintilla's C++ lexer, which also handles JavaScript.
    EXPECT_EQ(e.sci(SCI_GETLEXER), 3);
    struct {
        int marker, symbol;
    } markers[] = {{31, 14}, {30, 12}, {29, 9}, {28, 10}, {25, 13}, {26, 15}, {27, 11}};
    for (auto m : markers)
        EXPECT_EQ(e.sci(SCI_MARKERSYMBOLDEFINED, m.marker), m.symbol) << m.marker;
    struct {
        int style;
        std::intptr_t fore;
    } styles[] = {{33, rgb(128, 0, 0)}, {2, rgb(0, 126, 0)},   {1, rgb(0, 126, 0)},    {4, rgb(255, 0, 0)},
                  {5, rgb(0, 0, 255)},  {16, rgb(255, 0, 0)},  {10, rgb(86, 18, 110)}, {6, rgb(0, 128, 128)},
                  {34, rgb(255, 0, 0)}, {35, rgb(144, 0, 255)}};
    for (auto s : styles) {
        EXPECT_EQ(e.sci(SCI_STYLEGETFORE, s.style), s.fore) << s.style;
        EXPECT_EQ(e.sci(SCI_STYLEGETBACK, s.style), rgb(255, 255, 255)) << s.style;
    }

    // The lexer colours keywords of both sets, comments, numbers and strings.
    const std::string code = "var w = window; // c\n\"s\" + 12;";
    e.set_text(code);
    // The editor may put off styling until the text is drawn. This styles it now, with -1 for the
    // end of the text, so that the styles can be read back.
    e.sci(SCI_COLOURISE, 0, -1);
    // Each piece is looked up by its first occurrence in the code. The code is plain ASCII, so the
    // string offset is also the editor's position.
    struct {
        const char* at;
        int style;
    } spans[] = {{"var", 5}, {"window", 16}, {"// c", 2}, {"\"s\"", 6}, {"12", 4}, {"+", 10}};
    for (auto s : spans)
        EXPECT_EQ(e.sci(SCI_GETSTYLEAT, code.find(s.at)), s.style) << s.at;
}

TEST_F(JsEditorTest, OtherEditorsAreSetUpWhenTheEditorPageIsAboutToChange) {
    constexpr unsigned SCI_SETLEXER = 4001, SCI_SETMARGINWIDTHN = 2242, SCLEX_NULL = 1;
    // The window is shared, so an earlier test may already have set these editors up; without this
    // reset the checks could pass even if the click did nothing.
    for (int n = 1; n <= 6; ++n) { // plain editors, as before any page change
        editor(n).sci(SCI_SETLEXER, SCLEX_NULL);
        editor(n).sci(SCI_SETMARGINWIDTHN, 0, 0);
    }
    ui::ctl("高级选择夹1").click(3);
    for (int n = 2; n <= 6; ++n) {
        EXPECT_EQ(editor(n).sci(SCI_GETLEXER), 3) << n;
        EXPECT_EQ(editor(n).sci(SCI_GETMARGINWIDTHN, 0), 35) << n;
    }
    EXPECT_EQ(editor(1).sci(SCI_GETLEXER), SCLEX_NULL) << "the first editor is set up only at start";
}

TEST_F(JsEditorTest, CompletionListsTheWordsBeginningWithTheTypedCharacter) {
    // Adds 中文 and a word that begins with a line break. Both would fit a case below, so the empty
    // lists there come from the rules of completion and not from a lack of words.
    files::write_file(files::config_path("JavaScript.txt"), js_default_word_list() + " 中文 \nfoo");
    js_load_word_list();
    // Case matters: t finds six words and T none. The list is not in alphabetical order, so the
    // comparison covers the order as well.
    struct Case {
        const char* before_caret;
        const char* ch;
        std::vector<std::string> shown;
    } cases[] = {
        {"t", "t", {"this", "true", "toUpperCase", "toUTCString", "test", "toString"}},
        {"T", "T", {}},
        {"m", "m", {"match", "max", "min"}},
        {"中", "中", {}},   // a double-byte character matches no word
        {"x\n", "\n", {}},  // the caret at column 0: nothing, even with a word that fits
        {"var t", "t", {}}, // the whole line is the typed prefix: no word matches it
        {"  ", " ", {}},    // the empty word between two blanks matches nothing
    };
    for (const Case& c : cases) {
        typed(2, c.before_caret, c.ch);
        EXPECT_EQ(shown_list(2), c.shown) << c.before_caret;
    }
}

TEST_F(JsEditorTest, WordListFileIsWrittenWhenMissingAndSplitAtEveryBlank) {
    const Text path = files::config_path("JavaScript.txt");
    ASSERT_FALSE(files::file_exists(path));
    js_load_word_list();
    auto bytes = files::read_file(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes_as_text(*bytes), js_default_word_list()); // no terminating zero, no line break
    auto words = g_js_word_list.words();
    ASSERT_EQ(words->size(), 37u);
    EXPECT_EQ(words->front(), "for");
    EXPECT_EQ(words->back(), "min");

    // Line breaks are no separators; a second load appends.
    files::write_file(path, std::string_view("a\r\nb c"));
    // Only the blank separates, so this file gives two words, and the total goes from 37 to 39.
    js_load_word_list();
    // words() gives the list as it stands at the time of the call, so it is asked for again after
    // the load.
    words = g_js_word_list.words();
    ASSERT_EQ(words->size(), 39u);
    EXPECT_EQ((*words)[37], "a\r\nb");
    EXPECT_EQ((*words)[38], "c");

    // An unreadable list adds nothing.
    std::filesystem::remove(codepage::gbk_to_utf8(path));
    // A folder in place of the file makes the read fail while the path still exists. Were the path
    // merely missing, the default list would be written and its 37 words added.
    std::filesystem::create_directory(codepage::gbk_to_utf8(path));
    js_load_word_list();
    EXPECT_EQ(g_js_word_list.words()->size(), 39u);
}

TEST_F(JsEditorTest, ReadersSeeOnlyWholeListsWhileAnotherThreadLoads) {
    js_load_word_list(); // writes the default file: 37 words per load
    g_js_word_list.clear();
    // Set by the loader after its last load and read by the loop below in the other thread, hence
    // atomic.
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i)
            js_load_word_list();
        done = true;
    });
    bool whole = true;
    while (!done) {
        // One list is fetched and then used for all three checks. A list seen in mid-load would
        // break the multiple of 37 or not end in min; an empty one is allowed, since the first
        // load may not be finished.
        auto words = g_js_word_list.words();
        whole = whole && words->size() % 37 == 0 && (words->empty() || words->back() == "min");
    }
    loader.join();
    EXPECT_TRUE(whole);
    // The exact total shows that no load was lost or counted twice.
    EXPECT_EQ(g_js_word_list.words()->size(), 200u * 37);
}

TEST_F(JsEditorTest, MarginClickFoldsOnlyOnABlockHeader) {
    js_setup_main_editor("");
    ui::Unit e = editor(1);
    e.set_text("function f() {\n    var a = 1;\n    return a;\n}\nvar b = 2;\n");
    // Fold levels come from the lexer, so the text must be styled before a margin click can
    // recognise a block header.
    e.sci(SCI_COLOURISE, 0, -1);
    auto line_start = [&](int line) { return e.sci(SCI_POSITIONFROMLINE, line); };
    e.fire("margin_clicked", 0, line_start(1)); // inside the block
    EXPECT_EQ(e.sci(SCI_GETFOLDEXPANDED, 0), 1);
    EXPECT_EQ(e.sci(SCI_GETLINEVISIBLE, 1), 1);
    e.fire("margin_clicked", 0, line_start(0) + 3); // any position on the header line
    EXPECT_EQ(e.sci(SCI_GETFOLDEXPANDED, 0), 0);
    EXPECT_EQ(e.sci(SCI_GETLINEVISIBLE, 1), 0);
    EXPECT_EQ(e.sci(SCI_GETLINEVISIBLE, 4), 1);
    e.fire("margin_clicked", 0, line_start(0));
    EXPECT_EQ(e.sci(SCI_GETLINEVISIBLE, 1), 1);
}

TEST_F(JsEditorTest, FindStepsThroughTheMatchesAndStartsOverAfterAMiss) {
    // The find button works on the editor of the current page. Pages count from 0 and editors from
    // 1, so page 4 holds editor 5.
    ui::ctl("高级选择夹1").set_current(4);
    ui::Unit e = editor(5);
    e.set_text("a-b-a-c-a!");
    ui::ctl("编辑框_关键字").set_text("a");
    // The first three clicks select the letters at 0, 4 and 8. The fourth finds nothing more,
    // leaves an empty selection at 0 and resets the position, so the fifth is back at the first.
    std::pair<long, long> expected[] = {{0, 1}, {4, 5}, {8, 9}, {0, 0}, {0, 1}};
    for (auto [start, end] : expected) {
        ui::ctl("按钮_查找").click();
        EXPECT_EQ(e.sci(SCI_GETSELECTIONSTART), start);
        EXPECT_EQ(e.sci(SCI_GETSELECTIONEND), end);
    }
    // The position is shared: another editor's find goes on from 1, and a position past its end
    // starts over.
    ui::ctl("高级选择夹1").set_current(5);
    editor(6).set_text("aXa");
    ui::ctl("按钮_查找").click();
    EXPECT_EQ(editor(6).sci(SCI_GETSELECTIONSTART), 2);
    ui::ctl("编辑框_关键字").set_text("中"_gbk);
    // In UTF-8 the first 中 fills bytes 0 to 2, a is byte 3 and the second 中 fills 4 to 6. The
    // match in aXa ended at 3, so this search passes over the first one and selects 4 to 7.
    editor(6).set_text("中a中"_gbk);
    ui::ctl("按钮_查找").click(); // from 3 of 7 UTF-8 bytes
    EXPECT_EQ(editor(6).sci(SCI_GETSELECTIONSTART), 4);
    EXPECT_EQ(editor(6).sci(SCI_GETSELECTIONEND), 7);
    ui::ctl("按钮_查找").click(); // 7 is the length: from the start again
    EXPECT_EQ(editor(6).sci(SCI_GETSELECTIONSTART), 0);
}

} // namespace
