#include "regexjson/page/regex_tree_page.h"

#include "platform/codepage.h"
#include "platform/embedded.h"
#include "regexjson/page/regex_codegen_page.h"
#include "regexjson/regex_tree.h"

namespace {

// Item data of the placeholder child that makes a branch expandable before it is loaded.
constexpr std::int64_t kPlaceholderData = -99;

// Branches shown open as soon as they are loaded.
bool opens_at_once(const Text& item) {
    static const Text names[] = {"常用正则语句"_gbk, "匹配相关数字"_gbk, "匹配字符串"_gbk};
    for (const Text& n : names)
        if (item == n) return true;
    return false;
}

} // namespace

void regex_fill_tree_children(const Text& number, int parent_item, ui::Unit tree) {
    for (const RegexTreeRecord& r : regex_tree_load_level(number)) {
        int item = tree.add_tree_item(parent_item, r.item, r.id, r.icon, r.icon);
        if (regex_tree_has_children(r.number)) tree.add_tree_item(item, "...", kPlaceholderData);
        // Opening fires item_expanding, which loads the branch.
        if (opens_at_once(r.item)) tree.expand(item, true);
    }
}

int on_regex_tree_item_expanding(ui::Event& e) {
    ui::Unit tree = ui::ctl("树型框1");
    int item = int(e.arg1);
    // The item that follows an expandable item is its first child: the placeholder until loaded.
    std::vector<int> children = tree.tree_children(item);
    if (children.empty() || tree.tree_data(children.front()) >= 0) return 1; // loaded already
    tree.remove_tree_item(children.front());
    regex_fill_tree_children(regex_tree_number_of(int(tree.tree_data(item))), item, tree);
    // The view may have closed the branch while it had no child; keep it open.
    tree.expand(item, true);
    return 1;
}

int on_regex_tree_item_selected(ui::Event&) {
    ui::Unit tree = ui::ctl("树型框1");
    Text item = tree.tree_text(tree.tree_current());
    Text hint = regex_tree_hints().attribute(item);
    if (!hint.empty()) {
        ui::ctl("选择夹3").set_current(0);
        ui::ctl("编辑框_语法提示").set_text(hint);
    } else {
        ui::ctl("编辑框_语法提示").set_text(item);
    }
    return 1;
}

void register_regex_extra() {
    // The tree's image list: 0 folder, 1 pattern, 2 note.
    ui::register_picture("regex_tree_folder", TOOLBOX_EMBEDDED(regex_tree_folder_png));
    ui::register_picture("regex_tree_pattern", TOOLBOX_EMBEDDED(regex_tree_pattern_png));
    ui::register_picture("regex_tree_note", TOOLBOX_EMBEDDED(regex_tree_note_png));
    ui::register_fragment("main", TOOLBOX_EMBEDDED(regex_extra_json));
    ui::register_handler("on_regex_tree_item_expanding", on_regex_tree_item_expanding);
    ui::register_handler("on_regex_tree_item_selected", on_regex_tree_item_selected);
    ui::register_handler("on_regex_generate_clicked", on_regex_generate_clicked);
    ui::register_handler("on_regex_generate_code_clicked", on_regex_generate_code_clicked);
    ui::register_handler("on_regex_copy_code_clicked", on_regex_copy_code_clicked);
}
