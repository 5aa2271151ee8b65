// The JavaScript page's load and evaluate, through the UI runtime offscreen.
#include "platform/codepage.h"
#include "script/js_globals.h"
#include "script/page/register.h"
#include "script/page/sci.h"
#include "script/script_engine.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"
#include "ui/window_input.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {

// Drives the JavaScript page through its own controls: a test puts code in an editor, clicks load
// or evaluate, and compares the log box, the function list and the g_js_ globals with what it
// expects. One window and one script engine serve the whole suite, so editor text, list entries
// and globals outlive a test; only the current page and the log are reset before each one. Log
// text is GBK, so Chinese literals are converted before they are compared. Errors are also checked
// by the editor's selection, read as byte positions.
constexpr unsigned SCI_GETSELECTIONSTART = 2143;
constexpr unsigned SCI_GETSELECTIONEND = 2145;
constexpr unsigned SCI_LINEFROMPOSITION = 2166;

class JsPageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        main_window_test::load_main_window(register_script_page);
        g_script_engine = new ScriptEngine;
    }
    static void TearDownTestSuite() {
        delete g_script_engine;
        // The pointer is a global that outlives this suite, so it must not keep pointing at the
        // deleted engine.
        g_script_engine = nullptr;
    }
    void SetUp() override {
        // Pages count from 0 and editors from 1: page 0 goes with editor 1, page 2 with editor 3.
        ui::ctl("高级选择夹1").set_current(0);
        ui::ctl("编辑框_状态").set_text({});
    }

    static ui::Unit editor(int n = 1) { return ui::ctl("代码编辑框" + std::to_string(n)); }
    static Text log() { return ui::ctl("编辑框_状态").text(); }
    // The click carries no editor number, since the load button works on the current page. For n
    // other than 1 the caller has to make page n - 1 current first, or the code just written is
    // not what gets loaded.
    static void load(const Text& code, int n = 1) {
        editor(n).set_text(code);
        ui::ctl("按钮_加载").click();
    }
    static void evaluate(const Text& expression) {
        ui::ctl("编辑框_函数编辑").set_text(expression);
        ui::ctl("按钮_计算结果").click();
    }
    // A message that itself ends in CR LF gives an empty line in the log. The error reports need
    // this when the quoted source line still carries its own break.
    static Text lines(std::initializer_list<const char*> messages) {
        Text all;
        for (const char* m : messages)
            all += "->>："_gbk + codepage::utf8_to_gbk(m) + "\r\n";
        return all;
    }
    // The selection of an editor as 0-based lines and its length in bytes.
    static void selection(int n, int& first_line, int& last_line, int& length) {
        // The end position lies just past the last selected byte. A selection that takes in its
        // line break therefore ends on the following line, and one that leaves the break out ends
        // on its own line.
        auto a = editor(n).sci(SCI_GETSELECTIONSTART), b = editor(n).sci(SCI_GETSELECTIONEND);
        first_line = int(editor(n).sci(SCI_LINEFROMPOSITION, std::uintptr_t(a)));
        last_line = int(editor(n).sci(SCI_LINEFROMPOSITION, std::uintptr_t(b)));
        length = int(b - a);
    }
};

TEST_F(JsPageTest, LoadListsProceduresAsCallTemplates) {
    // The variable between the functions must not become an entry. Each parameter turns into an
    // empty quoted text, so c(x, y, z) is listed as c("","","").
    load("function a(){}\r\nfunction b(x){return x}\r\nvar v = 1;\r\nfunction c(x, y, z){}\r\n");
    EXPECT_EQ(log(), lines({"代码加载成功！"}));
    ui::Unit combo = ui::ctl("组合框1");
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.item(0), "a()");
    EXPECT_EQ(combo.item(1), "b(\"\")");
    EXPECT_EQ(combo.item(2), "c(\"\",\"\",\"\")");
    EXPECT_EQ(combo.current(), 0);
    // Names and argument counts are parallel vectors in the order of the list entries: entry 2 is
    // "c" with 3 arguments.
    EXPECT_EQ(g_js_procedure_names, (std::vector<Text>{"a", "b", "c"}));
    EXPECT_EQ(g_js_procedure_arg_counts, (std::vector<int>{0, 1, 3}));

    // A failed load leaves the list as it was.
    load("function (");
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(g_js_procedure_names.size(), 3u);
}

// 加载代码 clicked again while a load runs (inside the script's long run, or while its
// functions are listed) waits for that load and then loads on its own: the list holds the
// script's functions once, each with its own argument count.
TEST_F(JsPageTest, ASecondLoadClickedDuringALoadRunsAfterIt) {
    // The loop of 300 ms keeps the first load inside the script's run; the empty tail leaves only
    // the listing of the functions as the time for the second click to arrive.
    const std::pair<const char*, const char*> cases[] = {
        {"during the script's run", "var t = Date.now(); while (Date.now() - t < 300) {}\r\n"},
        {"while the functions are listed", ""},
    };
    for (auto& [when, tail] : cases) {
        SCOPED_TRACE(when);
        editor(1).set_text("function f(a,b){return a+b}\r\nfunction g(x){return x}\r\n"_gbk + tail);
        ui::ctl("编辑框_状态").set_text({});
        // The suite shares one list, so it is emptied to make sure that the two entries counted
        // below come from these loads.
        ui::ctl("组合框1").clear();
        // The start value tells a queued call that never ran from one that ran and found the log
        // empty, which is the expected case.
        Text log_when_clicked = "not clicked";
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                log_when_clicked = log();
                ui_test::system_click(ui::ctl("按钮_加载"));
            },
            Qt::QueuedConnection); // the first load's waits take it in
        ui::ctl("按钮_加载").click();
        EXPECT_EQ(log_when_clicked, "") << "the second click came while the first load ran";
        // Two success lines show that the second click was not lost, and the count of 2 rather
        // than 4 shows that its load replaced the entries instead of adding to them.
        EXPECT_EQ(log(), lines({"代码加载成功！", "代码加载成功！"}));
        ui::Unit combo = ui::ctl("组合框1");
        ASSERT_EQ(combo.count(), 2);
        EXPECT_EQ(combo.item(0), "f(\"\",\"\")");
        EXPECT_EQ(combo.item(1), "g(\"\")");
        EXPECT_EQ(g_js_procedure_names, (std::vector<Text>{"f", "g"}));
        EXPECT_EQ(g_js_procedure_arg_counts, (std::vector<int>{2, 1}));
    }
}

TEST_F(JsPageTest, SelectingAFunctionFillsTheCallAndFindsItInTheFirstEditor) {
    ui::ctl("编辑框_函数编辑").set_text("typed()");
    load("var x = 1;\r\nfunction first(){}\r\nfunction second(p){ return p + 1; }\r\n");
    EXPECT_EQ(ui::ctl("编辑框_函数编辑").text(), "typed()"); // filling the list chooses nothing
    // Entries count from 0, so this picks second(p).
    ui::ctl("组合框1").click(1);
    EXPECT_EQ(ui::ctl("编辑框_函数编辑").text(), "second(\"\")");
    EXPECT_EQ(g_js_function_name, "second");
    auto a = editor(1).sci(SCI_GETSELECTIONSTART), b = editor(1).sci(SCI_GETSELECTIONEND);
    // The selection covers the keyword and the name but not the parameter list. The code is plain
    // ASCII, so the editor's byte positions can index the text directly.
    EXPECT_EQ(editor(1).text().substr(std::size_t(a), std::size_t(b - a)), "function second");

    // Found only in the first editor, whichever page is current; not found selects nothing.
    ui::ctl("高级选择夹1").set_current(2);
    // Editor 1 still holds first and second from the load above, so the search for "function
    // fourth" fails there and the selection collapses to position 0.
    load("function third(){}\r\nfunction fourth(){}", 3);
    ui::ctl("组合框1").click(1);
    EXPECT_EQ(g_js_function_name, "fourth");
    EXPECT_EQ(editor(1).sci(SCI_GETSELECTIONSTART), 0);
    EXPECT_EQ(editor(1).sci(SCI_GETSELECTIONEND), 0);
}

// Every pick of the user runs the handler, the entry the load made current included, so a
// one-function script can fill the call box and name the generated routine.
TEST_F(JsPageTest, EveryPickOfAnEntryFillsTheCallAndNamesTheGeneratedRoutine) {
    struct Pick {
        int entry;
        const char* call;
        const char* name;
    };
    struct Case {
        const char* what;
        const char* code;
        // The picks of one case follow each other after a single load, so the state left by one
        // pick is the starting point of the next.
        std::vector<Pick> picks;
    } cases[] = {
        {"one function, its only entry", "function only(a){ return a; }", {{0, "only(\"\")", "only"}}},
        {"several, the current first entry",
         "function first(){}\r\nfunction second(p){}\r\nfunction third(a, b){}",
         {{0, "first()", "first"}}},
        {"several, another entry and then it again",
         "function first(){}\r\nfunction second(p){}\r\nfunction third(a, b){}",
         {{2, "third(\"\",\"\")", "third"}, {2, "third(\"\",\"\")", "third"}, {0, "first()", "first"}}},
    };
    // The generate button shows a notice on each click; recording it lets the test go on without a
    // user and count the notices afterwards.
    std::vector<main_window_test::ShownBox> boxes;
    main_window_test::record_message_boxes(boxes);
    std::size_t generated = 0;
    for (const Case& c : cases) {
        // Both values are markers: a load that ran the pick handler by itself would overwrite
        // them.
        g_js_function_name = "stale";
        ui::ctl("编辑框_函数编辑").set_text("typed()");
        load(c.code);
        EXPECT_EQ(ui::ctl("编辑框_函数编辑").text(), "typed()")
            << c.what << ": filling the list chooses nothing";
        EXPECT_EQ(g_js_function_name, "stale") << c.what;
        for (const Pick& p : c.picks) {
            // Changed before every pick, so that picking the same entry again proves the handler
            // ran and did not just leave the earlier call standing.
            ui::ctl("编辑框_函数编辑").set_text("edited()");
            ui::ctl("组合框1").click(p.entry);
            EXPECT_EQ(ui::ctl("组合框1").current(), p.entry) << c.what;
            EXPECT_EQ(ui::ctl("编辑框_函数编辑").text(), p.call) << c.what << " " << p.entry;
            EXPECT_EQ(g_js_function_name, p.name) << c.what << " " << p.entry;
            auto a = editor(1).sci(SCI_GETSELECTIONSTART), b = editor(1).sci(SCI_GETSELECTIONEND);
            EXPECT_EQ(editor(1).text().substr(std::size_t(a), std::size_t(b - a)),
                      std::string("function ") + p.name)
                << c.what;
            ui::ctl("按钮_生成E代码").click();
            ++generated;
            const Text code = ui::clipboard_text();
            // The generated routine is named JS_ plus the picked function, which ties the
            // clipboard text to this pick and not to an earlier one.
            EXPECT_NE(code.find(".子程序 JS_"_gbk + p.name + ", 文本型"_gbk), Text::npos) << c.what << "\n"
                                                                                          << code;
        }
    }
    // The cases hold 1 + 1 + 3 picks, so 5 notices are due.
    EXPECT_EQ(boxes.size(), generated) << "one notice per generated routine";
    // The recorder writes into the local vector, so it has to be removed before that vector goes
    // out of scope.
    ui::set_message_box_answerer(nullptr);
}

TEST_F(JsPageTest, ErrorOnLineFiveSelectsThatLineAndLogsFourLines) {
    load("var a = 1;\r\nvar b = 2;\r\nvar c = 3;\r\nvar d = 4;\r\nvar e = missing;\r\nvar f = 6;\r\n");
    // The logged position counts from 1: "missing" starts at character 9 of "var e = missing;".
    // The editor counts lines from 0, so the same line is 4 below.
    EXPECT_EQ(log(), lines({"代码错误：5009", "错误描述：'missing' 未定义", "错误位置：5行9字符",
                            "错误代码：var e = missing;\r\n"}));
    int first, last, length;
    selection(1, first, last, length);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(length, 16); // the line without its break
}

// The log gives the script control's numbers and Chinese words, on load and on evaluation.
TEST_F(JsPageTest, ErrorsReachTheLogInJScriptWords) {
    struct Case {
        const char* code;
        const char* number;
        const char* description;
    } cases[] = {
        {"null.x;", "5007", "缺少对象"},
        {"var o = {};\r\no.m();", "438", "对象不支持此属性或方法"},
        {"JSON.parse('{a:1}');", "1014", "无效字符"},
        {"var a = 1 var b = 2;", "1004", "缺少 ';'"},
    };
    for (const Case& c : cases) {
        ui::ctl("编辑框_状态").set_text({});
        load(c.code);
        const Text shown = log();
        // rfind with start 0 can match only at the beginning, so the error number has to be the
        // first line of the log.
        EXPECT_EQ(shown.rfind("->>：代码错误："_gbk + c.number + "\r\n", 0), 0u) << c.code << "\n" << shown;
        EXPECT_NE(shown.find("->>：错误描述："_gbk + codepage::utf8_to_gbk(c.description) + "\r\n"),
                  Text::npos)
            << c.code;
    }
    // The faulty access sits in a function body, so loading succeeds and the error appears only
    // when f() is evaluated. Evaluation words its report differently from a load, down to the
    // doubled colon after the description label.
    load("function f(){ return null.x; }");
    ui::ctl("编辑框_状态").set_text({});
    evaluate("f()");
    EXPECT_NE(log().find("->>：发生错误：错误号=5007\r\n"_gbk), Text::npos);
    EXPECT_NE(log().find("->>：错误描述：：缺少对象\r\n"_gbk), Text::npos);
}

TEST_F(JsPageTest, NavigatorRepairReloadsAndThenReportsTheFirstAttempt) {
    const Text code = "var ua = navigator.userAgent;\r\nfunction f(){ return 1; }";
    load(code);
    EXPECT_EQ(editor(1).text(), "navigator={};\r\n" + code + "\r\n");
    // The first attempt fails, puts the definition before the code and loads again; that inner
    // load logs its success before the first attempt writes its own report. The position is still
    // the one in the old text (character 10 of the first line), but the quoted line is read from
    // the repaired editor and is therefore the inserted one.
    EXPECT_EQ(log(), lines({"代码加载成功！", "代码错误：5009", "错误描述：'navigator' 未定义",
                            "错误位置：1行10字符", "错误代码：navigator={};\r\n"}));
    EXPECT_EQ(g_js_procedure_names, (std::vector<Text>{"f"}));
}

TEST_F(JsPageTest, WindowUndefinedIsNotedWithoutPrefix) {
    load("window.x = 1;");
    // The note comes before the normal report. Unlike navigator, this name gets no repair, so the
    // editor keeps its text.
    EXPECT_EQ(log(), "'window' 未定义\r\n"_gbk + lines({"代码错误：5009", "错误描述：'window' 未定义",
                                                        "错误位置：1行1字符", "错误代码：window.x = 1;"}));
    EXPECT_EQ(editor(1).text(), "window.x = 1;");
}

TEST_F(JsPageTest, Asn1RepairRunsOnceAndStopsWhenNothingChanges) {
    // Letter case is ignored by the replacement.
    load("var window = {};\r\nwindow.asn1 = 0;\r\nfunction g(){ return ASN1.v; }\r\nwindow.ASN1 = {v: "
         "1};\r\ng();\r\n");
    // Both spellings of the member become "ASN1=window.ASN1", which defines the global name that
    // g() reads. The last line calls g() during the load, and that is what makes the first attempt
    // fail.
    EXPECT_EQ(editor(1).text(),
              "var window = {};\r\nASN1=window.ASN1 = 0;\r\nfunction g(){ return ASN1.v; }\r\n"
              "ASN1=window.ASN1 = {v: 1};\r\ng();\r\n");
    EXPECT_EQ(log(), lines({"代码加载成功！", "代码错误：5009", "错误描述：'ASN1' 未定义",
                            "错误位置：3行15字符", "错误代码：function g(){ return ASN1.v; }\r\n"}));

    // Nothing to repair: one report, no reload.
    ui::ctl("编辑框_状态").set_text({});
    // The text has no "window.asn1" in any letter case, so the replacement changes nothing and a
    // second load would only fail in the same way.
    load("var window = {};\r\nASN1.x;");
    EXPECT_EQ(log(), lines({"代码错误：5009", "错误描述：'ASN1' 未定义", "错误位置：2行1字符",
                            "错误代码：ASN1.x;"}));
    // Repaired before: the case-sensitive test keeps the text as it is.
    ui::ctl("编辑框_状态").set_text({});
    // Replacing here as well would turn the second line into "var a =ASN1=window.ASN1 = 1;".
    load("var window = {};\r\nvar a =window.ASN1 = 1;\r\nASN1.x;");
    EXPECT_EQ(log(), lines({"代码错误：5009", "错误描述：'ASN1' 未定义", "错误位置：3行1字符",
                            "错误代码：ASN1.x;"}));
}

TEST_F(JsPageTest, EvaluateLogsTypedResults) {
    // One load serves all the cases, because evaluation runs against the functions left in the
    // engine.
    load("function no(){ return false; }\r\nfunction num(){ return 3.5; }\r\nfunction txt(a, b){ return a + "
         "'|' + b; }\r\n"
         "function none(){}\r\nfunction obj(){ return {}; }\r\nfunction yes(){ return true; }\r\n");
    struct Case {
        const char* expression;
        Text log;
    } cases[] = {
        {"no()", lines({"返回类型：逻辑型", "计算结果：假"})},
        {"yes()", lines({"返回类型：逻辑型", "计算结果：真"})},
        {"num()", lines({"返回类型：数值型", "计算结果：3.5"})},
        {"  txt('a', 'b')", lines({"返回类型：文本型", "计算结果：a|b"})},
        {"none()", lines({"返回类型：空", "计算结果：此版本不支持！"})},
        {"obj()", lines({"返回类型：对象型"})},
    };
    for (const Case& c : cases) {
        ui::ctl("编辑框_状态").set_text({});
        // The expression with leading blanks must give the same kind of report as the others. On
        // this first page an object gets only its type line.
        evaluate(c.expression);
        EXPECT_EQ(log(), c.log) << c.expression;
    }
    // On the other editor pages an object gets a result line too.
    ui::ctl("高级选择夹1").set_current(2);
    ui::ctl("编辑框_状态").set_text({});
    evaluate("obj()");
    EXPECT_EQ(log(), lines({"返回类型：对象型", "计算结果：此版本不支持！"}));
}

TEST_F(JsPageTest, EvaluateErrorSelectsTheLineInTheCurrentEditor) {
    load("function ok(){ return 1; }");
    // This text is never loaded; it only has to have a second line that can be selected.
    editor(2).set_text("line one\r\nline two\r\n");
    ui::ctl("高级选择夹1").set_current(1);
    ui::ctl("编辑框_状态").set_text({});
    evaluate("ok() +\n nothing()");
    // The line number comes from the call box's expression but is applied to the current editor.
    // "nothing" is the second character of its line and is logged as 1, while a load reports 1 for
    // the first character.
    EXPECT_EQ(log(), lines({"发现异常", "发生错误：错误号=5009", "错误位置：2行1字符处",
                            "错误描述：：'nothing' 未定义"}));
    int first, last, length;
    selection(2, first, last, length);
    EXPECT_EQ(first, 1);
    // 8 characters plus CR LF make 10, whereas the selection after a failed load leaves the break
    // out.
    EXPECT_EQ(length, 10); // "line two" with its line break
    // An empty call box does nothing.
    ui::ctl("编辑框_状态").set_text({});
    evaluate("");
    EXPECT_EQ(log(), "");
}

} // namespace
