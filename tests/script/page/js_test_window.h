// The main window with the JavaScript page for the page tests, and a run folder of their own.
#pragma once
#include "platform/codepage.h"
#include "platform/files.h"
#include "script/page/register.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace js_test {

inline void load_main_window() {
    main_window_test::load_main_window(register_script_page);
}

// An empty run folder with its configuration folder, removed again when the test ends.
class TempRunDirectory {
  public:
    explicit TempRunDirectory(const std::string& name) {
        dir_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        files::set_run_directory(files::from_native(dir_.string()));
        files::make_directory(files::config_directory());
    }
    ~TempRunDirectory() { std::filesystem::remove_all(dir_); }
    TempRunDirectory(const TempRunDirectory&) = delete;
    TempRunDirectory& operator=(const TempRunDirectory&) = delete;
    // A path inside the folder, GBK as the system passes paths.
    Text path(const std::string& utf8_name) const { return files::from_native((dir_ / utf8_name).string()); }

  private:
    std::filesystem::path dir_;
};

inline ui::Unit editor(int n = 1) {
    return ui::ctl("代码编辑框" + std::to_string(n));
}
inline Text log_text() {
    return ui::ctl("编辑框_状态").text();
}
// Log lines "->>：" + message + CR LF, the messages given in UTF-8.
inline Text log_lines(std::initializer_list<const char*> messages) {
    Text all;
    for (const char* m : messages)
        all += codepage::utf8_to_gbk("->>：") + codepage::utf8_to_gbk(m) + "\r\n";
    return all;
}

} // namespace js_test
