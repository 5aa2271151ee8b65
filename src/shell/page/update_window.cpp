#include "shell/page/update_window.h"

#include "platform/codepage.h"
#include "platform/embedded.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/shellexec/shellexec.h"
#include "shell/globals.h"
#include "shell/page/main_window.h"
#include "shell/page/program_start.h"
#include "shell/startup.h"
#include "shell/update.h"

#include <mutex>
#include <sys/stat.h>
#include <thread>

using namespace shell;

namespace {

std::mutex g_finisher_mutex;
std::function<void(const Text&)> g_finisher;

ui::Unit update_ctl(const char* name) {
    return ui::ctl(kUpdateWindow, name);
}

void set_edits_enabled(bool on) {
    update_ctl("编辑框_地址").set_enabled(on);
    update_ctl("编辑框_存到").set_enabled(on);
}

void ready() {
    update_ctl("标签_状态").set_text("就绪"_gbk);
    set_edits_enabled(true);
}

// Runs the program file with no arguments, in a normal window, and ends this program.
void run_new_version(const Text& program) {
    const std::string native = files::to_native(program);
    ::chmod(native.c_str(), 0755); // a download carries no execute bit
    shellexec::ShellExecuteA(0, "open", program.c_str(), "", files::run_directory().c_str(),
                             shellexec::SW_SHOWNORMAL);
    shell_end_program();
}

} // namespace

void update_set_finisher(std::function<void(const Text& program_file)> finisher) {
    std::lock_guard lock(g_finisher_mutex);
    g_finisher = std::move(finisher);
}

int on_check_update_menu(ui::Event&) {
    if (g_latest_version.empty()) {
        ui::message_box("哎呦~，服务器挂了哦"_gbk, {}, ui::MB_ICONWARNING);
        shellexec::ShellExecuteA(0, "open", shell_maker_page("/thread-859-1-1.html").c_str(), "", "", 1);
    } else if (g_latest_version != g_current_version) {
        if (ui::message_box("发现新的版本，是否更新？"_gbk, "软件更新"_gbk,
                            ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
            ui::load_window(kUpdateWindow, true);
    } else {
        ui::message_box("已是最新版了哦！"_gbk, {}, ui::MB_ICONINFORMATION);
    }
    return 1;
}

int on_update_window_created(ui::Event&) {
    update_clear_stop();
    std::thread t(update_download_thread);
    g_update_thread = std::uintptr_t(t.native_handle());
    t.detach();
    return 1;
}

void update_download_thread() {
    update_run(update_download_url(g_latest_version), update_partial_file(), update_program_file());
}

void update_run(const Text& url, const Text& partial, const Text& program) {
    set_edits_enabled(false);
    bool resume = false;
    std::int64_t offset = 0;
    if (files::file_exists(partial)) {
        resume = ui::message_box("文件已存在，是否断点续传？"_gbk, "提示："_gbk,
                                 ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
        if (resume) {
            struct stat st {};
            if (::stat(files::to_native(partial).c_str(), &st) == 0) offset = st.st_size;
        }
    }
    if (update_download_file(url, partial, update_progress_callback, offset, resume) != 0) {
        ready();
        return;
    }
    files::delete_file(program); // a leftover of an earlier attempt must not block the move
    if (!files::rename_file(partial, program)) {
        ready();
        return;
    }
    // The signature beside the program; without a valid one neither is kept and nothing runs.
    const Text signature = program + ".sig";
    files::delete_file(signature);
    if (update_download_file(url + ".sig", signature, nullptr, 0, false) != 0 ||
        !update_verify_program(program)) {
        files::delete_file(program);
        files::delete_file(signature);
        ui::message_box("无法验证新版本的数字签名，更新已取消。"_gbk, "软件更新"_gbk, ui::MB_ICONERROR);
        ready();
        return;
    }
    ready();
    std::function<void(const Text&)> finish;
    {
        std::lock_guard lock(g_finisher_mutex);
        finish = g_finisher;
    }
    if (finish)
        finish(program);
    else
        run_new_version(program);
}

void update_progress_callback(std::int32_t total, std::int32_t downloaded, std::int32_t elapsed,
                              std::int32_t this_call) {
    update_show_progress(total, downloaded, elapsed, this_call);
}

void update_show_progress(std::int64_t total, std::int64_t downloaded, std::int64_t elapsed,
                          std::int64_t this_call) {
    update_ctl("标签_状态").set_text(update_progress_text(total, downloaded, elapsed, this_call));
    const int position = update_progress_position(total, downloaded);
    if (position >= 0) update_ctl("进度条1").set_int("value", position);
}

int on_update_stop_clicked(ui::Event&) {
    update_request_stop();
    ready();
    return 1;
}

int on_update_download_clicked(ui::Event&) {
    return 1;
}

void register_update_window() {
    ui::register_fragment(kUpdateWindow, TOOLBOX_EMBEDDED(update_window_json));
    ui::register_handler("on_check_update_menu", on_check_update_menu);
    ui::register_handler("on_update_window_created", on_update_window_created);
    ui::register_handler("on_update_stop_clicked", on_update_stop_clicked);
    ui::register_handler("on_update_download_clicked", on_update_download_clicked);
}
