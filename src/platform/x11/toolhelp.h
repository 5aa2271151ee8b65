// Toolhelp32 snapshots over /proc: processes in ascending id order, and a process's modules
// (its program first, then the mapped shared objects). Names and paths are GBK.
#pragma once
#include <cstdint>

namespace toolhelp {

using BOOL = int;
using DWORD = std::uint32_t;
using HANDLE = std::uintptr_t;

constexpr HANDLE INVALID_HANDLE_VALUE = ~HANDLE(0);
constexpr DWORD TH32CS_SNAPHEAPLIST = 1, TH32CS_SNAPPROCESS = 2, TH32CS_SNAPTHREAD = 4, TH32CS_SNAPMODULE = 8,
                TH32CS_SNAPALL = 15;
constexpr int MAX_PATH = 260, MAX_MODULE_NAME32 = 255;

struct PROCESSENTRY32 {
    DWORD dwSize = sizeof(PROCESSENTRY32);
    DWORD cntUsage = 0;
    DWORD th32ProcessID = 0;
    DWORD th32ModuleID = 0;
    DWORD cntThreads = 0;
    DWORD th32ParentProcessID = 0;
    char szExeFile[MAX_PATH]{}; // the program's file name
};

struct MODULEENTRY32 {
    DWORD dwSize = sizeof(MODULEENTRY32);
    DWORD th32ProcessID = 0;
    std::uintptr_t modBaseAddr = 0;
    DWORD modBaseSize = 0;
    char szModule[MAX_MODULE_NAME32 + 1]{};
    char szExePath[MAX_PATH]{};
};

// Processes with TH32CS_SNAPPROCESS; modules of process_id (0: this process) with
// TH32CS_SNAPMODULE, which fails when its program cannot be read (another user's process).
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD process_id);
BOOL Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL Module32First(HANDLE snapshot, MODULEENTRY32* entry);
BOOL Module32Next(HANDLE snapshot, MODULEENTRY32* entry);
BOOL CloseHandle(HANDLE handle);

// StrCmpNIA: the first n bytes compared without regard to ASCII case (a shorter text ends the
// comparison at its end); <0, 0 or >0.
int StrCmpNIA(const char* a, const char* b, int n);

} // namespace toolhelp
