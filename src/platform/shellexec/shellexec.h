// ShellExecuteA / ShellExecuteExA stand-ins. A web address or document is handed to xdg-open,
// a program is started itself, and the verb "runas" starts the program through pkexec. Every
// program gets its arguments as a list (the parameters text is split as a command line is, an
// argument in double quotes whole); nothing goes through a shell. Nothing throws.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace shellexec {

using HWND = std::uintptr_t;
using HINSTANCE = std::intptr_t;
using DWORD = std::uint32_t;
using BOOL = int;

constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWDEFAULT = 10;
constexpr DWORD SEE_MASK_NOASYNC = 0x100;
constexpr HINSTANCE SE_ERR_FNF = 2;
constexpr HINSTANCE SE_ERR_NOASSOC = 31;

// 60 bytes on 32-bit Windows; the fields the program fills.
struct SHELLEXECUTEINFOA {
    DWORD cbSize = 0;
    DWORD fMask = 0;
    HWND hwnd = 0;
    const char* lpVerb = nullptr; // GBK
    const char* lpFile = nullptr;
    const char* lpParameters = nullptr;
    const char* lpDirectory = nullptr;
    int nShow = 0;
    HINSTANCE hInstApp = 0;
};

// Above 32 when the program or handler was started.
HINSTANCE ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show);
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);

// The argument list that starting `file` with `verb` and `parameters` runs (UTF-8); empty
// when the verb is unknown.
std::vector<std::string> command_for(const Text& verb, const Text& file, const Text& parameters);
// A command-line text split into arguments: blanks separate, double quotes group.
std::vector<Text> split_parameters(const Text& parameters);

// Starts argv[0] (looked up in PATH) detached, in `directory` when not empty; true when it was
// started. Tests replace it; an empty function restores the real one.
using Starter = std::function<bool(const std::vector<std::string>& argv, const std::string& directory)>;
void set_starter(Starter starter);

} // namespace shellexec
