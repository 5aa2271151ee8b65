// The script tools and the call-code generation of the JavaScript page, through the runtime.
#include "fixtures/http/test_server.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "script/js_format.h"
#include "script/js_globals.h"
#include "script/page/js_callgen.h"
#include "script/page/js_tools.h"
#include "script/page/js_test_window.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

using js_test::editor;
using js_test::log_lines;
using js_test::log_text;

// Works the page's tools as a user does, by filling controls and clicking buttons, and checks what
// comes out: editor text, log lines, clipboard, files, message boxes and the pages handed to the
// browser. The window is shared by the suite, while each test has its own run folder and its own
// lists of boxes and opened pages. The hooks for message boxes, file dialogs and the browser are
// global and write into the running test's data, so they are set at the start and removed at the
// end. The call-code generator and the formatter are also called directly, without the page.
class JsToolsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { js_test::load_main_window(); }
    void SetUp() override {
        ui::ctl("高级选择夹1").set_current(0);
        ui::ctl("编辑框_状态").set_text({});
        boxes_.clear();
        main_window_test::record_message_boxes(boxes_);
        opened_.clear();
        // The lambda keeps a pointer to this fixture, so it must not stay installed once the test
        // object is gone.
        js_set_browser_opener([this](const Text& path) { opened_.push_back(path); });
    }
    // Runs even when an ASSERT ends a test early. That matters for the file dialog hook, which a
    // test may bind to its own local variables.
    void TearDown() override {
        ui::set_message_box_answerer(nullptr);
        ui::set_file_dialog_answerer(nullptr);
        js_set_browser_opener(nullptr);
    }
    static void click(const char* button) { ui::ctl(button).click(); }
    static Text gbk(const char* utf8) { return codepage::utf8_to_gbk(utf8); }
    static Text file_text(const Text& path) {
        auto bytes = files::read_file(path);
        // The marker keeps a file that cannot be read apart from one that is empty, and lets a
        // caller poll for a file that does not exist yet.
        return bytes ? bytes_as_text(*bytes) : Text("<missing>");
    }

    // Made before SetUp runs and, as the first member, destroyed last, so the folder exists for as
    // long as the test works with files.
    js_test::TempRunDirectory run_{"js_tools_test"};
    std::vector<main_window_test::ShownBox> boxes_;
    std::vector<Text> opened_;
};

TEST_F(JsToolsTest, FormatAndCompressRoundTrip) {
    const Text script =
        gbk("// 说明\r\nfunction f(a, b) {\r\n  /* block */\r\n  return a + b; // sum\r\n}\r\n"
            "var x = f(1,\r\n 2);\r\n");
    ui::ctl("高级选择夹1").set_current(2);
    editor(3).set_text(script);
    click("按钮_压缩");
    // Comments go, the call split over two lines is joined, and the result begins with a line
    // feed, which formatting then removes.
    EXPECT_EQ(editor(3).text(), "\nfunction f(a,b){return a+b;}\nvar x=f(1,2);"); // JSMin level 2
    click("按钮_格式化");
    EXPECT_EQ(editor(3).text(), "function f(a, b) {\n    return a + b;\n}\nvar x = f(1, 2);");
    EXPECT_EQ(log_text(), log_lines({"代码压缩成功！", "格式化成功！"}));
    EXPECT_EQ(js_format_code("if(a){b()}else{c()}", false), "if (a) {\n    b()\n} else {\n    c()\n}");
    // Editor 1 may hold text from an earlier test, so only the absence of the compressed code can
    // be checked.
    EXPECT_EQ(editor(1).text().find("f(a,b)"), Text::npos) << "only the current editor changes";
}

TEST_F(JsToolsTest, AFailedRunKeepsTheCodeAndAnEmptyResultIsNoFailure) {
    // The unclosed text makes compressing fail, and the editor must keep the code. A script of
    // nothing but a comment compresses to an empty text, which has to count as success and empty
    // the editor, so an empty result alone cannot signal failure.
    struct Case {
        const char* code;
        const char* button;
        const char* shown;
        const char* logged;
    } cases[] = {
        {"var s = 'never closed;\r\n", "按钮_压缩", "var s = 'never closed;\r\n", "代码压缩失败！"},
        {"// only a comment\r\n", "按钮_压缩", "", "代码压缩成功！"},
        {" \r\n ", "按钮_格式化", " ", "格式化成功！"}, // js_beautify keeps the leading indent
    };
    for (const Case& c : cases) {
        ui::ctl("编辑框_状态").set_text({});
        editor(1).set_text(c.code);
        click(c.button);
        EXPECT_EQ(editor(1).text(), c.shown) << c.code;
        EXPECT_EQ(log_text(), log_lines({c.logged})) << c.code;
    }
}

TEST_F(JsToolsTest, EvalDecodeUnpacksPackedCode) {
    // In the first case each number in '0 1(){2 3}' is an index into the word table: 0 is
    // function, 1 is f, 2 is return and 3 is 1. This gives function f(){return 1}, which is then
    // laid out over three lines.
    struct Case {
        const char* packed;
        const char* shown;
    } cases[] = {
        // The packer's form: the function builds the source from its word table.
        {R"(eval(function(p,a,c,k,e,d){e=function(c){return c};if(!''.replace(/^/,String)){while(c--)d[c]=k[c]||c;)"
         R"(k=[function(e){return d[e]}];e=function(){return'\\w+'};c=1};while(c--)if(k[c])p=p.replace(new RegExp()"
         R"('\\b'+e(c)+'\\b','g'),k[c]);return p}('0 1(){2 3}',4,4,'function|f|return|1'.split('|'),0,{})))",
         "function f() {\n    return 1\n}"},
        // A prelude before the first "(function(" is cut off.
        {"eval(\"var a=1;(function(){return a})\")", "(function() {\n    return a\n})"},
    };
    for (const Case& c : cases) {
        ui::ctl("编辑框_状态").set_text({});
        editor(1).set_text(c.packed);
        click("按钮_eval解密");
        EXPECT_EQ(editor(1).text(), c.shown);
        // The unpacked code goes through the formatter before success is reported, so the
        // formatter's line comes first.
        EXPECT_EQ(log_text(), log_lines({"格式化成功！", "代码解密成功 注：变量名称无法还原！"}));
    }
    // Nothing comes out: the packed text stays.
    ui::ctl("编辑框_状态").set_text({});
    // The name is not defined, so evaluating it yields no source. The formatter is not reached
    // either, as its line is missing from the log.
    editor(1).set_text("eval(no_such_thing)");
    click("按钮_eval解密");
    EXPECT_EQ(editor(1).text(), "eval(no_such_thing)");
    EXPECT_EQ(log_text(), log_lines({"代码解密失败！"}));
}

TEST_F(JsToolsTest, CreateFunctionReplacesTheCodeBySkeleton) {
    // An empty name is accepted and gives a function without a name.
    struct Case {
        const char* name;
        const char* first_line;
    } cases[] = {{"getKey", "function getKey(){"}, {"", "function (){"}};
    for (const Case& c : cases) {
        ui::ctl("编辑框_状态").set_text({});
        editor(1).set_text("old code");
        ui::ctl("编辑框_新建函数名").set_text(c.name);
        click("按钮2");
        EXPECT_EQ(editor(1).text(),
                  c.first_line + gbk("\r\n\r\n\r\n\r\n\r\nreturn str;//替换为你要返回的变量名\r\n}"));
        // The old code is cleared first, with its own log line, and the skeleton is written after
        // that.
        EXPECT_EQ(log_text(), log_lines({"数据清空完成！", "function 创建成功！"}));
    }
    click("按钮_清空");
    EXPECT_EQ(editor(1).text(), "");
}

TEST_F(JsToolsTest, RunInBrowserWritesThePageAndOpensIt) {
    // The second line calls the function in capitals with an empty argument. In the page it must
    // read getpwd('7'): the empty call is replaced by the expression from the call box, whatever
    // its letter case.
    editor(1).set_text(gbk("function getpwd(a){return '结果'+a}\r\nvar t = GETPWD('');"));
    ui::ctl("编辑框_函数编辑").set_text("getpwd('7')");
    click("按钮_浏览器运行");
    const Text path = files::config_path("JS.html");
    EXPECT_EQ(file_text(path), gbk("<script type=\"text/javascript\">\r\n"
                                   "function getpwd(a){return '结果'+a}\r\nvar t = getpwd('7');\r\n"
                                   "document.write('运行结果：')\r\n"
                                   "document.write(\"\\r\"+getpwd('7')+\"\\r\")\r\n"
                                   "</script>"));
    EXPECT_EQ(opened_, std::vector<Text>{path});

    // When the page cannot be written, no browser opens.
    files::delete_file(path);
    // A folder under the page's own name makes writing fail whatever rights the test runs with.
    std::filesystem::create_directory(files::to_native(path));
    click("按钮_浏览器运行");
    // Still the one page from the first click.
    EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(JsToolsTest, BrowserOpenerGetsThePathAsItsOneArgument) {
    // A stand-in xdg-open on PATH writes its arguments, one per line.
    const std::string bin = files::to_native(run_.path("bin"));
    std::filesystem::create_directories(bin);
    const std::string record = files::to_native(run_.path("args.txt"));
    {
        // The block closes the stream before the script is used; until then its text may sit in
        // the buffer, and a file open for writing may not be startable.
        std::ofstream script(bin + "/xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << "'\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string, because the pointer from getenv may become invalid once setenv changes
    // the variable.
    const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin + ":" + old_path).c_str(), 1);
    // Takes off the recorder installed in SetUp, so that the real opener is used.
    js_set_browser_opener(nullptr);
    // The name holds a blank, a semicolon, a command substitution and both kinds of quote. A shell
    // would split it or run the touch; passed as one argument, it comes back as a single unchanged
    // line.
    const Text odd = run_.path("a b;$(touch x)'\".html");
    js_open_in_browser(odd);
    const Text expected = odd + "\n";
    // The opener runs on its own; the bound only keeps a broken run from hanging.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Compares the whole content instead of testing that the file exists, since the shell creates
    // the file before the text is in it.
    while (file_text(run_.path("args.txt")) != expected && std::chrono::steady_clock::now() < give_up)
        usleep(10000);
    // PATH belongs to the whole process, so it is put back for the tests that follow.
    setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(file_text(run_.path("args.txt")), expected);
    // This file would appear in the working folder if the substitution in the name had been run.
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(JsToolsTest, ImportAndExportThroughTheFileDialog) {
    const Text source = run_.path("源.js");
    files::write_file(source, gbk("var 中 = 1;"));
    Text answer;
    bool saving = false;
    // The answer is captured by reference, so each assignment below decides what the next dialog
    // returns; an empty one stands for cancel.
    ui::set_file_dialog_answerer([&](bool save, const Text&) {
        saving = save;
        return answer;
    });
    answer = source;
    click("按钮_计算结果3");
    EXPECT_FALSE(saving);
    EXPECT_EQ(editor(1).text(), gbk("var 中 = 1;"));
    EXPECT_EQ(ui::ctl("通用对话框1").get_text("filter"), gbk("文本文件(*.txt)|*.txt|JS文件(*.js)|*.js"));

    answer = run_.path("导出"); // no extension: the default one is added
    click("按钮_计算结果2");
    EXPECT_TRUE(saving);
    EXPECT_EQ(file_text(answer + ".txt"), gbk("var 中 = 1;"));
    answer = run_.path("out.js");
    click("按钮_计算结果2");
    EXPECT_EQ(file_text(answer), gbk("var 中 = 1;"));
    // The folders in this path do not exist, so saving has to fail.
    answer = run_.path("no/such/dir/x.js");
    click("按钮_计算结果2");
    answer = run_.path("missing.js");
    click("按钮_计算结果3");
    answer = {};
    click("按钮_计算结果3");
    click("按钮_计算结果2");
    // The failed and the cancelled import both leave the text of the first import in place.
    EXPECT_EQ(editor(1).text(), gbk("var 中 = 1;"));

    // A successful import shows no box, so the list starts with the two exports. A failed export
    // carries the save title, a cancelled one the export title.
    std::vector<std::pair<std::string, std::string>> expected = {
        {"保存成功！", "保存操作"}, {"保存成功！", "保存操作"}, {"保存失败！", "保存操作"},
        {"导入失败！", "导入操作"}, {"取消导入！", "导入操作"}, {"取消导出！", "导出操作"}};
    ASSERT_EQ(boxes_.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(boxes_[i].text, gbk(expected[i].first.c_str())) << i;
        EXPECT_EQ(boxes_[i].title, gbk(expected[i].second.c_str())) << i;
        // The mask 0xF0 picks the icon bits out of the message box flags; only the boxes that
        // report a failure carry the error icon.
        EXPECT_EQ(boxes_[i].flags & 0xF0,
                  boxes_[i].text.find(gbk("失败")) == Text::npos ? ui::MB_ICONINFORMATION : ui::MB_ICONERROR)
            << i;
    }
    // Failures and cancels show a box but write no log line, which leaves three lines for eight
    // clicks.
    EXPECT_EQ(log_text(), log_lines({"数据导入成功！", "数据导出成功！", "数据导出成功！"}));
}

TEST_F(JsToolsTest, ReadFromAWebAddress) {
    test_http::TestServer server;
    // The check box says how the reply is to be read. With it off, the bytes are taken as GBK, so
    // the UTF-8 page arrives but its Chinese words are not found. The last address has blanks at
    // both ends and before the port, and all of them must be removed for the request to work.
    struct Case {
        std::string url;
        bool utf8;
        bool has_chinese;
    } cases[] = {
        {server.url("/charset?cs=gbk"), false, true},
        {server.url("/charset?cs=utf-8"), true, true},
        {server.url("/charset?cs=utf-8"), false, false},
        {" http://127.0.0.1 :" + std::to_string(server.port()) + "/charset?cs=gbk ", false,
         true}, // blanks go
    };
    for (const Case& c : cases) {
        editor(1).set_text("old");
        ui::ctl("编辑框1").set_text(c.url);
        ui::ctl("选择框1").set_checked(c.utf8);
        click("按钮_读取JS");
        Text text = editor(1).text();
        EXPECT_EQ(text.rfind("<html>", 0), 0u) << c.url;
        EXPECT_EQ(text.find(gbk("中文页面")) != Text::npos, c.has_chinese) << c.url;
    }
    // The editor still holds the page from the last case, so the empty text shows that a failed
    // read clears it. The empty log covers the earlier reads too, as none of them writes a line.
    ui::ctl("编辑框1").set_text("http://127.0.0.1:" + std::to_string(test_http::refused_port()) + "/");
    click("按钮_读取JS");
    EXPECT_EQ(editor(1).text(), "");
    EXPECT_EQ(log_text(), "");
}

TEST_F(JsToolsTest, CopyPutsTheCodeOnTheClipboard) {
    editor(1).set_text(gbk("var 中 = \"x\";"));
    click("按钮_复制JS");
    EXPECT_EQ(ui::clipboard_text(), gbk("var 中 = \"x\";"));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, gbk("JS数据复制成功，请粘贴到易语言常量"));
    EXPECT_EQ(boxes_[0].title, gbk("复制成功"));
    // Flags of 0 mean a plain box with only an OK button and no icon.
    EXPECT_EQ(boxes_[0].flags, 0);
    EXPECT_EQ(log_text(), log_lines({"复制成功！"}));
}

TEST_F(JsToolsTest, DroppedFileReplacesTheFirstEditor) {
    const Text file = run_.path("拖入.js");
    files::write_file(file, gbk("var 拖 = 2;"));
    ui::ctl("拖放对象1").register_drop_target(editor(1));
    // The runtime's unit gives no widget here, so the test finds it by its text; the process
    // number makes a chance match with another editor unlikely.
    const Text marker = "drop target " + std::to_string(getpid());
    editor(1).set_text(marker);
    QWidget* viewport = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* s = qobject_cast<QsciScintilla*>(w); s && s->text() == QString::fromStdString(marker))
            viewport = s->viewport();
    // Sending an event to a null widget would crash the run, so the test stops here if none was
    // found.
    ASSERT_NE(viewport, nullptr);
    auto drop = [&](const Text& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(files::to_native(path)))});
        // The enter event precedes the drop, as in a real drag. sendEvent returns only after
        // delivery, so the data and both events can live on the stack.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    ui::ctl("高级选择夹1").set_current(1); // the drop always goes to the first editor
    drop(file);
    EXPECT_EQ(editor(1).text(), gbk("var 拖 = 2;"));
    // The editor is cleared, with its log line, before the new text goes in.
    EXPECT_EQ(log_text(), log_lines({"数据清空完成！"}));
    drop(run_.path("nothing-here.js")); // unreadable: the editor keeps its text
    EXPECT_EQ(editor(1).text(), gbk("var 拖 = 2;"));
    // No second line: the file is read before anything is cleared, so a failed read loses nothing.
    EXPECT_EQ(log_text(), log_lines({"数据清空完成！"}));
}

// The routine text for two parameters, as the development environment reads it.
Text two_parameter_routine(const std::string& name) {
    // The text is put together in UTF-8 and converted once at the end. The setting is held in GBK,
    // so it is first turned into UTF-8; otherwise it would be converted twice.
    return codepage::utf8_to_gbk(".版本 2\r\n\r\n"
                                 ".子程序 JS_" +
                                 name + ", 文本型, 公开, 此代码由阿九煮花生编程助手生成，墨舟编程论坛：" +
                                 codepage::gbk_to_utf8(settings::get("maker_site")) +
                                 "\r\n"
                                 ".参数 参数1, 文本型\r\n"
                                 ".参数 参数2, 文本型\r\n"
                                 ".局部变量 Js, 对象\r\n"
                                 ".局部变量 return, 文本型\r\n\r\n"
                                 "'线程_初始化COM库 ()  ' 线程中请初始化COM  否则会出错\r\n"
                                 "Js.创建 (“ScriptControl”, )\r\n"
                                 "Js.写属性 (“Language”, “JavaScript”)\r\n"
                                 "Js.数值方法 (“AddCode”, js文件)  ' \r\n"
                                 "return ＝ Js.通用方法 (“eval”, “" +
                                 name +
                                 "” ＋ “('” ＋ 参数1 +“','”＋参数2+ “')”).取文本 ()\r\n"
                                 "'线程_取消COM库 ()\r\n"
                                 "返回 (return)\r\n\r\n\r\n");
}

TEST_F(JsToolsTest, CallCodeHasOneParameterPerArgument) {
    EXPECT_EQ(js_call_code_for("f(\"\",\"\")", "f"), two_parameter_routine("f"));
    // Parameters are counted by commas once the call holds a double quote: one comma gives two
    // parameters, even inside a text.
    EXPECT_EQ(js_call_code_for("f(\"a,b\")", "f"),
              two_parameter_routine("f")); // the comma in the text counts

    struct Case {
        const char* expression;
        int parameters;
        const char* call_part; // how the call line passes the arguments
        // Counted in CR LF pairs: 3 means that the routine ends in 6 bytes of line breaks.
        int trailing_breaks;
    } cases[] = {
        {"f()", 0, "“('')”).取文本 ()", 2},
        {"f(1, 2)", 0, "“('')”).取文本 ()", 2}, // no double quote: no parameters
        {"f(\"\")", 1, "“('” ＋ 参数1 ＋ “')”).取文本 ()", 3},
        {"f(\"\",\"\",\"\")", 3, "参数2 +“','”＋ 参数3+“')”).取文本 ()", 1},
        {"f(\"\",\"\",\"\",\"\")", 4, "＋ 参数3 +“','”＋ 参数4 +“')”).取文本 ()", 1},
        {"f(\"\",\"\",\"\",\"\",\"\")", 5, "＋ 参数4 +“','”＋ 参数5 +“')”).取文本 ()", 1},
    };
    for (const Case& c : cases) {
        Text code = js_call_code_for(c.expression, "f");
        // Runs to 5 in every case, so that parameters beyond the expected count are shown to be
        // absent as well.
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(code.find(gbk(".参数 参数") + std::to_string(i) + gbk(", 文本型\r\n")) != Text::npos,
                      i <= c.parameters)
                << c.expression << " " << i;
        EXPECT_NE(code.find(gbk("return ＝ Js.通用方法 (“eval”, “f” ＋ “(")), Text::npos) << c.expression;
        EXPECT_NE(code.find(gbk(c.call_part) + gbk("\r\n'线程_取消COM库 ()")), Text::npos) << c.expression;
        const Text ending = gbk("返回 (return)");
        // The position after the last byte that is not a break must leave exactly the expected
        // breaks, and the return line must stand directly before them.
        EXPECT_EQ(code.find_last_not_of("\r\n") + 1, code.size() - 2 * c.trailing_breaks) << c.expression;
        EXPECT_EQ(code.rfind(ending), code.size() - 2 * c.trailing_breaks - ending.size()) << c.expression;
    }
    // Five parameters are the limit. With a sixth the result is the failure message itself, not an
    // empty text.
    EXPECT_EQ(js_call_code_for("f(\"\",\"\",\"\",\"\",\"\",\"\")", "f"), gbk("生成代码失败！"));
    // Six arguments without a double quote count as no parameters, so the limit does not apply and
    // a routine comes out.
    EXPECT_EQ(js_call_code_for("f(1,2,3,4,5,6)", "f").rfind(gbk(".版本 2")), 0u);
}

TEST_F(JsToolsTest, GenerateButtonPutsTheRoutineForTheChosenFunctionOnTheClipboard) {
    // The chosen name is a global that may still be set from before. The routine takes its name
    // from here and only its parameters from the call box, so "x()" leaves the name empty.
    g_js_function_name = {};
    ui::ctl("编辑框_函数编辑").set_text("x()");
    click("按钮_生成E代码");
    Text code = ui::clipboard_text();
    EXPECT_NE(code.find(gbk(".子程序 JS_, 文本型")), Text::npos); // nothing chosen: an empty name
    EXPECT_NE(code.find(gbk("(“eval”, “” ＋ “('')”)")), Text::npos);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, gbk("成功生成易格式代码！"));
    EXPECT_EQ(boxes_[0].title, gbk("代码生成"));
    EXPECT_EQ(boxes_[0].flags, 0);

    g_js_function_name = "sum";
    ui::ctl("编辑框_函数编辑").set_text("sum(\"\",\"\")");
    click("按钮_生成E代码");
    EXPECT_EQ(ui::clipboard_text(), two_parameter_routine("sum"));
    EXPECT_EQ(boxes_.size(), 2u);
}

} // namespace
