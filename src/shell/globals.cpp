#include "shell/globals.h"

HANDLE g_process_heap = 0;

namespace shell {

int g_hotkey_id = 0;
std::unique_ptr<JsonParser> g_json_parser;
int g_spy_walk_depth = 0;
std::unique_ptr<JsonDocument> g_json_engine;
std::unique_ptr<std::vector<Text>> g_json_path;
Text g_regex_found_text;
int g_regex_found_position = -1;
Text g_js_load_text;
Text g_js_load_text2;
Text g_js_load_text3;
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

void created(const char* name) {
    if (g_on_created) g_on_created(name);
}
void released(const char* name) {
    if (g_on_released) g_on_released(name);
}

// An object the shell holds: made with its construct routine (the class's constructor).
template <class T> void make(std::unique_ptr<T>& p, const char* name) {
    p = std::make_unique<T>();
    created(name);
}

// An array or object that its subsystem defines: starts empty.
template <class T> void make_empty(T& v, const char* name) {
    v = T();
    created(name);
}

// An object or array: destroyed (an array frees its elements first) and freed.
template <class T> void release(std::unique_ptr<T>& p, const char* name) {
    if (!p) return;
    p.reset();
    released(name);
}

// A text, byte set or array defined in place: its memory goes back.
template <class S> void release_value(S& s, const char* name) {
    S().swap(s);
    released(name);
}

} // namespace

void set_global_observers(std::function<void(const char*)> created,
                          std::function<void(const char*)> released) {
    g_on_created = std::move(created);
    g_on_released = std::move(released);
}

void init_globals() {
    g_js_word_list.clear();
    created("g_js_word_list");
    make_empty(g_api_decl_formatter, "g_api_decl_formatter");
    make_empty(g_api_catalogue, "g_api_catalogue");
    make(g_regex_tree_node, "g_regex_tree_node");
    make(g_json_parser, "g_json_parser");
    make_empty(g_api_used_type_names, "g_api_decl_lines");
    make_empty(g_api_used_type_texts, "g_api_decl_names");
    make_empty(g_api_used_type_decls, "g_api_decl_records");
    make_empty(g_spy_window_list, "g_spy_window_list");
    g_script_engine = new ScriptEngine; // enters the apartment and creates the script control
    created("g_script_engine");
    make(g_json_engine, "g_json_engine");
    make(g_json_path, "g_json_path");
    g_captcha_recognizer = std::make_unique<CaptchaRecognizer>();
    created("g_captcha_recognizer");
    make_empty(g_js_procedure_names, "g_js_procedure_names");
    make_empty(g_js_procedure_arg_counts, "g_js_procedure_arg_counts");
    make(g_memory_dll_loader, "g_memory_dll_loader");
    g_freed = false;
}

void free_globals() {
    if (g_freed) return;
    g_freed = true;
    // The JSON page goes back to objects of its own before the shell's are freed.
    json_page_use_globals(nullptr, nullptr, nullptr);
    release_value(g_cipher_script, "g_cipher_script");
    release_value(g_regex_copy_text, "g_regex_copy_text");
    g_js_word_list.clear();
    released("g_js_word_list");
    g_api_decl_formatter = ApiDeclFormatter();
    released("g_api_decl_formatter");
    release_value(g_api_catalogue, "g_api_catalogue");
    release(g_regex_tree_node, "g_regex_tree_node"); // the library's node-release first
    release(g_json_parser, "g_json_parser");
    release_value(g_api_used_type_names, "g_api_decl_lines");
    release_value(g_api_used_type_texts, "g_api_decl_names");
    release_value(g_api_used_type_decls, "g_api_decl_records"); // each record's texts and arrays
    release_value(g_spy_image_list, "g_spy_image_list");
    release_value(g_spy_window_list, "g_spy_window_list");
    release_value(g_js_function_name, "g_js_function_name");
    if (g_script_engine) {
        delete g_script_engine;
        g_script_engine = nullptr;
        released("g_script_engine");
    }
    release(g_json_engine, "g_json_engine");
    release(g_json_path, "g_json_path");
    release_value(g_regex_found_text, "g_regex_found_text");
    release(g_captcha_recognizer, "g_captcha_recognizer");
    release_value(g_js_procedure_names, "g_js_procedure_names");
    release_value(g_js_load_text, "g_js_load_text");
    release_value(g_js_procedure_arg_counts, "g_js_procedure_arg_counts");
    release_value(g_js_load_text2, "g_js_load_text2");
    release_value(g_js_load_text3, "g_js_load_text3");
    release_value(g_current_version, "g_current_version");
    release_value(g_latest_version, "g_latest_version");
    release(g_memory_dll_loader, "g_memory_dll_loader"); // unloads the skin engine image
}

} // namespace shell
