// The "API助手" page: handlers and the routines its parts share.
#pragma once
#include "apiassist/api_data.h"
#include "ui/runtime.h"

#include <functional>

// 1 after an API search, 0 after a routine search.
extern int g_api_search_mode;

void api_build_tree();
void api_fill_index_list();
void api_search_catalogue();
void api_fill_routine_list(ui::Unit list);
// Shows catalogue line `line_no` (1-based) in the grid and the text form.
void api_show_catalogue_line(std::int64_t line_no);
void api_show_dll_decl(const DllCommandDecl& d, const Text& text);
void api_show_struct(const Text& name);
void api_clear_decl_view();
// Opens routine `record` as a ".e" file after the save dialog; `ask` first asks whether to.
void api_open_routine(int record, const Text& item_text, bool ask);
void api_save_chosen_routines();
void send_project_to_ide();
// How the page ends the program after the transfer (tests keep the window).
void api_set_window_closer(std::function<void()> closer);
// The documents folder (CSIDL_PERSONAL): XDG_DOCUMENTS_DIR, else ~/Documents, else ~.
Text api_documents_folder();

// Tree.
int on_api_tree_item_selected(ui::Event& e);
int on_api_tree_item_expanding(ui::Event& e);
int on_api_tree_item_collapsing(ui::Event& e);
int on_api_tree_double_clicked(ui::Event& e);
int on_api_tree_chinese_clicked(ui::Event& e);
int on_api_tree_english_clicked(ui::Event& e);
// Index.
int on_api_index_selected(ui::Event& e);
int on_api_index_filter_changed(ui::Event& e);
int on_api_index_key_down(ui::Event& e);
int on_api_index_double_clicked(ui::Event& e);
int on_api_index_chinese_clicked(ui::Event& e);
int on_api_index_english_clicked(ui::Event& e);
// Search.
int on_api_search_clicked(ui::Event& e);
int on_api_search_key_down(ui::Event& e);
int on_api_search_type_changed(ui::Event& e);
int on_api_search_display_changed(ui::Event& e);
int on_api_search_result_selected(ui::Event& e);
int on_api_search_result_double_clicked(ui::Event& e);
// Declaration view.
int on_api_code_form_clicked(ui::Event& e);
int on_api_text_form_clicked(ui::Event& e);
int on_api_decl_grid_cell_changed(ui::Event& e);
// Routines.
int on_routine_list_selected(ui::Event& e);
int on_routine_list_double_clicked(ui::Event& e);
int on_chosen_routine_checked(ui::Event& e);
// Chosen lists.
int on_api_chosen_selected(ui::Event& e);
int on_api_chosen_tabs_page_changed(ui::Event& e);
int on_api_remove_chosen_clicked(ui::Event& e);
int on_api_clear_chosen_clicked(ui::Event& e);
int on_api_check_all_clicked(ui::Event& e);
int on_api_uncheck_all_clicked(ui::Event& e);
int on_chosen_routines_selected(ui::Event& e);
int on_api_import_clicked(ui::Event& e);
