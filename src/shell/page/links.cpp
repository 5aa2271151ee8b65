#include "shell/page/links.h"

#include "platform/files.h"
#include "platform/settings.h"
#include "platform/shellexec/shellexec.h"
#include "shell/page/program_start.h"
#include "shell/startup.h"

namespace {

int open_maker_page(const char* path) {
    shell_open_web_page(shell_maker_page(path));
    return 1;
}

} // namespace

void shell_open_web_page(const Text& url) {
    shellexec::ShellExecuteA(0, "open", url.c_str(), "", "", shellexec::SW_SHOWNORMAL);
}

Text shell_elevated_program_path(const Text& run_directory, const Text& program_file_name) {
    const bool ends = !run_directory.empty() && run_directory.back() == '/';
    return run_directory + (ends ? "" : "/") + program_file_name;
}

bool shell_restart_elevated(const std::optional<Text>& program, const std::optional<Text>& parameters) {
    const Text file = program && !program->empty()
                          ? *program
                          : shell_elevated_program_path(files::run_directory(), files::program_file_name());
    const Text params = parameters.value_or(Text());
    shellexec::SHELLEXECUTEINFOA info;
    info.cbSize = 60;
    info.fMask = shellexec::SEE_MASK_NOASYNC;
    info.lpVerb = "runas";
    info.lpFile = file.c_str();
    info.lpParameters = params.c_str();
    info.nShow = shellexec::SW_SHOWDEFAULT;
    return shellexec::ShellExecuteExA(&info) != 0;
}

int on_tutorial_course1_menu(ui::Event&) {
    return open_maker_page("/thread-677-1-1.html");
}
int on_tutorial_course2_menu(ui::Event&) {
    return open_maker_page("/thread-678-1-1.html");
}
int on_tutorial_course3_menu(ui::Event&) {
    return open_maker_page("/thread-679-1-1.html");
}
int on_tutorial_course4_menu(ui::Event&) {
    return open_maker_page("/thread-680-1-1.html");
}
int on_tutorial_course5_menu(ui::Event&) {
    return open_maker_page("/thread-681-1-1.html");
}
int on_tutorial_course6_menu(ui::Event&) {
    return open_maker_page("/forum-82-1.html");
}
int on_tutorial_course7_menu(ui::Event&) {
    return open_maker_page("/forum-82-1.html");
}

int on_about_chat_clicked(ui::Event&) {
    shell_open_web_page("tencent://Message/?uin=" + settings::get("maker_contact"));
    return 1;
}

int on_about_group_clicked(ui::Event&) {
    Text site = settings::get("chat_group_site");
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    shell_open_web_page(site + "/wpa/qunwpa?idkey=" + settings::get("maker_group_key"));
    return 1;
}

int on_run_as_admin_menu(ui::Event&) {
    shell_restart_elevated();
    shell_end_program(); // whether or not the elevated start happened
}

void register_links() {
    ui::register_handler("on_tutorial_course1_menu", on_tutorial_course1_menu);
    ui::register_handler("on_tutorial_course2_menu", on_tutorial_course2_menu);
    ui::register_handler("on_tutorial_course3_menu", on_tutorial_course3_menu);
    ui::register_handler("on_tutorial_course4_menu", on_tutorial_course4_menu);
    ui::register_handler("on_tutorial_course5_menu", on_tutorial_course5_menu);
    ui::register_handler("on_tutorial_course6_menu", on_tutorial_course6_menu);
    ui::register_handler("on_tutorial_course7_menu", on_tutorial_course7_menu);
    ui::register_handler("on_about_chat_clicked", on_about_chat_clicked);
    ui::register_handler("on_about_group_clicked", on_about_group_clicked);
    ui::register_handler("on_run_as_admin_menu", on_run_as_admin_menu);
}
