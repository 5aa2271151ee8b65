// The "Json调试" page: format, quick tree with access paths, value by path, access routine.
//
// Paths on this page (tree, path box, code preview, generated routine) count elements from 0,
// as the tree shows them ("list[0]"); JsonDocument counts from 1, so "取文本" adds 1 to every
// index of the path box before it asks the document.
#pragma once
#include "platform/text.h"
#include "regexjson/json_document.h"
#include "regexjson/json_parser.h"
#include "ui/runtime.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Registers the page's template fragment and handlers with the UI runtime.
void register_json_page();

// The page works on the shell's global parser, document and path array once they are handed
// over here; until then on objects of its own.
void json_page_use_globals(JsonParser* parser, JsonDocument* engine, std::vector<Text>* paths);
JsonParser& json_page_parser();
JsonDocument& json_page_engine();
std::vector<Text>& json_page_paths();

int on_json_format_clicked(ui::Event& e);
int on_json_quick_parse_clicked(ui::Event& e);
int on_json_clear_clicked(ui::Event& e);
int on_json_generate_code_clicked(ui::Event& e);
int on_json_tree_item_selected(ui::Event& e);
int on_json_get_text_clicked(ui::Event& e);

void json_build_quick_tree();
void json_collect_tree_records(ByteSet& records, int node, int depth, bool with_own_record, const Text& path);
Text json_node_value_text(std::string_view path, int start_node);
void json_append_tree_record(ByteSet& records, const Text& item_text, int node, int depth, const Text& path);

// The path of a member named `name` inside a container whose path is `container`.
Text json_member_path(const Text& container, std::string_view name);
// The document node of a page path (indexes from 0); 0 when it finds nothing.
int json_find_page_path(const JsonDocument& document, std::string_view path);
// The "Json_取文本" routine, reading `path` (the sample path when empty).
Text json_access_routine(const Text& path);
