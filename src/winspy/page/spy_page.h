// The "窗口探测" page: the finder drag, the information boxes, the window tree and its menu.
#pragma once
#include "ui/runtime.h"
#include "winspy/spy.h"

#include <functional>

extern int g_spy_dragging;
// Where the timer looks for the window under the pointer (tests put their own source here).
extern std::function<HWND()> g_spy_window_under_pointer;

int on_spy_finder_mouse_down(ui::Event& e);
int on_spy_finder_mouse_move(ui::Event& e);
int on_spy_timer_tick(ui::Event& e);
int on_spy_finder_mouse_up(ui::Event& e);
int on_spy_action_clicked(ui::Event& e);
// Fills the sixteen boxes for a window, each from the text of an earlier box.
void spy_show_window_info(HWND window);

int on_spy_find_clicked(ui::Event& e);
int on_spy_tree_right_down(ui::Event& e);
int on_spy_refresh_tree_menu(ui::Event& e);
int on_spy_minimize_menu(ui::Event& e);
int on_spy_maximize_menu(ui::Event& e);
int on_spy_close_window_menu(ui::Event& e);
int on_spy_hide_window_menu(ui::Event& e);

// The handle part of a tree item text ("handle|class|title").
HWND spy_item_handle(const Text& item_text);
