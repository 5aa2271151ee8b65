#include "apiassist/page/register.h"

#include "apiassist/page/api_page.h"
#include "platform/embedded.h"

void register_apiassist_page() {
    ui::register_fragment("main", TOOLBOX_EMBEDDED(apiassist_page_json));
    const struct {
        const char* name;
        ui::Handler h;
    } handlers[] = {
        {"on_api_tree_item_selected", on_api_tree_item_selected},
        {"on_api_tree_item_expanding", on_api_tree_item_expanding},
        {"on_api_tree_item_collapsing", on_api_tree_item_collapsing},
        {"on_api_tree_double_clicked", on_api_tree_double_clicked},
        {"on_api_tree_chinese_clicked", on_api_tree_chinese_clicked},
        {"on_api_tree_english_clicked", on_api_tree_english_clicked},
        {"on_api_index_selected", on_api_index_selected},
        {"on_api_index_filter_changed", on_api_index_filter_changed},
        {"on_api_index_key_down", on_api_index_key_down},
        {"on_api_index_double_clicked", on_api_index_double_clicked},
        {"on_api_index_chinese_clicked", on_api_index_chinese_clicked},
        {"on_api_index_english_clicked", on_api_index_english_clicked},
        {"on_api_search_clicked", on_api_search_clicked},
        {"on_api_search_key_down", on_api_search_key_down},
        {"on_api_search_type_changed", on_api_search_type_changed},
        {"on_api_search_display_changed", on_api_search_display_changed},
        {"on_api_search_result_selected", on_api_search_result_selected},
        {"on_api_search_result_double_clicked", on_api_search_result_double_clicked},
        {"on_api_code_form_clicked", on_api_code_form_clicked},
        {"on_api_text_form_clicked", on_api_text_form_clicked},
        {"on_api_decl_grid_cell_changed", on_api_decl_grid_cell_changed},
        {"on_routine_list_selected", on_routine_list_selected},
        {"on_routine_list_double_clicked", on_routine_list_double_clicked},
        {"on_chosen_routine_checked", on_chosen_routine_checked},
        {"on_api_chosen_selected", on_api_chosen_selected},
        {"on_api_chosen_tabs_page_changed", on_api_chosen_tabs_page_changed},
        {"on_api_remove_chosen_clicked", on_api_remove_chosen_clicked},
        {"on_api_clear_chosen_clicked", on_api_clear_chosen_clicked},
        {"on_api_check_all_clicked", on_api_check_all_clicked},
        {"on_api_uncheck_all_clicked", on_api_uncheck_all_clicked},
        {"on_chosen_routines_selected", on_chosen_routines_selected},
        {"on_api_import_clicked", on_api_import_clicked},
    };
    for (const auto& h : handlers)
        ui::register_handler(h.name, h.h);
}
