// Programs and addresses are started with argument lists, never through a shell.
#include "platform/codepage.h"
#include "platform/shellexec/shellexec.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace shellexec;
using Args = std::vector<std::string>;

// Only builds the argument lists and starts nothing. The display variables are fixed first because
// a runas command passes them on through env: DISPLAY has to appear as ":5", and the two unset
// ones not at all.
TEST(ShellExec, VerbsBecomeArgumentLists) {
    ::setenv("DISPLAY", ":5", 1);
    ::unsetenv("XAUTHORITY");
    ::unsetenv("WAYLAND_DISPLAY");
    struct Case {
        const char* verb;
        Text file, params;
        // An empty list means refused: a file that would read as an option, a verb not supported,
        // or no file. Spaces and shell signs in a file stay within its single argument.
        Args argv;
    } cases[] = {
        {"open",
         "https://a.example/x?a=1&b=$(rm -rf ~)",
         "",
         {"xdg-open", "https://a.example/x?a=1&b=$(rm -rf ~)"}},
        {"open", "tencent://Message/?uin=1", "", {"xdg-open", "tencent://Message/?uin=1"}},
        {"", "/tmp/doc; ls.txt", "", {"xdg-open", "/tmp/doc; ls.txt"}},
        {"open", "/bin/echo", "a \"b c\" 中", {"/bin/echo", "a", "b c", "中"}},
        {"runas",
         "/opt/a b/prog",
         "-x \"y z\"",
         {"pkexec", "env", "DISPLAY=:5", "/opt/a b/prog", "-x", "y z"}},
        {"open", "--help", "", {}},
        {"edit", "/bin/echo", "", {}},
        {"open", "", "", {}},
    };
    for (auto& c : cases) {
        Text params = codepage::utf8_to_gbk(c.params);
        EXPECT_EQ(command_for(c.verb, codepage::utf8_to_gbk(c.file), params), c.argv) << c.file;
    }
}

TEST(ShellExec, ResultsFollowWindows) {
    std::vector<Args> started;
    // Replaces the real start by a record of the arguments, and lets everything succeed except
    // xdg-open.
    set_starter([&](const Args& a, const std::string&) {
        started.push_back(a);
        return a[0] != "xdg-open";
    });
    // As in Windows, a result above 32 means success and anything up to 32 is an error.
    EXPECT_GT(ShellExecuteA(0, "open", "/bin/true", "", "", SW_SHOWNORMAL), 32);
    EXPECT_LE(ShellExecuteA(0, "open", "https://a.example", "", "", SW_SHOWNORMAL), 32)
        << "no handler answered";
    SHELLEXECUTEINFOA info;
    info.cbSize = 60;
    info.lpVerb = "runas";
    info.lpFile = "/bin/true";
    EXPECT_TRUE(ShellExecuteExA(&info));
    // Only the size differs from the accepted record. It must be refused before anything starts,
    // so the count below is 3: two plain calls and one runas.
    info.cbSize = 64;
    EXPECT_FALSE(ShellExecuteExA(&info)) << "a record of another size";
    EXPECT_EQ(started.size(), 3u);
    // Puts the real starter back, which the next test depends on.
    set_starter(nullptr);
}

TEST(ShellExec, RealStartReportsAMissingProgram) {
    EXPECT_GT(ShellExecuteA(0, "open", "/bin/true", "", "/", SW_SHOWNORMAL), 32);
    SHELLEXECUTEINFOA info;
    info.cbSize = 60;
    info.lpVerb = "runas";
    info.lpFile = "/bin/true";
    ::setenv("PATH", "/nonexistent", 1); // no pkexec to be found
    // /bin/true exists, but runas goes through pkexec, and it is pkexec that cannot be found.
    EXPECT_FALSE(ShellExecuteExA(&info));
}

} // namespace
