// The API page's reference data: the catalogue, the DLL-command and data-type declaration
// sources and the project image, compiled in; and the declaration records built from them.
#pragma once
#include "platform/text.h"

#include <string_view>
#include <vector>

// One ".DLL命令" declaration; the parameter arrays run in parallel.
struct DllCommandDecl {
    Text name; // the Chinese alias
    Text return_type;
    Text comment;
    Text dll_file;      // without its quotes
    Text exported_name; // without its quotes
    std::vector<Text> param_names;
    std::vector<Text> param_types;
    std::vector<bool> param_by_ref;
    std::vector<bool> param_array;
    std::vector<Text> param_comments;
};

// One ".数据类型" declaration; the member arrays run in parallel.
struct DataTypeDecl {
    Text name;
    Text public_flag;
    Text comment;
    std::vector<Text> member_names;
    std::vector<Text> member_types;
    std::vector<bool> member_by_ref;
    std::vector<Text> member_dims; // without quotes, e.g. "32"
    std::vector<Text> member_comments;
};

// The embedded items.
std::string_view api_catalogue_item();
std::string_view api_dll_source();
std::string_view api_type_source();
std::string_view api_project_image();

// The catalogue, one line per element; list item data is the 1-based index into it.
extern std::vector<Text> g_api_catalogue;

// The structure types that the last api_build_dll_decl used, in order of first use, with their
// declaration texts and records.
extern std::vector<Text> g_api_used_type_names;
extern std::vector<Text> g_api_used_type_texts;
extern std::vector<DataTypeDecl> g_api_used_type_decls;

// Start-up of the API page, run once by the shell's start-up timer: loads the catalogue, fills
// the tree, the routine list and the index. Defined with the page (it fills controls).
void api_init_catalogue();

// Splits the catalogue item at CR LF into g_api_catalogue (the data part of api_init_catalogue).
void api_load_catalogue();

// Builds the declaration of the DLL command named by field 3 of `line` (take_name_from_line) or
// by `name`. An undeclared name leaves `decl` and `text` empty.
void api_build_dll_decl(const Text& line, bool take_name_from_line, const Text& name, DllCommandDecl& decl,
                        Text& text);
void api_build_struct_decl(const Text& name, DataTypeDecl& decl, bool name_given, Text& text);
// True for the empty name and the twelve basic type names.
bool api_is_basic_type(const Text& type);

// The same over other sources (the tests' own).
void api_build_dll_decl_in(std::string_view dll_source, std::string_view type_source, const Text& name,
                           DllCommandDecl& decl, Text& text);
void api_build_struct_decl_in(std::string_view type_source, const Text& name, DataTypeDecl& decl, Text& text);

// Splits at every occurrence of `sep` (no quoting); an empty text gives one empty field.
std::vector<Text> api_split(std::string_view text, std::string_view sep);
Text api_trim(std::string_view s);
