// The program's global variables, in declaration order (also the order free_globals releases
// them), and the routines that create and free them.
//
// A global that a subsystem defines is named here by a using-declaration, so shell::g_x and the
// subsystem's g_x are the same object; the shell defines the rest. Each keeps its place in the
// order of init_globals and free_globals.
#pragma once
#include "apiassist/api_data.h"
#include "apiassist/api_decl_formatter.h"
#include "apiassist/api_routines.h"
#include "apiassist/page/api_page.h"
#include "codec/page/cipher_page.h"
#include "platform/heap.h"
#include "platform/text.h"
#include "regexjson/json_document.h"
#include "regexjson/json_parser.h"
#include "regexjson/regex_tree.h"
#include "regexjson/page/json_page.h"
#include "regexjson/page/regex_codegen_page.h"
#include "regexjson/page/regex_page.h"
#include "script/js_globals.h"
#include "script/js_word_list.h"
#include "script/page/js_editor.h"
#include "script/script_engine.h"
#include "shell/memory_dll_loader.h"
#include "web/captcha_recognizer.h"
#include "winspy/page/spy_page.h"
#include "winspy/spy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// g_process_heap is read by the HTTP clients under its own name; it keeps its place in the order.
extern HANDLE g_process_heap; // 34

namespace shell {

using ::g_cipher_last_encrypt;                                  // 1
using ::g_cipher_script;                                        // 2
using ::g_js_word_list;                                         // 4
using ::g_regex_copy_text;                                      // 3
extern int g_hotkey_id;                                         // 5
using ::g_api_catalogue;                                        // 7
using ::g_api_decl_formatter;                                   // 6
inline auto& g_regex_source_fetched = ::g_source_from_url;      // 8
using ::g_regex_tree_node;                                      // 9
extern std::unique_ptr<JsonParser> g_json_parser;               // 10
inline auto& g_api_decl_lines = ::g_api_used_type_names;        // 11
inline auto& g_api_decl_names = ::g_api_used_type_texts;        // 12
inline auto& g_api_decl_records = ::g_api_used_type_decls;      // 13
inline auto& g_api_routine_db_result = ::g_api_routine_db_open; // 14
using ::g_spy_image_list;                                       // 15
inline auto& g_spy_walk_count = ::g_spy_item_counter;           // 16
extern int g_spy_walk_depth;                                    // 17
using ::g_api_search_mode;                                      // 19
using ::g_captcha_count;                                        // 22
using ::g_captcha_last_ms;                                      // 21
using ::g_captcha_successes;                                    // 23
using ::g_captcha_total_ms;                                     // 20
using ::g_js_function_name;                                     // 25
using ::g_regex_database;                                       // 18 (the page's database control)
using ::g_script_engine;                                        // 27
using ::g_spy_dragging;                                         // 26
using ::g_spy_window_list;                                      // 24
extern std::unique_ptr<JsonDocument> g_json_engine;             // 28
extern std::unique_ptr<std::vector<Text>> g_json_path;          // 29
extern Text g_regex_found_text;                                 // 30
extern int g_regex_found_position;                              // 31 (-1 none)
using ::g_captcha_library;                                      // 33
using ::g_captcha_recognizer;                                   // 32
using ::g_js_procedure_names;                                   // 35
extern Text g_js_load_text;                                     // 36
using ::g_js_procedure_arg_counts;                              // 37
extern Text g_js_load_text2;                                    // 38
extern Text g_js_load_text3;                                    // 39
using ::g_js_find_position;                                     // 40
extern Text g_current_version;                                  // 41
extern Text g_latest_version;                                   // 42
extern std::unique_ptr<MemoryDllLoader> g_memory_dll_loader;    // 43
extern std::uintptr_t g_skin_set_aero;                          // 44
extern int g_js_function_list_value;                            // 45
extern std::uintptr_t g_update_thread;                          // 46
extern int g_update_file;                                       // 47

// Creates the arrays and objects of the table in their order.
void init_globals();
// Releases every global that holds memory, in declaration order, each exactly once;
// g_memory_dll_loader last. A second call does nothing.
void free_globals();

// Tests watch creation and release: called with each global's name as it is made or freed.
void set_global_observers(std::function<void(const char*)> created,
                          std::function<void(const char*)> released);

} // namespace shell
