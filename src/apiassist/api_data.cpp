/*
 * Cuts one declaration out of a marker-based text source and turns it into a record plus the text
 * to show for it. The block is found by marker and name and split at CR LF; its first line gives
 * the header fields, and each later line that begins with the parameter or member marker gives one
 * entry. Building a DLL command also builds the structure types its parameters name, and keeps
 * them in three shared lists that the next DLL build clears. The _in functions take their sources
 * as arguments, while the plain ones pass them the embedded items.
 */
#include "apiassist/api_data.h"

#include "platform/codepage.h"
#include "platform/embedded.h"

#include <array>

std::vector<Text> g_api_catalogue;
std::vector<Text> g_api_used_type_names;
std::vector<Text> g_api_used_type_texts;
std::vector<DataTypeDecl> g_api_used_type_decls;

std::string_view api_catalogue_item() {
    return TOOLBOX_EMBEDDED(api_catalogue);
}
std::string_view api_dll_source() {
    return TOOLBOX_EMBEDDED(api_dll_commands);
}
std::string_view api_type_source() {
    return TOOLBOX_EMBEDDED(api_data_types);
}
std::string_view api_project_image() {
    return TOOLBOX_EMBEDDED(api_project_image);
}

namespace {

// Every search below looks for a marker that begins with '.', which is never a GBK trail byte,
// and splits at ',' and CR LF, which are not either: plain byte searches are safe here.
const Text& version_head() {
    // Each text built below starts with this head, so a command's text and the type texts shown
    // after it each carry their own.
    static const Text head = ".版本2\r\n\r\n"_gbk;
    return head;
}

// The text from ".<marker>name" up to the next marker (or the end of the source).
bool find_block(std::string_view source, const Text& marker, const Text& name, std::string_view& block) {
    if (name.empty()) return false; // would otherwise find the first declaration of all
    const Text key = marker + name;
    const auto at = source.find(key);
    if (at == std::string_view::npos) return false;
    // Starting at `at + 1` keeps the search from finding this block's own marker again. The last
    // declaration has no marker after it and runs to the end of the source.
    auto next = source.find(marker, at + 1);
    if (next == std::string_view::npos) next = source.size();
    block = source.substr(at, next - at);
    return true;
}

// Field `i` (0-based) of `f`, trimmed; empty when missing.
Text field(const std::vector<Text>& f, size_t i) {
    return i < f.size() ? api_trim(f[i]) : Text();
}

// Field `i` with every later field appended, each after a ",".
Text field_and_rest(const std::vector<Text>& f, size_t i) {
    // For trailing comments, which may hold commas themselves: the plain split cuts "a, b" in two
    // and this joins it again as "a,b". Blanks around the commas are lost.
    Text out = field(f, i);
    for (size_t k = i + 1; k < f.size(); ++k)
        out += "," + api_trim(f[k]);
    return out;
}

// Drops the first and last byte without checking that they are quotes, so "32" in quotes becomes
// 32. A single byte gives an empty text.
Text unquote(const Text& s) {
    return s.empty() ? s : (s.size() >= 2 ? s.substr(1, s.size() - 2) : Text());
}

bool starts_with(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

} // namespace

// `sep` must not be empty: it would be found at `start` every time and the loop would never end.
// The result has at least one element, which is why callers may read element 0 unchecked. "a,,b"
// gives "a", "" and "b".
std::vector<Text> api_split(std::string_view text, std::string_view sep) {
    std::vector<Text> out;
    size_t start = 0;
    for (;;) {
        const auto at = text.find(sep, start);
        if (at == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + sep.size();
    }
}

// Strips blanks and tabs only, so CR and LF stay. Neither byte can be a GBK trail byte, so cutting
// from the end never splits a two-byte character.
Text api_trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return Text(s.substr(b, e - b));
}

bool api_is_basic_type(const Text& type) {
    static const std::array<Text, 12> basic = {
        "逻辑型"_gbk, "字节型"_gbk, "短整数型"_gbk, "整数型"_gbk,     "长整数型"_gbk,   "双精度小数"_gbk,
        "小数型"_gbk, "文本型"_gbk, "字节集"_gbk,   "日期时间型"_gbk, "子程序指针"_gbk, "备注型"_gbk};
    // An empty type counts as basic, so a parameter without a type starts no structure lookup.
    if (type.empty()) return true;
    for (const auto& b : basic)
        if (b == type) return true;
    return false;
}

void api_load_catalogue() {
    auto lines = api_split(api_catalogue_item(), "\r\n");
    // The item ends with CR LF: the split leaves one empty element after it.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    g_api_catalogue = std::move(lines);
}

// `decl` and `text` are emptied before `name` is read, so `name` must not refer to a field of
// `decl` or to `text`. When the lookup fails both simply stay empty. The type lists of the last
// DLL build are not touched, so a structure can be shown without disturbing them.
void api_build_struct_decl_in(std::string_view type_source, const Text& name, DataTypeDecl& decl,
                              Text& text) {
    decl = DataTypeDecl{};
    text.clear();
    static const Text marker = ".数据类型 "_gbk;
    static const Text member = ".成员 "_gbk;
    std::string_view block;
    if (!find_block(type_source, marker, name, block)) return;
    text = version_head() + Text(block);
    decl.name = name;
    const auto lines = api_split(block, "\r\n");
    // Field 0 still holds the marker and the name, so the data of the header line starts at field
    // 1.
    const auto head = api_split(lines[0], ",");
    decl.public_flag = field(head, 1);
    decl.comment = field_and_rest(head, 2);
    for (size_t i = 1; i < lines.size(); ++i) {
        const Text l = api_trim(lines[i]);
        // Blank lines and lines of other kinds inside the block are passed over; they remain in
        // `text` but add no entry.
        if (!starts_with(l, member)) continue;
        const auto f = api_split(std::string_view(l).substr(member.size()), ",");
        // Each member line pushes once onto all five arrays, with missing fields as empty values,
        // which keeps the arrays the same length.
        decl.member_names.push_back(field(f, 0));
        decl.member_types.push_back(field(f, 1));
        decl.member_by_ref.push_back(field(f, 2).find("传址"_gbk) != Text::npos);
        decl.member_dims.push_back(unquote(field(f, 3)));
        decl.member_comments.push_back(field_and_rest(f, 4));
    }
}

// The shared type lists are cleared even when the command is then not found, so they never
// describe an earlier command. `name` must not refer to `decl`, `text` or an element of those
// lists, as all are emptied before it is used.
void api_build_dll_decl_in(std::string_view dll_source, std::string_view type_source, const Text& name,
                           DllCommandDecl& decl, Text& text) {
    g_api_used_type_names.clear();
    g_api_used_type_texts.clear();
    g_api_used_type_decls.clear();
    decl = DllCommandDecl{};
    text.clear();
    static const Text marker = ".DLL命令 "_gbk;
    static const Text param = ".参数 "_gbk;
    static const Text by_ref = "传址"_gbk;
    static const Text array = "数组"_gbk;
    std::string_view block;
    if (!find_block(dll_source, marker, name, block)) return;
    text = version_head() + Text(block);
    decl.name = name;
    const auto lines = api_split(block, "\r\n");
    const auto head = api_split(lines[0], ",");
    decl.return_type = field(head, 1);
    decl.dll_file = unquote(field(head, 2));
    decl.exported_name = unquote(field(head, 3));
    // The comment begins at field 5; field 4 is not read into the record.
    decl.comment = field_and_rest(head, 5);
    for (size_t i = 1; i < lines.size(); ++i) {
        const Text l = api_trim(lines[i]);
        if (!starts_with(l, param)) continue;
        const auto f = api_split(std::string_view(l).substr(param.size()), ",");
        const Text type = field(f, 1);
        const Text attrs = field(f, 2);
        decl.param_names.push_back(field(f, 0));
        decl.param_types.push_back(type);
        decl.param_by_ref.push_back(attrs.find(by_ref) != Text::npos);
        decl.param_array.push_back(attrs.find(array) != Text::npos);
        decl.param_comments.push_back(field_and_rest(f, 3));
        // Only parameter types are followed: neither the return type nor the member types of a
        // structure found here lead to further lookups.
        if (api_is_basic_type(type)) continue;
        bool seen = false;
        for (const auto& n : g_api_used_type_names)
            seen = seen || n == type;
        if (seen) continue;
        DataTypeDecl sd;
        Text st;
        api_build_struct_decl_in(type_source, type, sd, st);
        // A type missing from the source is listed too, with an empty text and record, so one
        // index fits all three lists and a repeat of the type is not looked up again.
        g_api_used_type_names.push_back(type);
        g_api_used_type_texts.push_back(std::move(st));
        g_api_used_type_decls.push_back(std::move(sd));
    }
}

void api_build_dll_decl(const Text& line, bool take_name_from_line, const Text& name, DllCommandDecl& decl,
                        Text& text) {
    Text n = name;
    if (take_name_from_line) {
        const auto f = api_split(line, ",");
        // The line "A,B,C" looks up C. With fewer than three fields the name is empty, which
        // matches nothing and gives an empty declaration.
        n = f.size() >= 3 ? f[2] : Text();
    }
    api_build_dll_decl_in(api_dll_source(), api_type_source(), n, decl, text);
}

void api_build_struct_decl(const Text& name, DataTypeDecl& decl, bool name_given, Text& text) {
    api_build_struct_decl_in(api_type_source(), name, decl, text);
}
