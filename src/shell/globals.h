// The program's global variables, in declaration order (also the order free_globals releases
// them), and the routines that create and free them.
//
// Objects whose classes live in other subsystems are held through the stand-ins of
// shell/placeholders.h until those classes are wired in; each keeps its place in the order.
#pragma once
#include "platform/heap.h"
#include "platform/text.h"
#include "shell/placeholders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// g_process_heap is read by the HTTP clients under its own name; it keeps its place in the order.
extern HANDLE g_process_heap; // 34

// In namespace shell so that subsystems which still keep their own copy of a global link beside
// these until they are wired to them.
namespace shell {

struct RegexDatabaseRef {
    int window_id = 0;
    int control_id = 0;
};

extern int g_cipher_last_encrypt;                                                             // 1
extern Text g_cipher_script;                                                                  // 2
extern Text g_regex_copy_text;                                                                // 3
extern std::unique_ptr<std::vector<Text>> g_js_word_list;                                     // 4
extern int g_hotkey_id;                                                                       // 5
extern std::unique_ptr<shell_placeholder::ApiDeclFormatter> g_api_decl_formatter;             // 6
extern std::unique_ptr<std::vector<Text>> g_api_catalogue;                                    // 7
extern int g_regex_source_fetched;                                                            // 8
extern std::unique_ptr<shell_placeholder::TreeNode> g_regex_tree_node;                        // 9
extern std::unique_ptr<shell_placeholder::JsonParser> g_json_parser;                          // 10
extern std::unique_ptr<std::vector<Text>> g_api_decl_lines;                                   // 11
extern std::unique_ptr<std::vector<Text>> g_api_decl_names;                                   // 12
extern std::unique_ptr<std::vector<shell_placeholder::DeclBuilderRecord>> g_api_decl_records; // 13
extern int g_api_routine_db_result;                                                           // 14
extern ByteSet g_spy_image_list;                                                              // 15
extern int g_spy_walk_count;                                                                  // 16
extern int g_spy_walk_depth;                                                                  // 17
extern RegexDatabaseRef g_regex_database;                                                  // 18 (two words)
extern int g_api_search_mode;                                                              // 19
extern int g_captcha_total_ms;                                                             // 20
extern int g_captcha_last_ms;                                                              // 21
extern int g_captcha_count;                                                                // 22
extern int g_captcha_successes;                                                            // 23
extern std::unique_ptr<std::vector<shell_placeholder::SpyWindowRecord>> g_spy_window_list; // 24
extern Text g_js_function_name;                                                            // 25
extern int g_spy_dragging;                                                                 // 26
extern std::unique_ptr<shell_placeholder::ScriptEngine> g_script_engine;                   // 27
extern std::unique_ptr<shell_placeholder::JsonDocument> g_json_engine;                     // 28
extern std::unique_ptr<std::vector<Text>> g_json_path;                                     // 29
extern Text g_regex_found_text;                                                            // 30
extern int g_regex_found_position;                                                         // 31 (-1 none)
extern std::unique_ptr<shell_placeholder::CaptchaRecognizer> g_captcha_recognizer;         // 32
extern int g_captcha_library;                                                              // 33
extern std::unique_ptr<std::vector<Text>> g_js_procedure_names;                            // 35
extern Text g_js_load_text;                                                                // 36
extern std::unique_ptr<std::vector<int>> g_js_procedure_arg_counts;                        // 37
extern Text g_js_load_text2;                                                               // 38
extern Text g_js_load_text3;                                                               // 39
extern int g_js_find_position;                                                             // 40
extern Text g_current_version;                                                             // 41
extern Text g_latest_version;                                                              // 42
extern std::unique_ptr<shell_placeholder::MemoryDllLoader> g_memory_dll_loader;            // 43
extern std::uintptr_t g_skin_set_aero;                                                     // 44
extern int g_js_function_list_value;                                                       // 45
extern std::uintptr_t g_update_thread;                                                     // 46
extern int g_update_file;                                                                  // 47

// Creates the arrays and objects of the table in their order.
void init_globals();
// Releases every global that holds memory, in declaration order, each exactly once;
// g_memory_dll_loader last. A second call does nothing.
void free_globals();

// Tests watch creation and release: called with each global's name as it is made or freed.
void set_global_observers(std::function<void(const char*)> created,
                          std::function<void(const char*)> released);

} // namespace shell
