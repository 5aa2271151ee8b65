#include "platform/files.h"
#include "platform/codepage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {
std::mutex g_mutex;
Text g_run_dir;

bool is_ascii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

std::string exe_path() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, size_t(n));
}
} // namespace

std::string to_native(const Text& path) { return is_ascii(path) ? path : codepage::gbk_to_utf8(path); }
Text from_native(const std::string& path) { return is_ascii(path) ? path : codepage::utf8_to_gbk(path); }

void set_run_directory(const Text& dir) {
    std::lock_guard lock(g_mutex);
    g_run_dir = dir;
    while (g_run_dir.size() > 1 && g_run_dir.back() == '/') g_run_dir.pop_back();
}

Text run_directory() {
    std::lock_guard lock(g_mutex);
    if (g_run_dir.empty()) {
        std::filesystem::path p(exe_path());
        g_run_dir = from_native(p.parent_path().string());
    }
    return g_run_dir;
}

Text program_file_name() { return from_native(std::filesystem::path(exe_path()).filename().string()); }

Text config_directory() { return run_directory() + "/" + codepage::utf8_to_gbk("墨舟编程助手配置文件夹"); }
Text config_path(const Text& name) { return config_directory() + "/" + name; }

std::optional<ByteSet> read_file(const Text& path) {
    std::ifstream in(to_native(path), std::ios::binary);
    if (!in) return std::nullopt;
    try {
        ByteSet data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return data;
    } catch (const std::exception&) { // a directory opens but throws on the first read
        return std::nullopt;
    }
}

bool write_file(const Text& path, std::string_view data) {
    std::ofstream out(to_native(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out);
}
bool write_file(const Text& path, const ByteSet& data) {
    return write_file(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

bool file_exists(const Text& path) {
    struct stat st;
    return ::stat(to_native(path).c_str(), &st) == 0;
}

bool delete_file(const Text& path) {
    struct stat st;
    auto native = to_native(path);
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(native.c_str()) == 0;
}

// Like the runtime's rename: fails when the target exists.
bool rename_file(const Text& from, const Text& to) {
    auto a = to_native(from), b = to_native(to);
    if (a == b) return false;
    struct stat st;
    if (::lstat(b.c_str(), &st) == 0) return false;
    return ::rename(a.c_str(), b.c_str()) == 0;
}

bool make_directory(const Text& path) {
    std::error_code ec;
    std::filesystem::create_directories(to_native(path), ec);
    return !ec;
}

} // namespace files

bool shell_delete_file(const Text& path) { return files::delete_file(path); }
bool shell_rename_file(const Text& old_path, const Text& new_path) { return files::rename_file(old_path, new_path); }
