#include "script/page/register.h"

#include "platform/embedded.h"
#include "platform/script_control/script_control.h"
#include "script/page/js_callgen.h"
#include "script/page/js_editor.h"
#include "script/page/js_load.h"
#include "script/page/js_tools.h"
#include "ui/runtime.h"

#include <string>

namespace {

// Page handlers take no event arguments.
ui::Handler plain(void (*f)()) {
    return [f](ui::Event&) {
        f();
        return 1;
    };
}

} // namespace

void register_script_page() {
    // The page's engine runs on the UI thread, which owns it: long evaluations let the window
    // paint and its timers run meanwhile.
    if (ui::on_ui_thread()) script_control::set_busy_hook(ui::keep_window_alive, 25);
    ui::register_fragment("main", TOOLBOX_EMBEDDED(script_page_json));
    ui::register_handler("on_js_load_clicked", plain(on_js_load_clicked));
    ui::register_handler("on_js_function_selected", plain(on_js_function_selected));
    ui::register_handler("on_js_run_system_clicked", plain(on_js_run_system_clicked));

    ui::register_fragment("main", TOOLBOX_EMBEDDED(script_tools_json));
    ui::register_handler("on_js_editor_tabs_page_changing", plain(on_js_editor_tabs_page_changing));
    for (int n = 1; n <= 6; ++n) {
        std::string editor = "on_editor" + std::to_string(n);
        ui::register_handler(editor + "_char_added", [n](ui::Event& e) {
            js_editor_char_added(n, js_typed_character(e));
            return 1;
        });
        ui::register_handler(editor + "_margin_clicked", [n](ui::Event& e) {
            js_editor_margin_clicked(n, e.arg2);
            return 1;
        });
    }
    ui::register_handler("on_js_find_clicked", plain(on_js_find_clicked));
    ui::register_handler("on_js_format_clicked", plain(on_js_format_clicked));
    ui::register_handler("on_js_compress_clicked", plain(on_js_compress_clicked));
    ui::register_handler("on_js_eval_decode_clicked", plain(on_js_eval_decode_clicked));
    ui::register_handler("on_js_create_function_clicked", plain(on_js_create_function_clicked));
    ui::register_handler("on_js_clear_clicked", plain(on_js_clear_clicked));
    ui::register_handler("on_js_run_browser_clicked", plain(on_js_run_browser_clicked));
    ui::register_handler("on_js_import_file_clicked", plain(on_js_import_file_clicked));
    ui::register_handler("on_js_export_file_clicked", plain(on_js_export_file_clicked));
    ui::register_handler("on_js_read_url_clicked", plain(on_js_read_url_clicked));
    ui::register_handler("on_js_copy_clicked", plain(on_js_copy_clicked));
    ui::register_handler("on_js_generate_code_clicked", plain(on_js_generate_code_clicked));
    ui::register_handler("on_js_files_dropped", [](ui::Event& e) {
        for (const Text& path : e.files)
            on_js_files_dropped(path);
        return 1;
    });
}
