/*
 * Drives the script control as a caller does: create it, run code through ExecuteStatement,
 * AddCode, Eval or Run, then read the result code, Error() and the failure text of the calling
 * thread. Globals live in the control from one call to the next until Reset or a change of
 * language, and many tests build on that. The error details belong to the latest call, so they are
 * read before another one is made. Script text and descriptions are GBK, so UTF-8 literals are
 * converted on the way. Other tests cover what is bound to a thread: the control itself, the
 * failure text, the apartment count and the busy hook.
 */
#include "platform/codepage.h"
#include "platform/script_control/script_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <pthread.h>
#include <thread>

using namespace script_control;

namespace {

// Each test gets a control of its own, while the calls inside one test share its globals. eval()
// drops the result code, so a failed expression shows only in the variant or in Error().
struct ControlTest : ::testing::Test {
    std::shared_ptr<ScriptControl> sc = ScriptControl::create();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a null
    // control.
    void SetUp() override { ASSERT_TRUE(sc); }
    Variant eval(const Text& e) {
        Variant v;
        sc->Eval(e, v);
        return v;
    }
};

} // namespace

TEST_F(ControlTest, ErrorsSpeakAsJScript) {
    // All cases run in one control, so their order matters. "var o; o.p" needs o to be undefined,
    // and a bare "var o;" keeps an existing value, so it must stand before the case that assigns
    // an object to o.
    struct Case {
        Text code;
        int number;
        Text description;
        // Both count from 1, and a column of 0 in the table means that it is not checked. Columns
        // count characters, not GBK bytes: in "var 中文 = 1; 中文2" the unknown name is at 13, where a
        // count of bytes would give 15. A thrown Error is placed where it was constructed, column
        // 7 after "throw ", but a plain thrown string at the throw itself, column 1.
        int line, column;
    } cases[] = {
        {"x + 1", 5009, "'x' 未定义"_gbk, 1, 1},
        {"var a = 1;\nnavigator.userAgent", 5009, "'navigator' 未定义"_gbk, 2, 1},
        {"window.ASN1 = 1", 5009, "'window' 未定义"_gbk, 1, 1},
        {"var 中文 = 1; 中文2"_gbk, 5009, "'中文2' 未定义"_gbk, 1, 13},
        {"\n  var = 3", 1010, "缺少标识符"_gbk, 2, 7},
        {"\n\nvar a = ;", 1002, "语法错误"_gbk, 3, 9},
        {"if (1 {}", 1006, "缺少 ')'"_gbk, 1, 0},
        {"var s = 'abc\n';", 1015, "未结束的字符串常量"_gbk, 1, 0},
        {"/* open", 1016, "未结束的注释"_gbk, 1, 0},
        {"return 1", 1018, "'return' 语句在函数之外"_gbk, 1, 1},
        {"var o; o.p", 5007, "缺少对象"_gbk, 1, 8},
        {"var o = {}; o.m()", 438, "对象不支持此属性或方法"_gbk, 1, 0},
        {"var n = 1; n()", 5002, "缺少函数"_gbk, 1, 12},
        {"function r(){r()} r()", 28, "堆栈溢出"_gbk, 1, 0},
        {"new Array(-1)", 5029, "数组长度必须为一有限正整数"_gbk, 1, 1},
        {"throw new Error('自定义')"_gbk, 5022, "自定义"_gbk, 1, 7},
        {"throw 'plain'", 5022, "plain", 1, 1},
        {"throw new TypeError('bad')", 5022, "bad", 1, 7},
    };
    for (const Case& c : cases) {
        // The result code and the failure text are the same for every script error. Only Error()
        // tells one from another.
        EXPECT_EQ(sc->ExecuteStatement(c.code), DISP_E_EXCEPTION) << c.code;
        EXPECT_EQ(last_automation_failure_text(), "发现异常"_gbk);
        const ScriptError& e = sc->Error();
        EXPECT_EQ(e.Number, c.number) << c.code;
        EXPECT_EQ(e.Description, c.description) << c.code;
        EXPECT_EQ(e.Line, c.line) << c.code;
        if (c.column) {
            EXPECT_EQ(e.Column, c.column) << c.code;
        }
    }
}

// The common faults of scripts, at compile and at run time, with JScript's numbers and words;
// the engine's own text stays only for faults JScript has no words for.
TEST_F(ControlTest, CommonErrorsGetJScriptNumbersAndChineseDescriptions) {
    // Near misses get different numbers. A member of null or undefined is 5007, calling a value
    // that is no function is 5002, and calling a member that the object lacks is 438: "var n = 1;
    // n()" is 5002, but "var o = {}; o.m()" is 438. An error that the script throws itself is 5022
    // with its own message, even when it is a SyntaxError.
    struct Case {
        const char* code; // UTF-8
        int number;
        const char* description; // UTF-8
    } cases[] = {
        // Objects, names and calls.
        {"undefinedName + 1", 5009, "'undefinedName' 未定义"},
        {"null.x", 5007, "缺少对象"},
        {"var nn = null; nn.x", 5007, "缺少对象"},
        {"undefined.x", 5007, "缺少对象"},
        {"var o; o.p = 1", 5007, "缺少对象"},
        {"var o = {}; o.a.b", 5007, "缺少对象"},
        {"'a' in 1", 5007, "缺少对象"},
        {"Object.keys(null)", 5007, "缺少对象"},
        {"Object.defineProperty(1, 'a', {})", 5007, "缺少对象"},
        {"var n = 1; n()", 5002, "缺少函数"},
        {"null()", 5002, "缺少函数"},
        {"1 instanceof 1", 5002, "缺少函数"},
        {"var o = {}; o.m()", 438, "对象不支持此属性或方法"},
        {"'abc'.nothing()", 438, "对象不支持此属性或方法"},
        {"var a = [o => o]; a[1]()", 438, "对象不支持此属性或方法"},
        {"var a = 1; new a()", 445, "对象不支持此操作"},
        {"Symbol() + ''", 13, "类型不匹配"},
        {"1n + 1", 13, "类型不匹配"},
        {"Date.prototype.getTime.call(1)", 5006, "缺少日期对象"},
        {"Number.prototype.toFixed.call('a')", 5001, "缺少数字"},
        {"function f(){} f.apply(null, 1)", 5028, "缺少 Array 或 arguments 对象"},
        {"'use strict'; notDeclared = 1", 5042, "严格模式下未定义变量"},
        // Arguments and ranges.
        {"(255).toString(1)", 5, "无效的过程调用或参数"},
        {"'a'.repeat(-1)", 5, "无效的过程调用或参数"},
        {"String.fromCodePoint(-1)", 5, "无效的过程调用或参数"},
        {"(1).toFixed(101)", 5027, "精度超出了范围"},
        {"new Array(-1)", 5029, "数组长度必须为一有限正整数"},
        {"var a = []; a.length = -1", 5029, "数组长度必须为一有限正整数"},
        {"decodeURIComponent('%')", 5025, "要解码的 URI 不是有效的编码"},
        {"Math.max.apply(null, new Array(1e7))", 5038, "参数列表太大，无法应用"},
        // Memory and stack.
        {"'x'.repeat(1 << 30)", 7, "内存不够"},
        {"function r(){ r(); } r()", 28, "堆栈溢出"},
        // JSON.
        {"JSON.parse('{a:1}')", 1014, "无效字符"},
        {"JSON.parse(\"{'a':1}\")", 1014, "无效字符"},
        {"JSON.parse('[1,]')", 1014, "无效字符"},
        {"JSON.parse('\"abc')", 1015, "未结束的字符串常量"},
        {"JSON.parse('')", 1002, "语法错误"},
        {"JSON.parse('{')", 1002, "语法错误"},
        {"var c = {}; c.c = c; JSON.stringify(c)", 5034, "值参数中的循环引用不受支持"},
        // Regular expressions, built at run time or written as literals.
        {"new RegExp('(a')", 5020, "正则表达式中缺少 ')'"},
        {"new RegExp('[a')", 5019, "正则表达式中缺少 ']'"},
        {"new RegExp('a**')", 5018, "意外的量词"},
        {"new RegExp('[b-a]')", 5021, "字符集中的范围无效"},
        {"new RegExp('a)')", 5017, "正则表达式中的语法错误"},
        {"new RegExp('a', 'x')", 5017, "正则表达式中的语法错误"},
        {"var r = /(a/;", 5020, "正则表达式中缺少 ')'"},
        // Syntax.
        {"var a = 1 var b = 2", 1004, "缺少 ';'"},
        {"a b", 1004, "缺少 ';'"},
        {"for (var i = 0 i < 3; i++) {}", 1004, "缺少 ';'"},
        {"alert(1;", 1006, "缺少 ')'"},
        {"if (1 {}", 1006, "缺少 ')'"},
        {"var a = [1, 2;", 1007, "缺少 ']'"},
        {"function f() { return 1;", 1009, "缺少 '}'"},
        {"var o = {a: 1;", 1009, "缺少 '}'"},
        {"if (1) {", 1009, "缺少 '}'"},
        {"var = 3", 1010, "缺少标识符"},
        {"function (){}", 1010, "缺少标识符"},
        {"function f(,) {}", 1010, "缺少标识符"},
        {"a.;", 1010, "缺少标识符"},
        {"({,})", 1028, "缺少标识符、字符串或数字"},
        {"var s = 'abc", 1015, "未结束的字符串常量"},
        {"var s = \"abc\ndef\";", 1015, "未结束的字符串常量"},
        {"var a = 1 @ 2", 1014, "无效字符"},
        {"var a = 1 # 2", 1014, "无效字符"},
        {"var a = b；", 1014, "无效字符"},
        {"var a = 1；", 1014, "无效字符"},
        {"alert（1）", 1014, "无效字符"},
        {"var s = “x”;", 1014, "无效字符"},
        {"var r = /abc", 1012, "缺少 '/'"},
        {"var a = ;", 1002, "语法错误"},
        {"if (a) else", 1002, "语法错误"},
        {"a ? b", 1003, "缺少 ':'"},
        {"if 1) {}", 1005, "缺少 '('"},
        {"try {}", 1033, "缺少 'catch'"},
        {"do {}", 1024, "缺少 'while'"},
        {"var a = 0x;", 1023, "缺少十六进制数字"},
        // No JScript words: the engine's own text.
        {"[].reduce(function(){})", 13, "reduce of empty array with no initial value"},
        {"new Date(NaN).toISOString()", 5, "invalid date"},
        {"throw new SyntaxError('own')", 5022, "own"},
    };
    for (const Case& c : cases) {
        // A fresh global for each, so that no declaration of one case meets another.
        sc->Reset();
        // Full-width signs such as "；" are therefore two GBK bytes when they reach the control,
        // and must still be reported as an invalid character.
        const Text code = codepage::utf8_to_gbk(c.code);
        EXPECT_EQ(sc->ExecuteStatement(code), DISP_E_EXCEPTION) << c.code;
        EXPECT_EQ(sc->Error().Number, c.number) << c.code;
        // The description is converted back to UTF-8 to match the table, so a wrong character in
        // either direction would show as a mismatch.
        EXPECT_EQ(codepage::gbk_to_utf8(sc->Error().Description), c.description) << c.code;
    }
}

TEST_F(ControlTest, EachCallClearsTheError) {
    sc->ExecuteStatement("nope");
    // Makes sure that there is an error to clear, as the checks below would otherwise pass on a
    // control that never recorded one.
    ASSERT_NE(sc->Error().Number, 0);
    EXPECT_EQ(sc->ExecuteStatement("1"), S_OK);
    EXPECT_EQ(sc->Error().Number, 0);
    EXPECT_EQ(sc->Error().Description, "");
    EXPECT_EQ(sc->Error().Line, 0);
    // The failure text is kept per thread, apart from Error(), and the successful call has to
    // clear it too.
    EXPECT_EQ(last_automation_failure_text(), "");
}

TEST_F(ControlTest, ProceduresInDefinitionOrderWithArgumentCounts) {
    // Only function declarations count as procedures. The function expressions, the alias, the let
    // binding and the class in this code must all stay out of the list.
    ASSERT_EQ(sc->ExecuteStatement("function zeta(){}\n"
                                   "var data = {k: 1};\n"
                                   "function alpha(a, b, c){}\n"
                                   "var assigned = function(x){};\n"
                                   "var alias = alpha;\n"
                                   "function mid(p, q = 2){}\n"
                                   "let hidden = function(){};\n"
                                   "class K {}\n"),
              S_OK);
    // Code added later extends the list, so "later" comes fourth, behind those of the first call.
    ASSERT_EQ(sc->AddCode("function later(a){}"), S_OK);
    ScriptProcedures p = sc->Procedures();
    ASSERT_EQ(p.Count(), 4);
    const char* names[] = {"zeta", "alpha", "mid", "later"};
    // Counts every declared parameter, so mid(p, q = 2) has 2, although the length property of
    // that function in script is 1, since it stops at the first default.
    int args[] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.Item(i + 1).name, names[i]);
        EXPECT_EQ(p.Item(i + 1).NumArgs, args[i]) << names[i];
    }
    // Items are numbered from 1, so 0 and 5 lie just outside the four. Both give an item with an
    // empty name, and the failure shows in the thread's failure text.
    EXPECT_EQ(p.Item(0).name, "");
    EXPECT_EQ(last_automation_failure_text(), "发现异常"_gbk);
    EXPECT_EQ(p.Item(5).name, "");
}

TEST_F(ControlTest, EvalVariantTypes) {
    // A whole number is VT_I4 only if 32 bits can hold it. 4294967296 is 2 to the 32nd and becomes
    // VT_R8, and so does -0, because an integer would lose its sign. Booleans follow the
    // automation convention, where true is -1. A BigInt comes out as a string, and an object's
    // text is what its own conversion to string gives, so [1,[2,3]] reads "1,2,3".
    struct Case {
        const char* expr;
        int vt;
        Text text;
    } cases[] = {
        {"undefined", VT_EMPTY, ""},
        {"null", VT_NULL, ""},
        {"42", VT_I4, "42"},
        {"-0", VT_R8, "0"},
        {"2.5", VT_R8, "2.5"},
        {"4294967296", VT_R8, "4294967296"},
        {"1e-7", VT_R8, "1E-07"},
        {"0/0", VT_R8, "NaN"},
        {"'s'", VT_BSTR, "s"},
        {"false", VT_BOOL, "0"},
        {"!0", VT_BOOL, "-1"},
        {"({toString(){return 'obj'}})", VT_DISPATCH, "obj"},
        {"[1,[2,3]]", VT_DISPATCH, "1,2,3"},
        {"(function(){})", VT_DISPATCH, "function(){}"},
        {"10n", VT_BSTR, "10"},
    };
    for (const Case& c : cases) {
        Variant v = eval(c.expr);
        EXPECT_EQ(v.vt, c.vt) << c.expr;
        EXPECT_EQ(variant_to_text(v), c.text) << c.expr;
    }
}

TEST_F(ControlTest, RunawayLoopStopsAtTheTimeoutAndTheControlStaysUsable) {
    sc->set_Timeout(200);
    // Defines both globals before any time-out: spin() for the call through Run, and kept to show
    // later that the control's state survived.
    ASSERT_EQ(sc->ExecuteStatement("var kept = 5; function spin(){ for(;;){} }"), S_OK);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sc->ExecuteStatement("while (true) {}"), DISP_E_EXCEPTION);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                  .count();
    // The lower bound leaves some slack under the 200 ms limit. There is no upper bound, so a
    // loaded machine does not fail the test.
    EXPECT_GE(ms, 150);
    EXPECT_EQ(sc->Error().Number, kTimeoutErrorNumber);
    EXPECT_EQ(sc->Error().Description, "脚本运行超时"_gbk);
    Variant v;
    // The limit holds for Run as well, where the loop is inside a function defined by an earlier
    // call.
    EXPECT_EQ(sc->Run("spin", {}, v), DISP_E_EXCEPTION);
    EXPECT_EQ(sc->Error().Number, kTimeoutErrorNumber);
    // A try/catch in the script cannot hold the stop.
    EXPECT_EQ(sc->ExecuteStatement("try { for(;;){} } catch (e) {} kept = 6;"), DISP_E_EXCEPTION);
    // kept is still 5, which gives 6. Had the script gone on after its catch, kept would be 6 and
    // the result 7.
    EXPECT_EQ(variant_to_text(eval("kept + 1")), "6");
    EXPECT_EQ(sc->Error().Number, 0);
    // A call that ends in time is not stopped later by a leftover interrupt.
    EXPECT_EQ(variant_to_text(eval("var s = 0; for (var i = 0; i < 1e6; i++) s += i; s")), "499999500000");
}

TEST_F(ControlTest, CryptoGetRandomValues) {
    // "-1" is the text of true: the call must hand back the very array it was given, not a copy.
    EXPECT_EQ(variant_to_text(eval("var a = new Uint8Array(64); crypto.getRandomValues(a) === a")), "-1");
    // Uses the array left by the line before. 64 random bytes are all zero with a chance of 1 in 2
    // to the 512th, so this does not fail by bad luck in practice.
    EXPECT_EQ(variant_to_text(eval("a.some(function(b){return b != 0})")), "-1");
    EXPECT_EQ(variant_to_text(eval(
                  "var b = new Uint32Array(4); crypto.getRandomValues(b); b[0] != b[1] || b[1] != b[2]")),
              "-1");
    // The refusals are, in turn, an array type that is not of integers, a request one byte over
    // the limit of 65536, and a plain array that is not a typed one.
    EXPECT_EQ(sc->ExecuteStatement("crypto.getRandomValues(new Float64Array(2))"), DISP_E_EXCEPTION);
    EXPECT_EQ(sc->ExecuteStatement("crypto.getRandomValues(new Uint8Array(65537))"), DISP_E_EXCEPTION);
    EXPECT_EQ(sc->ExecuteStatement("crypto.getRandomValues([1,2])"), DISP_E_EXCEPTION);
    EXPECT_EQ(variant_to_text(eval("typeof globalThis.crypto.getRandomValues")), "function");
}

TEST_F(ControlTest, ModernScriptAndPromiseJobs) {
    EXPECT_EQ(variant_to_text(eval("let [x, ...r] = [1, 2, 3]; `${x}:${r.length}`")), "1:2");
    // The value of the script is taken before its promise job runs, hence 0. By the next call the
    // job has run and got is 9.
    EXPECT_EQ(variant_to_text(eval("var got = 0; Promise.resolve(9).then(v => { got = v; }); got")), "0");
    EXPECT_EQ(variant_to_text(eval("got")), "9");
    // Neither browser object exists, so the two type names simply run together.
    EXPECT_EQ(variant_to_text(eval("typeof window + typeof navigator")), "undefinedundefined");
}

TEST_F(ControlTest, ResetAndLanguageChangeStartFromAnEmptyGlobal) {
    // A second "let l" in the same global would be a redeclaration error, so l shows below whether
    // Reset really replaced the global.
    ASSERT_EQ(sc->ExecuteStatement("function f(){} let l = 1;"), S_OK);
    EXPECT_EQ(sc->Reset(), S_OK);
    EXPECT_EQ(sc->Procedures().Count(), 0);
    EXPECT_EQ(sc->ExecuteStatement("let l = 2;"), S_OK); // no clash with the old lexical binding
    sc->set_Language("JSCRIPT");                         // same language: code stays
    EXPECT_EQ(variant_to_text(eval("l")), "2");
    // Under this language the text below is accepted with S_OK, although as JScript it would fail
    // as an undefined name.
    sc->set_Language("vbs");
    EXPECT_EQ(sc->Language(), "vbs");
    EXPECT_EQ(sc->ExecuteStatement("anything"), S_OK);
    sc->set_Language("JScript");
    // Going back to JScript does not bring the old code back: l held 2 before the language was
    // changed and is now undefined.
    EXPECT_EQ(variant_to_text(eval("typeof l")), "undefined");
}

TEST(ScriptControlThreads, AControlFailsOnAnotherThreadAndOutlivesItsThread) {
    std::shared_ptr<ScriptControl> made;
    std::thread([&] {
        made = ScriptControl::create();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->ExecuteStatement("var a = 1"), S_OK);
    }).join();
    // The thread has ended and closed its context.
    Variant v;
    // A control may be used only on the thread that created it. The refusal is a result code of
    // its own, not a script exception, so the failure text is the general one.
    EXPECT_EQ(made->Eval("a", v), E_UNEXPECTED);
    EXPECT_EQ(last_automation_failure_text(), "其他原因调用失败"_gbk);
    // The last reference goes away after the owning thread has ended, so this release must not
    // need that thread.
    made.reset();

    auto here = ScriptControl::create();
    ASSERT_TRUE(here);
    // Here the owner is still alive and merely waits in join, so it is the calling thread alone
    // that makes the call fail.
    std::thread([&] {
        Variant w;
        EXPECT_EQ(here->Eval("1", w), E_UNEXPECTED);
        here.reset(); // released on another thread: freed by the owner later
    }).join();
    // Creating and using a control on the owning thread must still work after the release that
    // happened elsewhere.
    auto again = ScriptControl::create();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Eval("1+2", v), S_OK);
}

TEST(Automation, FailureTexts) {
    struct Case {
        HRESULT hr;
        const char* text;
    } cases[] = {
        {DISP_E_BADPARAMCOUNT, "参数数目错误"},
        {DISP_E_BADVARTYPE, "参数类型值无效"},
        {DISP_E_EXCEPTION, "发现异常"},
        {DISP_E_MEMBERNOTFOUND, "未找到指定成员"},
        {DISP_E_NONAMEDARGS, "不支持命名参数"},
        {DISP_E_OVERFLOW, "溢出"},
        {DISP_E_PARAMNOTFOUND, "未找到指定参数"},
        {DISP_E_TYPEMISMATCH, "类型不匹配"},
        {DISP_E_PARAMNOTOPTIONAL, "必需的参数数据被省略"},
        {E_FAIL, "其他原因调用失败"},
    };
    // The result is set directly, without a failing call, so this checks nothing but the mapping
    // from code to text. E_FAIL gets the same general text as the E_UNEXPECTED of a wrong thread.
    for (const Case& c : cases) {
        set_last_automation_result(c.hr);
        EXPECT_EQ(last_automation_failure_text(), codepage::utf8_to_gbk(c.text));
    }
    set_last_automation_result(S_OK);
    EXPECT_EQ(last_automation_failure_text(), "");
    // The call itself succeeded in this case, so no HRESULT stands for it and it is set through a
    // separate value.
    set_last_automation_failure(AutomationFailure::result_type_wrong);
    EXPECT_EQ(last_automation_failure_text(), "执行成功，但返回值类型不匹配"_gbk);
    // Per thread.
    std::thread([] { EXPECT_EQ(last_automation_failure_text(), ""); }).join();
}

TEST(Automation, ApartmentCountPerThread) {
    // An earlier test on this thread may have left the count above zero, so everything below is
    // measured from this value.
    int before = co_apartment_count();
    EXPECT_EQ(CoInitialize(nullptr), before == 0 ? S_OK : S_FALSE);
    // S_FALSE means that the thread was already initialised, but the call still counts, so each of
    // the two needs its own CoUninitialize.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    std::thread([] {
        EXPECT_EQ(co_apartment_count(), 0);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
    }).join();
    // The initialisation made by the other thread does not show here: only this thread's two are
    // added.
    EXPECT_EQ(co_apartment_count(), before + 2);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(co_apartment_count(), before);
}

TEST(ScriptControlThreads, DeepRecursionOnASmallStackIsAnErrorNotACrash) {
    // The defaults are the values of a success, so if the thread cannot create its control, both
    // expectations at the end fail.
    struct Result {
        HRESULT hr = S_OK;
        int number = 0;
    } result;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // std::thread offers no way to choose a stack size, so the thread is made with pthreads. 512
    // KiB is well below the usual default of several megabytes on Linux.
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    // The lambda captures nothing, as only then does it convert to the plain function pointer that
    // pthread_create takes. The result travels through the void pointer instead.
    auto body = [](void* p) -> void* {
        auto* r = static_cast<Result*>(p);
        auto sc = ScriptControl::create();
        if (!sc) return nullptr;
        // The addition after the inner call keeps it from being a tail call, so each level needs a
        // frame of its own.
        r->hr = sc->ExecuteStatement("function deep(n){ return deep(n + 1) + 1; } deep(0);");
        r->number = sc->Error().Number;
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &result), 0);
    // The join must come before result is read: the thread writes into this function's local
    // variable.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(result.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(result.number, 28);
}

// A long call runs this thread's busy hook now and then from within, never inside itself; the
// call's outcome and its time-out stay as they were.
TEST_F(ControlTest, LongCallsRunTheBusyHookAndStillEndAtTheirTimeout) {
    // depth rises on entry to the hook and falls on leaving it, so deepest would reach 2 if the
    // hook were ever entered from within itself.
    int calls = 0, depth = 0, deepest = 0;
    set_busy_hook(
        [&] {
            ++calls;
            deepest = std::max(deepest, ++depth);
            Variant inner; // a script run from the hook does not call the hook again
            // Runs on the same control whose outer call is still in progress. The outer call must
            // nevertheless return its own value, 7, and not be disturbed by this result.
            sc->Eval("var u = 0; for (var j = 0; j < 3e6; j++) u += j; u", inner);
            --depth;
        },
        10);
    EXPECT_EQ(variant_to_text(eval("var t = Date.now(); while (Date.now() - t < 300) {} 7")), "7");
    // Two calls at least show that the hook comes back during one long script, not just once.
    EXPECT_GE(calls, 2);
    EXPECT_EQ(deepest, 1);
    sc->set_Timeout(200);
    // The hook is still installed and spends time of its own, and the endless loop has to end by
    // its time-out all the same.
    EXPECT_EQ(sc->ExecuteStatement("while (true) {}"), DISP_E_EXCEPTION);
    EXPECT_EQ(sc->Error().Number, kTimeoutErrorNumber);
    // The hook refers to local variables of this test, so it must be removed before they go out of
    // scope. The rest of the test then shows that a long script no longer calls it.
    set_busy_hook(nullptr);
    calls = 0;
    sc->set_Timeout(kNoTimeout);
    EXPECT_EQ(variant_to_text(eval("var t2 = Date.now(); while (Date.now() - t2 < 100) {} 8")), "8");
    EXPECT_EQ(calls, 0);
}
