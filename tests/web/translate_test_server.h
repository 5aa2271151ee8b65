// Starts translate_test_server.py on 127.0.0.1 and points the service settings at it through a
// temporary config.ini; the temporary folder of the speech cache is a fresh one as well.
#pragma once
#include "fixtures/http/test_server.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "web/http_fetch.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace translate_test {

class ServiceServer {
  public:
    ServiceServer()
        : server_(std::string(TOOLBOX_SOURCE_DIR) + "/tests/web/translate_test_server.py"),
          base_("http://127.0.0.1:" + std::to_string(server_.port())) {
        dir_ = std::filesystem::temp_directory_path() / ("toolbox_translate_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "tmp");
        const char* old = std::getenv("TMPDIR");
        had_tmpdir_ = old != nullptr;
        if (old) old_tmpdir_ = old;
        setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        setenv("TOOLBOX_ALSA_DEVICE", "null", 1);
        Text ini = files::from_native((dir_ / "config.ini").string());
        Text section = codepage::utf8_to_gbk("设置");
        for (const char* key : {"translate_host_1", "translate_host_2", "tts_host_1", "tts_host_2"})
            ini::write(ini, section, key, base_);
        settings::set_override_file(ini);
    }
    ~ServiceServer() {
        settings::set_override_file({});
        if (had_tmpdir_)
            setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    const std::string& base() const { return base_; }
    // The request targets (path and query) the services saw since the last clear.
    std::vector<std::string> log() const {
        std::string text = bytes_as_text(http_fetch_wininet(base_ + "/log"));
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    void clear() const { http_fetch_wininet(base_ + "/clear"); }
    // The temporary folder the speech cache uses, with its separator.
    Text temp_folder() const { return files::from_native((dir_ / "tmp").string()) + "/"; }
    std::filesystem::path dir() const { return dir_; }

  private:
    test_http::ScriptServer server_;
    std::string base_;
    std::filesystem::path dir_;
    bool had_tmpdir_ = false;
    std::string old_tmpdir_;
};

} // namespace translate_test
