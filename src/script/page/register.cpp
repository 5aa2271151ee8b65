#include "script/page/register.h"

#include "platform/embedded.h"
#include "script/page/js_load.h"
#include "ui/runtime.h"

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
    ui::register_fragment("main", TOOLBOX_EMBEDDED(script_page_json));
    ui::register_handler("on_js_load_clicked", plain(on_js_load_clicked));
    ui::register_handler("on_js_function_selected", plain(on_js_function_selected));
    ui::register_handler("on_js_run_system_clicked", plain(on_js_run_system_clicked));
}
