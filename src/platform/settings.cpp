#include "platform/settings.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"

#include <cstring>
#include <mutex>

namespace settings {
namespace {

struct Default {
    const char* key;
    const char* value; // UTF-8 here; converted to GBK on read
};

// Every value that is the implementer's, in one table.
const Default kDefaults[] = {
    {"maker_site", "https://www.mozhou-toolbox.example"},
    {"maker_contact", "400-000-0000"},
    {"maker_group_key", "0000000000000000000000000000000000000000000000000000000000000000"},
    {"chat_group_site", "https://qun.chat.example"},
    {"update_publisher", "墨舟软件"},
    {"update_public_key", ""}, // 64 hex digits; empty: no update is trusted
    {"translate_host_1", "https://translate.example.com"},
    {"translate_host_2", "https://fanyi-api.example.com"},
    {"translate_app_id", "48391572604519374"},
    {"translate_secret_key", "Tq7LwZr2nKvB8yHs4FcE"},
    {"tts_host_1", "https://tts.example.com"},
    {"tts_host_2", "https://speech.example.com"},
    {"tts_app_id", "3A7C0F1D9B4E6A2C8D0F5B3E7A1C9D4F6B2E0A8C"},
    {"regex_tutorial_url", "https://www.mozhou-toolbox.example/jc/zhengze.html"},
    {"regex_module_download_url", "https://www.mozhou-toolbox.example/download/regex_module.html"},
    {"regex_library_download_url", "https://www.mozhou-toolbox.example/download/regex_support_library.html"},
};

std::mutex g_mutex;
Text g_file;

} // namespace

void set_override_file(const Text& path) {
    std::lock_guard lock(g_mutex);
    g_file = path;
}

Text get(const char* key) {
    Text file;
    {
        std::lock_guard lock(g_mutex);
        file = g_file.empty() ? files::config_path("config.ini") : g_file;
    }
    static const Text section = codepage::utf8_to_gbk("设置");
    Text user = ini::read(file, section, key);
    if (!user.empty()) return user;
    for (auto& d : kDefaults)
        if (std::strcmp(d.key, key) == 0) return codepage::utf8_to_gbk(d.value);
    return {};
}

} // namespace settings
