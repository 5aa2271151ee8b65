#include "winspy/page/register.h"

#include "platform/embedded.h"
#include "ui/runtime.h"
#include "winspy/page/spy_page.h"

void register_winspy_page() {
    ui::register_picture("spy_finder_cross", TOOLBOX_EMBEDDED(spy_finder_cur));
    ui::register_picture("spy_pointer", TOOLBOX_EMBEDDED(spy_pointer_cur));
    ui::register_fragment("main", TOOLBOX_EMBEDDED(winspy_page_json));
    ui::register_handler("on_spy_finder_mouse_down", on_spy_finder_mouse_down);
    ui::register_handler("on_spy_finder_mouse_move", on_spy_finder_mouse_move);
    ui::register_handler("on_spy_timer_tick", on_spy_timer_tick);
    ui::register_handler("on_spy_finder_mouse_up", on_spy_finder_mouse_up);
    ui::register_handler("on_spy_action_clicked", on_spy_action_clicked);
    ui::register_handler("on_spy_find_clicked", on_spy_find_clicked);
    ui::register_handler("on_spy_tree_right_down", on_spy_tree_right_down);
    ui::register_handler("on_spy_refresh_tree_menu", on_spy_refresh_tree_menu);
    ui::register_handler("on_spy_minimize_menu", on_spy_minimize_menu);
    ui::register_handler("on_spy_maximize_menu", on_spy_maximize_menu);
    ui::register_handler("on_spy_close_window_menu", on_spy_close_window_menu);
    ui::register_handler("on_spy_hide_window_menu", on_spy_hide_window_menu);
}
