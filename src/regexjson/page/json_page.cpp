/*
 * Formats JSON text through the parser, and turns a parsed document into a flat block of tree
 * records with a parallel list of access paths. A quick parse fills the document, then
 * json_build_quick_tree walks it from node 1 and hands the block to the tree control. Record n and
 * path n are appended together, so the index of a selected tree item also finds its path. The
 * parser, document and path list are reached through three pointers that the handlers share.
 */
#include "regexjson/page/json_page.h"

#include "platform/codepage.h"
#include "platform/embedded.h"

#include <cstring>
#include <string>

namespace {

JsonParser g_own_parser;
JsonDocument g_own_engine;
std::vector<Text> g_own_paths;

// These are never null: json_page_use_globals puts the page's own object back for a null argument,
// so the accessors dereference without a test.
JsonParser* g_parser = &g_own_parser;
JsonDocument* g_engine = &g_own_engine;
std::vector<Text>* g_paths = &g_own_paths;

// Must stay identical to the path in the template of json_access_routine, which searches for this
// text to replace it.
const char* const kSamplePath = "payInfo[2].payInfoMain.transBankName";

// Accepts only ASCII letters, digits and "_", so a Chinese name or one with a dot, space or
// bracket takes the quoted form. A leading digit is allowed.
bool is_word_name(std::string_view name) {
    if (name.empty()) return false; // "a." would not read back; the empty name takes the quoted form
    for (unsigned char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'))
            return false;
    return true;
}

} // namespace

// Only the pointers are kept, so the objects handed over must outlive the page's use of them. Each
// argument is handled by itself, and nothing is carried over from the objects used before.
void json_page_use_globals(JsonParser* parser, JsonDocument* engine, std::vector<Text>* paths) {
    g_parser = parser ? parser : &g_own_parser;
    g_engine = engine ? engine : &g_own_engine;
    g_paths = paths ? paths : &g_own_paths;
}
JsonParser& json_page_parser() {
    return *g_parser;
}
JsonDocument& json_page_engine() {
    return *g_engine;
}
std::vector<Text>& json_page_paths() {
    return *g_paths;
}

// Inside "list[0]" the name "a" gives "list[0].a" and "a b" gives "list[0]['a b']". At the root a
// word name stands without a dot, so the path starts with "a" and not ".a".
Text json_member_path(const Text& container, std::string_view name) {
    if (is_word_name(name)) return container.empty() ? Text(name) : container + "." + Text(name);
    // A name holding a single quote is quoted with double quotes, so that the path reads back.
    char q =
        name.find('\'') != std::string_view::npos && name.find('"') == std::string_view::npos ? '"' : '\'';
    return container + "[" + q + Text(name) + q + "]";
}

int json_find_page_path(const JsonDocument& document, std::string_view path) {
    if (path.empty()) return document.find_node("");
    std::vector<JsonPathPart> parts;
    // The shift from 0 to 1 is made on the split parts and not on the text, so digits inside a
    // quoted name stay as they are. "list[0].a" is walked from the root, node 1, as list, element
    // 1, a.
    if (!JsonDocument::split_path(path, parts)) return 0;
    for (auto& p : parts)
        if (p.is_index) ++p.index; // the page counts from 0, the document from 1
    return document.walk_parts(1, parts);
}

namespace {
// The display value of node n: "[Array]", "[Object]", the literal, or the string in curly quotes.
void append_value_text(Text& out, const JsonDocument& d, int n) {
    // Converted once and kept, because this runs for every node of the tree.
    static const Text open = "“"_gbk, close = "”"_gbk;
    switch (d.node(n).type) {
    case JsonDocument::kArray:
        out += "[Array]";
        break;
    case JsonDocument::kObject:
        out += "[Object]";
        break;
    case JsonDocument::kString:
        out += open;
        out += d.node_bytes(n);
        out += close;
        break;
    default:
        out += d.node_bytes(n);
    }
}
} // namespace

// An empty path stands for start_node itself, which is how json_collect_tree_records asks for its
// own record. A path that finds nothing gives empty text.
Text json_node_value_text(std::string_view path, int start_node) {
    int n = g_engine->find_node(path, start_node);
    Text out;
    if (n != 0) append_value_text(out, *g_engine, n);
    return out;
}

// One record is the text, a zero byte and five 4-byte integers: "ab" takes 2 + 1 + 20 = 23 bytes.
// The node number is the third integer and the depth the fifth.
void json_append_tree_record(ByteSet& records, const Text& item_text, int node, int depth, const Text& path) {
    // A record's text ends at its first zero byte (a decoded "\u0000" would end the record early).
    std::size_t n = item_text.find('\0');
    if (n == Text::npos) n = item_text.size();
    const std::int32_t ints[5] = {0, 0, node, 0, depth};
    std::size_t at = records.size();
    // Resizing may move the buffer, so the write positions are taken from data() only afterwards.
    records.resize(at + n + 1 + 20);
    std::memcpy(records.data() + at, item_text.data(), n);
    records[at + n] = 0;
    std::uint8_t* p = records.data() + at + n + 1;
    for (std::int32_t v : ints)
        for (int b = 0; b < 4; ++b)
            *p++ = std::uint8_t(std::uint32_t(v) >> (8 * b)); // little-endian
    // Exactly one path for each record, or on_json_tree_item_selected would show the path of
    // another item.
    g_paths->push_back(path);
}

// Walks depth first, a parent before its children. {"a":[5]} gives "[Object]", "a: [Array]" and
// "[0] 5" at depths 0, 1 and 2, with the paths "", "a" and "a[0]".
void json_collect_tree_records(ByteSet& records, int node, int depth, bool with_own_record,
                               const Text& path) {
    const JsonDocument& d = *g_engine;
    if (node < 1 || node > d.node_count()) return;
    const JsonNode& nd = d.node(node);
    if (with_own_record) json_append_tree_record(records, json_node_value_text("", node), node, depth, path);
    // child_path goes into the recursion by reference. That works because each call has its own
    // pair of buffers, and this one is not refilled until the call below it has returned.
    Text item, child_path; // reused for every child
    // Expects item to hold the label already and child_path to be set; the value text is appended
    // to the label. The recursion passes false for with_own_record, since the child's record has
    // just been written.
    auto child = [&](int n) {
        append_value_text(item, d, n);
        json_append_tree_record(records, item, n, depth + 1, child_path);
        int t = d.node(n).type;
        if (t == JsonDocument::kArray || t == JsonDocument::kObject)
            json_collect_tree_records(records, n, depth + 1, false, child_path);
    };
    if (nd.type == JsonDocument::kArray) {
        int count = d.array_length("", node);
        for (int i = 1; i <= count; ++i) {
            int n = d.element_node("", i, node);
            // The same text is the label and the path suffix: element 1 of the document under
            // "list" is shown as "[0]" and reached by "list[0]".
            std::string index = "[" + std::to_string(i - 1) + "]";
            child_path.assign(path).append(index);
            item.assign(index).append(" ");
            child(n);
        }
    } else if (nd.type == JsonDocument::kObject) {
        // Names in bucket order, each read by name as member_node does: a repeated name shows
        // the first value.
        const JsonKeyIndex& k = d.key_index(nd.extra);
        for (const JsonKeyEntry* e : k.entries_in_bucket_order()) {
            int n = k.lookup(e->name);
            child_path = json_member_path(path, e->name);
            item.assign(e->name).append(": ");
            child(n);
        }
    }
}

void json_build_quick_tree() {
    // Emptied before the walk, so that the root's path lands at index 0 like its record.
    g_paths->clear();
    g_paths->reserve(std::size_t(g_engine->node_count()));
    ByteSet records;
    // 40 bytes a node is only a starting size; a record takes 21 bytes plus its text, and the
    // block grows when texts are longer.
    records.reserve(std::size_t(g_engine->node_count()) * 40);
    if (g_engine->node_count() > 0) json_collect_tree_records(records, 1, 0, true, "");
    ui::Unit tree = ui::ctl("treeJsonFast");
    tree.load_tree_block(records);
    if (tree.count() > 0) tree.expand(0);
}

int on_json_format_clicked(ui::Event&) {
    ui::Unit box = ui::ctl("textJson");
    Text error;
    // Tens of MB take seconds to parse and print: the window keeps painting meanwhile. Running
    // out of memory on the way is reported as a parse error is.
    ui::run_busy(
        [&] {
            // The error text is the only sign of failure, and run_busy reports into the same
            // variable. The box is rewritten only while it is empty, so input that does not parse
            // stays there to be corrected.
            JsonValue v = g_parser->parse(box.text(), &error);
            if (error.empty()) box.set_text(g_parser->to_text(v, true, false, 0));
        },
        &error);
    if (!error.empty()) ui::message_box(error, "解析失败"_gbk);
    return 1;
}

int on_json_quick_parse_clicked(ui::Event&) {
    Text error;
    bool ok = g_engine->parse_text(ui::ctl("textJson").text(), 0, &error, true);
    ui::ctl("treeJson").set_visible(false);
    ui::ctl("treeJsonFast").set_visible(true);
    // The path box comes with the button and the value box of its row.
    for (const char* name : {"编辑框_路径", "按钮4", "编辑框_快速JSON内容"})
        ui::ctl(name).set_visible(true);
    if (!ok) ui::message_box(error, "解析失败"_gbk);
    // Cleared on failure too: items left from the earlier document would carry node numbers that
    // no longer belong to the document just parsed.
    ui::ctl("treeJsonFast").clear();
    if (ok) json_build_quick_tree();
    return 1;
}

int on_json_tree_item_selected(ui::Event&) {
    ui::Unit tree = ui::ctl("treeJsonFast");
    int item = tree.tree_current();
    if (item < 0) return 1;
    if (!tree.tree_children(item).empty()) tree.expand(item);
    // Items are numbered from 0 in the order of their records, so the item number indexes the path
    // list directly. The path goes to one box for reading the value and to another for generating
    // code.
    if (std::size_t(item) < g_paths->size()) {
        const Text& path = (*g_paths)[std::size_t(item)];
        ui::ctl("编辑框_路径").set_text(path);
        ui::ctl("编辑框_代码预览").set_text(path);
    }
    return 1;
}

int on_json_get_text_clicked(ui::Event&) {
    int n = json_find_page_path(*g_engine, ui::ctl("编辑框_路径").text());
    // The path is already resolved, so the text is read with an empty path from node n. A path
    // that finds nothing empties the box, so no earlier value stays beside it.
    ui::ctl("编辑框_快速JSON内容").set_text(n == 0 ? Text() : g_engine->get_text("", n));
    return 1;
}

Text json_access_routine(const Text& path) {
    const char* const lines[] = {
        ".版本 2",
        "",
        ".子程序 Json_取文本, 文本型",
        ".参数 Json数据, 文本型",
        ".局部变量 Json, 类_json",
        ".局部变量 str, 文本型",
        "Json_.解析 (Json数据)",
        "str ＝ Json_.取通用属性 (“payInfo[2].payInfoMain.transBankName”)",
        "Json_.清除 ()",
        "返回 (str)",
    };
    std::string utf8;
    for (const char* l : lines)
        utf8 += std::string(l) + "\r\n";
    utf8 += "\r\n\r\n";
    // The path is put in after the conversion because it is GBK already and must not be converted
    // as UTF-8. The sample path is plain ASCII, so its bytes are the same before and after and the
    // search still finds it.
    Text out = codepage::utf8_to_gbk(utf8);
    if (!path.empty()) out.replace(out.find(kSamplePath), std::string_view(kSamplePath).size(), path);
    return out;
}

int on_json_generate_code_clicked(ui::Event&) {
    ui::set_clipboard_text(json_access_routine(ui::ctl("编辑框_代码预览").text()));
    ui::message_box("代码生成成功！"_gbk, "墨舟编程助手："_gbk, ui::MB_ICONINFORMATION);
    return 1;
}

int on_json_clear_clicked(ui::Event&) {
    ui::ctl("textJson").set_text("");
    return 1;
}

// The names are plain strings to the compiler: a handler renamed in the code is still registered
// under its old name until the string is changed too.
void register_json_page() {
    ui::register_fragment("main", TOOLBOX_EMBEDDED(page_json));
    ui::register_handler("on_json_format_clicked", on_json_format_clicked);
    ui::register_handler("on_json_quick_parse_clicked", on_json_quick_parse_clicked);
    ui::register_handler("on_json_clear_clicked", on_json_clear_clicked);
    ui::register_handler("on_json_generate_code_clicked", on_json_generate_code_clicked);
    ui::register_handler("on_json_tree_item_selected", on_json_tree_item_selected);
    ui::register_handler("on_json_get_text_clicked", on_json_get_text_clicked);
}
