#include "shell/globals.h"

using namespace shell_placeholder;

HANDLE g_process_heap = 0;

namespace shell {

int g_cipher_last_encrypt = 0;
Text g_cipher_script;
Text g_regex_copy_text;
std::unique_ptr<std::vector<Text>> g_js_word_list;
int g_hotkey_id = 0;
std::unique_ptr<ApiDeclFormatter> g_api_decl_formatter;
std::unique_ptr<std::vector<Text>> g_api_catalogue;
int g_regex_source_fetched = 0;
std::unique_ptr<TreeNode> g_regex_tree_node;
std::unique_ptr<JsonParser> g_json_parser;
std::unique_ptr<std::vector<Text>> g_api_decl_lines;
std::unique_ptr<std::vector<Text>> g_api_decl_names;
std::unique_ptr<std::vector<DeclBuilderRecord>> g_api_decl_records;
int g_api_routine_db_result = 0;
ByteSet g_spy_image_list;
int g_spy_walk_count = 0;
int g_spy_walk_depth = 0;
RegexDatabaseRef g_regex_database;
int g_api_search_mode = 0;
int g_captcha_total_ms = 0;
int g_captcha_last_ms = 0;
int g_captcha_count = 0;
int g_captcha_successes = 0;
std::unique_ptr<std::vector<SpyWindowRecord>> g_spy_window_list;
Text g_js_function_name;
int g_spy_dragging = 0;
std::unique_ptr<ScriptEngine> g_script_engine;
std::unique_ptr<JsonDocument> g_json_engine;
std::unique_ptr<std::vector<Text>> g_json_path;
Text g_regex_found_text;
int g_regex_found_position = -1;
std::unique_ptr<CaptchaRecognizer> g_captcha_recognizer;
int g_captcha_library = 0;
std::unique_ptr<std::vector<Text>> g_js_procedure_names;
Text g_js_load_text;
std::unique_ptr<std::vector<int>> g_js_procedure_arg_counts;
Text g_js_load_text2;
Text g_js_load_text3;
int g_js_find_position = 0;
Text g_current_version;
Text g_latest_version;
std::unique_ptr<MemoryDllLoader> g_memory_dll_loader;
std::uintptr_t g_skin_set_aero = 0;
int g_js_function_list_value = 0;
std::uintptr_t g_update_thread = 0;
int g_update_file = 0;

namespace {

std::function<void(const char*)> g_on_created, g_on_released;
bool g_freed = true; // nothing to free before init_globals

template <class T> void make(std::unique_ptr<T>& p, const char* name) {
    p = std::make_unique<T>();
    if (g_on_created) g_on_created(name);
}

template <class T> void make_constructed(std::unique_ptr<T>& p, const char* name) {
    make(p, name);
    p->construct();
}

// An object or array: destroyed (an array frees its elements first) and freed.
template <class T> void release(std::unique_ptr<T>& p, const char* name) {
    if (!p) return;
    p.reset();
    if (g_on_released) g_on_released(name);
}

// A text or byte set: its memory goes back.
template <class S> void release_text(S& s, const char* name) {
    S().swap(s);
    if (g_on_released) g_on_released(name);
}

} // namespace

void set_global_observers(std::function<void(const char*)> created,
                          std::function<void(const char*)> released) {
    g_on_created = std::move(created);
    g_on_released = std::move(released);
}

void init_globals() {
    make(g_js_word_list, "g_js_word_list");
    make(g_api_decl_formatter, "g_api_decl_formatter");
    make(g_api_catalogue, "g_api_catalogue");
    make(g_regex_tree_node, "g_regex_tree_node");
    make_constructed(g_json_parser, "g_json_parser");
    make(g_api_decl_lines, "g_api_decl_lines");
    make(g_api_decl_names, "g_api_decl_names");
    make(g_api_decl_records, "g_api_decl_records");
    make(g_spy_window_list, "g_spy_window_list");
    make_constructed(g_script_engine, "g_script_engine");
    make_constructed(g_json_engine, "g_json_engine");
    make(g_json_path, "g_json_path");
    make(g_captcha_recognizer, "g_captcha_recognizer");
    make(g_js_procedure_names, "g_js_procedure_names");
    make(g_js_procedure_arg_counts, "g_js_procedure_arg_counts");
    make(g_memory_dll_loader, "g_memory_dll_loader");
    g_freed = false;
}

void free_globals() {
    if (g_freed) return;
    g_freed = true;
    release_text(g_cipher_script, "g_cipher_script");
    release_text(g_regex_copy_text, "g_regex_copy_text");
    release(g_js_word_list, "g_js_word_list");
    release(g_api_decl_formatter, "g_api_decl_formatter");
    release(g_api_catalogue, "g_api_catalogue");
    release(g_regex_tree_node, "g_regex_tree_node"); // the library's node-release first
    release(g_json_parser, "g_json_parser");
    release(g_api_decl_lines, "g_api_decl_lines");
    release(g_api_decl_names, "g_api_decl_names");
    release(g_api_decl_records, "g_api_decl_records"); // each record's texts and nested arrays
    release_text(g_spy_image_list, "g_spy_image_list");
    release(g_spy_window_list, "g_spy_window_list");
    release_text(g_js_function_name, "g_js_function_name");
    release(g_script_engine, "g_script_engine");
    release(g_json_engine, "g_json_engine");
    release(g_json_path, "g_json_path");
    release_text(g_regex_found_text, "g_regex_found_text");
    release(g_captcha_recognizer, "g_captcha_recognizer");
    release(g_js_procedure_names, "g_js_procedure_names");
    release_text(g_js_load_text, "g_js_load_text");
    release(g_js_procedure_arg_counts, "g_js_procedure_arg_counts");
    release_text(g_js_load_text2, "g_js_load_text2");
    release_text(g_js_load_text3, "g_js_load_text3");
    release_text(g_current_version, "g_current_version");
    release_text(g_latest_version, "g_latest_version");
    release(g_memory_dll_loader, "g_memory_dll_loader"); // unloads the skin engine image
}

} // namespace shell
