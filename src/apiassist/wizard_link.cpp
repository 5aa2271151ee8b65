#include "apiassist/wizard_link.h"

#include "platform/codepage.h"
#include "platform/files.h"

#include <fstream>
#include <mutex>

namespace {
std::mutex g_mutex;
std::vector<WizardRequest> g_recorded;

void append_line(const Text& line) {
    std::ofstream out(files::to_native(files::config_path("易向导请求记录.txt"_gbk)),
                      std::ios::binary | std::ios::app);
    out << line << "\r\n";
}
} // namespace

void wizard_request(int code, const std::vector<Text>& args) {
    std::lock_guard lock(g_mutex);
    g_recorded.push_back({code, args, 0});
    Text line = "请求 "_gbk + std::to_string(code) + ":";
    for (size_t i = 0; i < args.size(); ++i)
        line += (i ? ", " : " ") + args[i];
    append_line(line);
}

void wizard_exchange_data(std::string_view data, bool flag) {
    std::lock_guard lock(g_mutex);
    g_recorded.push_back({0, {flag ? "1" : "0"}, data.size()});
    append_line("数据交换: "_gbk + std::to_string(data.size()) + " 字节, "_gbk +
                (flag ? "真"_gbk : "假"_gbk));
}

const std::vector<WizardRequest>& wizard_recorded() {
    return g_recorded;
}

void wizard_clear() {
    std::lock_guard lock(g_mutex);
    g_recorded.clear();
}
