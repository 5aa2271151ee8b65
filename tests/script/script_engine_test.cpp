#include "platform/codepage.h"
#include "script/script_engine.h"

#include <gtest/gtest.h>

#include <thread>

using namespace script_control;

TEST(ScriptEngine, ExecuteStatementReportsSyntaxErrorsAndThrows) {
    ScriptEngine e;
    EXPECT_FALSE(e.execute_statement("function ("));
    EXPECT_EQ(e.last_error(), "发现异常"_gbk);
    EXPECT_FALSE(e.execute_statement("throw new Error('x')"));
    EXPECT_TRUE(e.execute_statement("function add1(a){return a+1;}"));
    EXPECT_EQ(e.last_error(), "");
    EXPECT_EQ(e.eval("add1(1)"), "2");
}

TEST(ScriptEngine, EvalGivesTextFormsAndEmptyOnFailure) {
    ScriptEngine e;
    struct Case {
        Text expr;
        Text text;
    } cases[] = {
        {"1+1", "2"},       {"0.1+0.2", "0.3"},  {"1/3", "0.333333333333333"},
        {"1e21", "1E+21"},  {"-2.5", "-2.5"},    {"true", "-1"},
        {"1>2", "0"},       {"'abc'", "abc"},    {"'中文'"_gbk, "中文"_gbk},
        {"[1,2]", "1,2"},   {"undefined", ""},   {"null", ""},
        {"nosuchname", ""}, {"'a'.length", "1"}, {"2147483648", "2147483648"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(e.eval(c.expr), c.text) << c.expr;
}

TEST(ScriptEngine, RunPassesTheUnbrokenRunOfArguments) {
    ScriptEngine e;
    ASSERT_TRUE(
        e.execute_statement("function n(){return arguments.length + ':' + [].join.call(arguments,'|');}"));
    EXPECT_EQ(e.run("n"), "0:");
    EXPECT_EQ(e.run("n", "a"), "1:a");
    EXPECT_EQ(e.run("n", "a", std::nullopt, "c"), "1:a");
    EXPECT_EQ(e.run("n", std::nullopt, "b"), "0:");
    EXPECT_EQ(e.run("n", "1", "2", "3", "4", "5", "6"), "6:1|2|3|4|5|6");
    EXPECT_EQ(e.run("n", "中"_gbk), "1:"_gbk + "中"_gbk);
    EXPECT_EQ(e.run("missing", "a"), "");
    EXPECT_EQ(e.last_error(), "发现异常"_gbk);
    EXPECT_EQ(e.com_object()->Error().Description, "'missing' 未定义"_gbk);
}

TEST(ScriptEngine, ResetDiscardsCodeButKeepsLanguageAndTimeout) {
    ScriptEngine e;
    ASSERT_TRUE(e.execute_statement("function f(){return 7;} var v = 3;"));
    e.timeout(500);
    e.reset();
    EXPECT_EQ(e.eval("f()"), "");
    EXPECT_EQ(e.com_object()->Error().Description, "'f' 未定义"_gbk);
    EXPECT_EQ(e.eval("typeof v"), "undefined");
    EXPECT_EQ(e.language(std::nullopt), "JScript");
    EXPECT_EQ(e.com_object()->Timeout(), 500);
    EXPECT_EQ(e.com_object()->Procedures().Count(), 0);
}

TEST(ScriptEngine, Accessors) {
    ScriptEngine e;
    EXPECT_EQ(e.com_object()->Timeout(), kDefaultTimeoutMs);
    EXPECT_EQ(e.timeout(), -1);
    EXPECT_EQ(e.timeout(250), 250);
    EXPECT_EQ(e.state(), 0);
    EXPECT_EQ(e.state(1), 1);
    EXPECT_TRUE(e.allow_ui());
    EXPECT_FALSE(e.allow_ui(false));
    EXPECT_EQ(e.site_hwnd(1234), 1234);
    EXPECT_EQ(e.language(7), "JScript");
    EXPECT_EQ(e.language(1), "vbs");
    EXPECT_TRUE(e.execute_statement("this is not javascript")); // another language runs nothing
    EXPECT_EQ(e.eval("1+1"), "");
    EXPECT_EQ(e.language(), "JScript");
    EXPECT_EQ(e.eval("1+1"), "2");
    e.add_code("function g(){return 'g';}");
    EXPECT_EQ(e.run("g"), "g");
    e.reserved();
}

TEST(ScriptEngine, EmptyObjectAfterDestroy) {
    ScriptEngine e;
    e.destroy();
    EXPECT_FALSE(e.execute_statement("1"));
    EXPECT_EQ(e.last_error(), "对象为空"_gbk);
    EXPECT_EQ(e.eval("1"), "");
    EXPECT_EQ(e.timeout(5), 0);
    EXPECT_EQ(e.language(), "");
    EXPECT_EQ(e.com_object(), nullptr);
}

TEST(ScriptEngine, CopySharesTheControl) {
    auto* a = new ScriptEngine;
    ASSERT_TRUE(a->execute_statement("var shared = 41;"));
    ScriptEngine b(*a);
    delete a;
    EXPECT_EQ(b.eval("shared+1"), "42");
}

TEST(ScriptEngine, ApartmentCountIsRestoredByLocalObjects) {
    std::thread([] {
        EXPECT_EQ(com_apartment_count(), 0);
        com_initialize();
        {
            ScriptEngine local;
            EXPECT_EQ(com_apartment_count(), 2);
            ScriptEngine copy(local);
            EXPECT_EQ(com_apartment_count(), 3);
        }
        EXPECT_EQ(com_apartment_count(), 1);
        com_uninitialize();
        com_uninitialize(); // one too many stays at zero
        EXPECT_EQ(com_apartment_count(), 0);
    }).join();
}

TEST(ScriptEngine, EnginesOnTwoThreadsAreIndependent) {
    Text r1, r2;
    std::thread t1([&] {
        ScriptEngine e;
        e.execute_statement("var who = 'one';");
        r1 = e.eval("who");
    });
    std::thread t2([&] {
        ScriptEngine e;
        r2 = e.eval("typeof who");
    });
    t1.join();
    t2.join();
    EXPECT_EQ(r1, "one");
    EXPECT_EQ(r2, "undefined");
}
