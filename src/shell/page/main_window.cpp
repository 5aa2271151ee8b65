#include "shell/page/main_window.h"

#include "platform/codepage.h"
#include "platform/embedded.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "shell/external.h"
#include "shell/globals.h"
#include "shell/page/links.h"
#include "shell/page/startup_thread.h"
#include "shell/page/update_window.h"
#include "shell/startup.h"

using namespace shell;

namespace {
std::vector<Text> g_command_line;
std::function<ByteSet(const Text&)> g_version_fetcher;
} // namespace

void shell_set_version_fetcher(std::function<ByteSet(const Text& url)> fetch) {
    g_version_fetcher = std::move(fetch);
}

ByteSet shell_fetch_version_file() {
    const Text url = shell_version_file_url();
    return g_version_fetcher ? g_version_fetcher(url) : http_fetch_winhttp_com(url);
}

void shell_set_command_line(std::vector<Text> args) {
    g_command_line = std::move(args);
}

Text shell_version_file_url() {
    return shell_maker_page("/BBH.txt");
}

Text shell_sample_script() {
    return codepage::utf8_to_gbk(
        "function MyObj(men1, men2, men3) {\r\n"
        "    this.men1 = men1;\r\n"
        "    this.men2 = men2;\r\n"
        "    this.men3 = men3;\r\n"
        "    this.all = function () { return this.men1 + \",\" + this.men2 + \",\" + this.men3; };\r\n"
        "}\r\n"
        "function OX(a, b, c) { return new MyObj(a, b, c); }\r\n"
        "function OXOX(a, b, c) { return new MyObj(a, b, c).all(); }\r\n"
        "// 自动完成的关键字可在配置文件夹\"墨舟编程助手配置文件夹\"中的\"JavaScript.txt\"里编辑，"
        "每个关键字前加一个空格\r\n");
}

int on_main_window_created(ui::Event&) {
    apply_skin_by_index(16);
    g_current_version = "2.4";
    g_latest_version = bytes_as_text(shell_fetch_version_file());
    if (!g_latest_version.empty() && g_latest_version != g_current_version) {
        Text msg = "发现新的版本："_gbk + g_latest_version + "版本，是否更新下载？"_gbk;
        if (ui::message_box(msg, "新版本提示："_gbk, ui::MB_YESNO) == ui::IDYES)
            ui::load_window(kUpdateWindow, true);
    }
    shell_finish_self_update(files::run_directory(), files::program_file_name());
    g_hotkey_id = ui::register_hotkey(ui::ctl("标签1"), ui::MOD_ALT, 0x51);
    ui::ctl("拖放对象1").register_drop_target(ui::ctl("代码编辑框1"));
    ui::ctl("编辑框_更新日志").set_read_only(true);
    js_setup_main_editor(shell_sample_script());
    ui::start_thread(shell_startup_thread);
    if (!g_command_line.empty()) {
        ui::Unit editor = ui::ctl("代码编辑框1");
        editor.clear();
        auto bytes = files::read_file(g_command_line[0]);
        editor.replace_selection(bytes ? bytes_as_text(*bytes) : Text());
    }
    return 1;
}

int on_startup_timer_tick(ui::Event&) {
    api_init_catalogue();
    spy_fill_window_tree();
    ui::start_thread(regex_page_init_thread_entry);
    ui::ctl("时钟2").set_period(0);
    return 1;
}

int on_hotkey_feedback(ui::Event&) {
    ui::Unit w = ui::window();
    w.set_window_state(w.window_state() == ui::kNormal ? ui::kMinimised : ui::kNormal);
    return 1;
}

int on_main_tab_clicked(ui::Event&) {
    if (ui::ctl("选择夹_主控制").current() == 4) ui::ctl("选择夹_目录区").set_current(0);
    return 1;
}

int on_main_window_destroyed(ui::Event&) {
    ui::unregister_hotkey(g_hotkey_id);
    shell_delete_file(files::config_path("JS.html"));
    ui::window().close();
    return 1;
}

int on_api_close_program_clicked(ui::Event&) {
    ui::window().close();
    return 1;
}

int on_main_window_resized(ui::Event&) {
    return 1;
}
int on_main_window_first_activated(ui::Event&) {
    return 1;
}
int on_js_editor_tabs_page_changed(ui::Event&) {
    return 1;
}

void register_shell_page() {
    ui::register_fragment("main", TOOLBOX_EMBEDDED(main_window_json));
    ui::register_picture("about_emblem", TOOLBOX_EMBEDDED(about_emblem_png));
    ui::register_picture("about_editor", TOOLBOX_EMBEDDED(about_editor_png));
    ui::register_picture("about_inspector", TOOLBOX_EMBEDDED(about_inspector_png));
    ui::register_handler("on_main_window_created", on_main_window_created);
    ui::register_handler("on_main_window_destroyed", on_main_window_destroyed);
    ui::register_handler("on_main_window_resized", on_main_window_resized);
    ui::register_handler("on_main_window_first_activated", on_main_window_first_activated);
    ui::register_handler("on_main_tab_clicked", on_main_tab_clicked);
    ui::register_handler("on_startup_timer_tick", on_startup_timer_tick);
    ui::register_handler("on_hotkey_feedback", on_hotkey_feedback);
    ui::register_handler("on_js_editor_tabs_page_changed", on_js_editor_tabs_page_changed);
    ui::register_handler("on_api_close_program_clicked", on_api_close_program_clicked);
    register_update_window();
    register_links();
}
