#include "shell/update.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/http/wininet.h"
#include "platform/settings.h"
#include "platform/wintrust/wintrust.h"
#include "shell/globals.h"
#include "shell/startup.h"
#include "ui/runtime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace wininet;

namespace {

std::atomic<bool> g_stop_requested{false};

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY = 4;
constexpr DWORD INTERNET_CONNECTION_PROXY = 4;
constexpr DWORD INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100;
constexpr std::size_t kReadSize = 10240;

struct Handles {
    HINTERNET internet = nullptr;
    HINTERNET url = nullptr;
    int file = -1;
    ~Handles() { close(); }
    void close() {
        if (file >= 0) ::close(file);
        file = -1;
        shell::g_update_file = 0;
        if (url) InternetCloseHandle(url);
        if (internet) InternetCloseHandle(internet);
        url = internet = nullptr;
    }
};

DWORD query_number(HINTERNET request, DWORD level) {
    DWORD value = 0, size = sizeof value;
    if (!HttpQueryInfoA(request, level | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr)) return 0;
    return value;
}

bool write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

} // namespace

std::uint32_t update_tick_count() {
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void update_request_stop() {
    g_stop_requested = true;
}
void update_clear_stop() {
    g_stop_requested = false;
}

int update_download_file(const Text& url, const Text& local_file, UpdateProgressCallback progress,
                         std::int64_t resume_offset, bool resume) {
    DWORD flags = 0;
    InternetGetConnectedState(&flags, 0);
    const std::string agent = "Agent" + std::to_string(update_tick_count());
    Handles h;
    h.internet = InternetOpenA(agent.c_str(),
                               (flags & INTERNET_CONNECTION_PROXY) == 0
                                   ? INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY
                                   : INTERNET_OPEN_TYPE_PRECONFIG,
                               nullptr, nullptr, 0);
    if (!h.internet) {
        ui::message_box("Internet连接错误!"_gbk);
        return -1;
    }
    if (!resume) resume_offset = 0;
    std::string headers =
        "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: gzip, deflate\r\nUser-Agent: "
        "Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";
    if (resume) headers += "\r\nRange:bytes=" + std::to_string(resume_offset) + "-";
    h.url = InternetOpenUrlA(
        h.internet, url.c_str(), headers.c_str(), DWORD(headers.size()),
        INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE, 0);
    // An error page is not the file; a server that ignores the range sends the whole file, which
    // must not be appended to the part on disk.
    const DWORD status = h.url ? query_number(h.url, HTTP_QUERY_STATUS_CODE) : 0;
    if (!h.url || status >= 400) {
        ui::message_box("不能打开该URL!"_gbk);
        return -1;
    }
    if (resume && status != 206) {
        resume = false;
        resume_offset = 0;
    }
    const std::string path = files::to_native(local_file);
    h.file = resume ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)
                    : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (h.file >= 0 && resume && ::lseek(h.file, 0, SEEK_END) != resume_offset) {
        // The part on disk changed since it was measured: start over rather than leave a gap.
        ::close(h.file);
        h.file = -1;
        ui::message_box("不能打开本地的文件!"_gbk);
        return -1;
    }
    if (h.file < 0) {
        ui::message_box("不能打开本地的文件!"_gbk);
        return -1;
    }
    shell::g_update_file = h.file;
    std::int64_t downloaded = resume_offset;
    const std::int64_t announced = query_number(h.url, HTTP_QUERY_CONTENT_LENGTH);
    const std::int64_t total = announced > 0 ? announced + resume_offset : 0;
    const std::uint32_t start = update_tick_count();
    char buffer[kReadSize];
    for (;;) {
        if (g_stop_requested) return -1; // Handles closes the file and the handles
        DWORD read = 0;
        if (!InternetReadFile(h.url, buffer, kReadSize, &read)) {
            ui::message_box("读文件出错!"_gbk);
            return -1;
        }
        if (read == 0) break;
        if (!write_all(h.file, buffer, read)) {
            ui::message_box("写文件出错!"_gbk);
            return -1;
        }
        downloaded += read;
        std::uint32_t elapsed = update_tick_count() - start;
        if (elapsed == 0) elapsed = 10;
        if (progress)
            progress(std::int32_t(total), std::int32_t(downloaded), std::int32_t(elapsed),
                     std::int32_t(downloaded - resume_offset));
    }
    h.close();
    return 0;
}

Text update_number_text(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", std::round(value * 100) / 100);
    std::string s = buf;
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        bool dot = s.back() == '.';
        s.pop_back();
        if (dot) break;
    }
    if (s == "-0") s = "0";
    return s;
}

Text update_progress_text(std::int64_t total, std::int64_t downloaded, std::int64_t elapsed,
                          std::int64_t this_call) {
    Text t = "正在下载:Kelvarin.exe\r\n"_gbk;
    t += "文件大小:"_gbk + update_number_text(double(total) / 1048576) + "MB\r\n";
    t += "已下载:"_gbk + update_number_text(double(downloaded) / 1048576) + "MB\r\n";
    t += "所用时间:"_gbk + std::to_string(elapsed / 1000) + "秒\r\n"_gbk;
    const double speed =
        elapsed > 0 ? std::round(double(this_call) * 1000 / 1024 / double(elapsed) * 100) / 100 : 0;
    t += "下载速度:"_gbk + update_number_text(speed) + "KB/秒\r\n"_gbk;
    // The remaining time needs a known size.
    if (speed > 0.0000001 && total > 0) {
        const std::int64_t remaining = std::int64_t(double(total - downloaded) / 1024 / speed);
        t += "剩余时间:"_gbk + std::to_string(remaining / 3600) + "时"_gbk +
             std::to_string((remaining / 60) % 60) + "分"_gbk + std::to_string(remaining % 60) + "秒"_gbk;
    }
    return t;
}

int update_progress_position(std::int64_t total, std::int64_t downloaded) {
    if (total <= 0) return -1;
    return int(double(downloaded) * 10000 / double(total));
}

Text update_download_url(const Text& version) {
    return shell_maker_page("/Kelvarin" + version + ".exe");
}
Text update_partial_file() {
    return files::run_directory() + "/Kelvarin.exe.tmp";
}
Text update_program_file() {
    return files::run_directory() + "/Kelvarin.exe";
}

bool update_verify_program(const Text& program_file) {
    const Text expected = settings::get("update_publisher");
    Text publisher;
    if (wintrust::WinVerifyTrust(program_file, settings::get("update_public_key"), &publisher) !=
        wintrust::ERROR_SUCCESS)
        return false;
    return !expected.empty() && publisher == expected;
}
