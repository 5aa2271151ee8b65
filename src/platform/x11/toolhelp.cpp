// Process and module snapshots from /proc.
#include "platform/x11/toolhelp.h"

#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace toolhelp {
namespace {

struct Snapshot {
    std::vector<PROCESSENTRY32> processes;
    std::vector<MODULEENTRY32> modules; // the program alone until the walk goes past it
    std::size_t next_process = 0, next_module = 0;
    DWORD module_pid = 0;
    bool modules_complete = false;
};

std::mutex g_mutex;
std::map<HANDLE, Snapshot> g_snapshots;
HANDLE g_next = 0x100;

std::string read_link(const std::string& path) {
    char buf[4096];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string s(buf, std::size_t(n));
    const std::string deleted = " (deleted)";
    if (s.size() > deleted.size() && s.compare(s.size() - deleted.size(), deleted.size(), deleted) == 0)
        s.resize(s.size() - deleted.size());
    return s;
}

std::string base_name(const std::string& p) {
    std::size_t s = p.rfind('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

void copy_gbk(char* out, std::size_t size, const std::string& utf8) {
    Text t = files::from_native(utf8);
    std::size_t n = std::min(t.size(), size - 1);
    std::memcpy(out, t.data(), n);
    out[n] = 0;
}

// The program's file name: of its executable, else argv[0], else the kernel's short name.
bool read_process(DWORD pid, PROCESSENTRY32& e) {
    std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream stat(dir + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    std::string comm = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    long threads = 1;
    for (int field = 5; field <= 20 && rest; ++field) {
        std::string v;
        rest >> v;
        if (field == 20) threads = std::atol(v.c_str());
    }
    std::string name = base_name(read_link(dir + "/exe"));
    if (name.empty()) {
        std::ifstream cmd(dir + "/cmdline", std::ios::binary);
        std::string arg0;
        std::getline(cmd, arg0, '\0');
        name = base_name(arg0);
    }
    if (name.empty()) name = comm;
    e = PROCESSENTRY32{};
    e.th32ProcessID = pid;
    e.th32ParentProcessID = DWORD(ppid);
    e.cntThreads = DWORD(threads);
    copy_gbk(e.szExeFile, sizeof e.szExeFile, name);
    return true;
}

// first_only: the program's own entry, read from the top of the map without the rest.
bool read_modules(DWORD pid, std::vector<MODULEENTRY32>& out, bool first_only) {
    std::string dir = "/proc/" + (pid ? std::to_string(pid) : std::string("self"));
    std::string exe = read_link(dir + "/exe");
    if (exe.empty()) return false;
    DWORD real_pid = pid ? pid : DWORD(::getpid());
    std::map<std::string, std::pair<std::uintptr_t, std::uintptr_t>> ranges; // path -> [low, high)
    std::vector<std::string> order{exe};
    std::ifstream maps(dir + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream in(line);
        std::string range, perms, offset, dev, inode, path;
        in >> range >> perms >> offset >> dev >> inode;
        std::getline(in >> std::ws, path);
        if (path.empty() || path[0] != '/') continue;
        if (first_only && path != exe) {
            if (ranges.count(exe)) break;
            continue;
        }
        std::size_t dash = range.find('-');
        if (dash == std::string::npos) continue;
        std::uintptr_t lo = std::strtoull(range.substr(0, dash).c_str(), nullptr, 16);
        std::uintptr_t hi = std::strtoull(range.substr(dash + 1).c_str(), nullptr, 16);
        auto it = ranges.find(path);
        if (it == ranges.end()) {
            ranges[path] = {lo, hi};
            if (path != exe) order.push_back(path);
        } else {
            it->second.first = std::min(it->second.first, lo);
            it->second.second = std::max(it->second.second, hi);
        }
    }
    for (const std::string& p : order) {
        MODULEENTRY32 m;
        m.th32ProcessID = real_pid;
        auto it = ranges.find(p);
        if (it != ranges.end()) {
            m.modBaseAddr = it->second.first;
            m.modBaseSize = DWORD(it->second.second - it->second.first);
        }
        copy_gbk(m.szModule, sizeof m.szModule, base_name(p));
        copy_gbk(m.szExePath, sizeof m.szExePath, p);
        out.push_back(m);
    }
    return true;
}

} // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD process_id) {
    Snapshot s;
    if (flags & TH32CS_SNAPPROCESS) {
        std::vector<DWORD> ids;
        if (DIR* d = ::opendir("/proc")) {
            while (dirent* e = ::readdir(d)) {
                char* end = nullptr;
                unsigned long v = std::strtoul(e->d_name, &end, 10);
                if (end && *end == 0 && v > 0) ids.push_back(DWORD(v));
            }
            ::closedir(d);
        }
        std::sort(ids.begin(), ids.end());
        for (DWORD id : ids) {
            PROCESSENTRY32 e;
            if (read_process(id, e)) s.processes.push_back(e);
        }
    }
    if (flags & TH32CS_SNAPMODULE) {
        if (!read_modules(process_id, s.modules, true)) return INVALID_HANDLE_VALUE;
        s.module_pid = process_id;
    }
    std::lock_guard<std::mutex> l(g_mutex);
    HANDLE h = g_next++;
    g_snapshots.emplace(h, std::move(s));
    return h;
}

namespace {
template <class Entry, class Pick> BOOL walk(HANDLE h, Entry* out, bool first, Pick pick) {
    std::lock_guard<std::mutex> l(g_mutex);
    auto it = g_snapshots.find(h);
    if (it == g_snapshots.end() || !out) return false;
    auto [list, next] = pick(it->second);
    if (first) *next = 0;
    if (*next >= list->size()) return false;
    *out = (*list)[(*next)++];
    return true;
}
auto processes = [](Snapshot& s) { return std::pair{&s.processes, &s.next_process}; };
auto modules = [](Snapshot& s) { return std::pair{&s.modules, &s.next_module}; };
} // namespace

BOOL Process32First(HANDLE h, PROCESSENTRY32* e) {
    return walk(h, e, true, processes);
}
BOOL Process32Next(HANDLE h, PROCESSENTRY32* e) {
    return walk(h, e, false, processes);
}
BOOL Module32First(HANDLE h, MODULEENTRY32* e) {
    return walk(h, e, true, modules);
}
BOOL Module32Next(HANDLE h, MODULEENTRY32* e) {
    {
        std::lock_guard<std::mutex> l(g_mutex);
        auto it = g_snapshots.find(h);
        if (it != g_snapshots.end() && !it->second.modules_complete && !it->second.modules.empty()) {
            std::vector<MODULEENTRY32> all;
            if (read_modules(it->second.module_pid, all, false)) it->second.modules = std::move(all);
            it->second.modules_complete = true;
        }
    }
    return walk(h, e, false, modules);
}

BOOL CloseHandle(HANDLE h) {
    std::lock_guard<std::mutex> l(g_mutex);
    return g_snapshots.erase(h) == 1;
}

int StrCmpNIA(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        int x = std::tolower(static_cast<unsigned char>(a[i])),
            y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
    return 0;
}

} // namespace toolhelp
