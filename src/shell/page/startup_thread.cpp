#include "shell/page/startup_thread.h"

#include "platform/codepage.h"
#include "platform/embedded.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "shell/file_association.h"
#include "ui/runtime.h"

#include <string>
#include <vector>

namespace {

// The menu bar of the main window's template, item names by position; "" is a separator line.
const std::vector<std::vector<const char*>>& menu_bar() {
    static const std::vector<std::vector<const char*>> bar = {
        {"菜单_教程1", "菜单_教程2", "", "菜单_教程3", "菜单_教程4", "", "菜单_教程5", "菜单_教程6", "",
         "菜单_教程7", "菜单_教程8", "", "菜单_教程9"},
        {"菜单_检查更新", "菜单_管理员运行"},
    };
    return bar;
}

} // namespace

Text shell_welcome_text() {
    return "->>：编程助手启动成功，作者：阿九煮花生  QQ："_gbk + settings::get("maker_contact") +
           "\r\n->>：帮助：快捷键Alt+Q最小化至托盘/显示\r\n->>：欢迎使用\r\n"_gbk;
}

Text shell_change_log() {
    std::string log(TOOLBOX_EMBEDDED(shell_change_log_txt));
    // The file's lines end as its editor wrote them; the edit box speaks CR LF.
    std::string crlf;
    for (char c : log) {
        if (c == '\r') continue;
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    if (crlf.size() >= 2) crlf.resize(crlf.size() - 2); // the contact number ends the last line
    return codepage::utf8_to_gbk(crlf) + settings::get("maker_contact") + "\r\n";
}

bool shell_set_menu_item_bitmap(std::uintptr_t window_handle, int menu_index, int position,
                                const Text& bitmap_file) {
    ui::Unit main = ui::window();
    if (!main.valid() || main.handle() != window_handle) return false;
    const auto& bar = menu_bar();
    if (menu_index < 0 || menu_index >= int(bar.size())) return false;
    const auto& items = bar[std::size_t(menu_index)];
    if (position < 0 || position >= int(items.size()) || !*items[std::size_t(position)]) return false;
    auto bytes = files::read_file(bitmap_file);
    if (!bytes || bytes->empty()) return false;
    ui::Unit item = ui::ctl(items[std::size_t(position)]);
    if (!item.valid()) return false;
    item.set_picture(*bytes);
    return true;
}

void shell_startup_thread() {
    ui::ctl("编辑框_状态").add_text(shell_welcome_text());
    ui::ctl("编辑框_更新日志").add_text(shell_change_log());
    const Text icon = files::config_path("inkboat.ico");
    if (files::file_exists(icon))
        shell_register_file_association(files::run_directory() + "/" + files::program_file_name(), "js", icon,
                                        false, "js文件"_gbk);
    const std::uintptr_t main = ui::window().handle();
    for (int position : {0, 1, 3, 4, 6, 7, 9, 10, 12})
        shell_set_menu_item_bitmap(main, 0, position, files::config_path("1.bmp"));
    shell_set_menu_item_bitmap(main, 1, 0, files::config_path("2.bmp"));
    shell_set_menu_item_bitmap(main, 1, 1, files::config_path("3.bmp"));
    shell_set_menu_item_bitmap(main, 1, 2, files::config_path("4.bmp"));
}
