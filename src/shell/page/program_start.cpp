// The process's start routine: globals, module initialisers, the main window and its loop.
#include "apiassist/page/register.h"
#include "codec/page/register.h"
#include "regexjson/page/register.h"
#include "script/page/register.h"
#include "shell/external.h"
#include "shell/globals.h"
#include "shell/page/main_window.h"
#include "shell/page/program_start.h"
#include "shell/startup.h"
#include "ui/runtime.h"
#include "web/page/register.h"
#include "winspy/page/register.h"

#include <cstdlib>

namespace {
void (*g_exit_routine)() = nullptr;

void run_exit_routine() {
    if (!g_exit_routine) return;
    auto routine = g_exit_routine;
    g_exit_routine = nullptr;
    routine();
}
} // namespace

void shell_end_program() {
    // Nothing is saved at exit. Off the UI thread (the update download) the globals stay as they
    // are: the UI thread may be using them, and the script engine belongs to its own thread.
    if (ui::on_ui_thread()) run_exit_routine();
    std::_Exit(0); // no static destructors: worker threads may still be running
}

int program_start(int argc, char** argv) {
    ui::init(argc, argv);
    shell_set_command_line(shell_command_line_args(argc, argv));
    shell::init_globals();
    json_page_use_globals(shell::g_json_parser.get(), shell::g_json_engine.get(), shell::g_json_path.get());
    g_exit_routine = shell::free_globals;
    js_module_init();
    shell_module_init();
    init_process_heap();

    register_shell_page();
    register_script_page();
    register_codec_page();
    register_regexjson_page();
    register_web_page();
    register_apiassist_page();
    register_winspy_page();
    ui::load_window("main");

    ui::run_message_loop();
    run_exit_routine();
    return 0;
}
