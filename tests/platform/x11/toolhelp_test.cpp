// Toolhelp32 snapshots over /proc.
#include "platform/x11/toolhelp.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

using namespace toolhelp;

namespace {
std::string self_exe() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}
} // namespace

TEST(Toolhelp, ProcessSnapshotHoldsThisProcessWithItsParent) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 pe;
    bool found = false;
    DWORD last = 0;
    bool ascending = true;
    for (bool ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe)) {
        ascending = ascending && pe.th32ProcessID > last;
        last = pe.th32ProcessID;
        if (pe.th32ProcessID == DWORD(getpid())) {
            found = true;
            EXPECT_EQ(pe.th32ParentProcessID, DWORD(getppid()));
            std::string exe = self_exe();
            EXPECT_EQ(std::string(pe.szExeFile), exe.substr(exe.rfind('/') + 1));
            EXPECT_GE(pe.cntThreads, 1u);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(ascending);
    EXPECT_TRUE(Process32First(snap, &pe)) << "First starts the walk again";
    EXPECT_TRUE(CloseHandle(snap));
    EXPECT_FALSE(CloseHandle(snap));
    EXPECT_FALSE(Process32First(snap, &pe));
}

TEST(Toolhelp, FirstModuleIsTheProgram) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, DWORD(getpid()));
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    MODULEENTRY32 me;
    ASSERT_TRUE(Module32First(snap, &me));
    std::string exe = self_exe();
    EXPECT_EQ(std::string(me.szExePath), exe);
    EXPECT_EQ(std::string(me.szModule), exe.substr(exe.rfind('/') + 1));
    EXPECT_NE(me.modBaseAddr, 0u);
    bool libc = false;
    while (Module32Next(snap, &me))
        libc = libc || std::string(me.szModule).find("libc") == 0;
    EXPECT_TRUE(libc);
    CloseHandle(snap);
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0x7FFFFFF0), INVALID_HANDLE_VALUE);
}

TEST(Toolhelp, StrCmpNIAComparesAPrefixWithoutCase) {
    struct Case {
        const char *a, *b;
        int n;
        bool equal;
    } cases[] = {
        {"Bash", "bash", 4, true}, {"bashful", "BASH", 4, true}, {"ba", "bash", 4, false},
        {"zsh", "bash", 0, true},  {"abc", "abd", 2, true},      {"abc", "abd", 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrCmpNIA(c.a, c.b, c.n) == 0, c.equal) << c.a << " / " << c.b << " / " << c.n;
}
