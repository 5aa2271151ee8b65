// Placeholders for operations other subsystems own; see external.h.
#include "shell/external.h"

#define TOOLBOX_PLACEHOLDER __attribute__((weak))

TOOLBOX_PLACEHOLDER void js_module_init() {}
TOOLBOX_PLACEHOLDER void apply_skin_by_index(int) {}
TOOLBOX_PLACEHOLDER ByteSet http_fetch_winhttp_com(const Text&) {
    return {};
}
TOOLBOX_PLACEHOLDER void js_setup_main_editor(const Text&) {}
TOOLBOX_PLACEHOLDER void shell_startup_thread() {}
TOOLBOX_PLACEHOLDER void api_init_catalogue() {}
TOOLBOX_PLACEHOLDER void spy_fill_window_tree() {}
TOOLBOX_PLACEHOLDER void regex_page_init_thread_entry() {}
