// The chosen APIs and routines, opening and saving routines, and the transfer of the chosen
// declarations into the development environment.
#include "apiassist/api_routines.h"
#include "apiassist/page/api_page.h"
#include "apiassist/wizard_link.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

ui::Unit C(const char* name) {
    return ui::ctl(name);
}

std::function<void()> g_window_closer;

const Text& struct_prefix() {
    static const Text t = "数据类型："_gbk;
    return t;
}

bool starts_with(const Text& s, const Text& p) {
    return s.compare(0, p.size(), p) == 0;
}

// Adds an item unless one with the same text is there already.
void add_chosen(const Text& text, std::int64_t data) {
    ui::Unit list = C("选择列表框_选用API");
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i) == text) return;
    list.add_item(text, data);
}

void add_chosen_api(std::int64_t line_no) {
    C("选择夹_选用区").set_current(0);
    if (line_no < 1 || line_no > std::int64_t(g_api_catalogue.size())) return;
    const auto f = api_split(g_api_catalogue[size_t(line_no - 1)], ",");
    if (f.size() >= 3) add_chosen(f[0] + " / " + f[2], line_no);
}

void page_change_handling() {
    ui::Event e;
    e.source = C("选择夹_选用区");
    e.arg1 = e.source.current();
    on_api_chosen_tabs_page_changed(e);
}

ui::Unit current_chosen_list() {
    return C(C("选择夹_选用区").current() == 1 ? "选择列表框_选用例程" : "选择列表框_选用API");
}

void check_all(bool on) {
    ui::Unit list = current_chosen_list();
    for (int i = 0; i < list.count(); ++i)
        list.set_item_checked(i, on);
}

// Writes field 3 of `record` to `path`.
bool write_routine(int record, const Text& path) {
    if (!g_api_routine_db.go_to(record)) return false;
    return files::write_file(path, g_api_routine_db.read_bytes(kRoutineFile));
}

} // namespace

void api_set_window_closer(std::function<void()> closer) {
    g_window_closer = std::move(closer);
}

// ---- adding ----

int on_api_index_double_clicked(ui::Event&) {
    ui::Unit list = C("列表框_索引");
    C("选择夹_选用区").set_current(0);
    if (list.current() >= 0) add_chosen_api(list.item_data(list.current()));
    page_change_handling();
    return 1;
}

int on_api_tree_double_clicked(ui::Event&) {
    ui::Unit tree = C("树型框_API目录");
    const int item = tree.tree_current();
    const auto data = tree.tree_data(item);
    if (item < 0 || data == 0) return 1;
    C("选择夹_选用区").set_current(0);
    if (tree.tree_text(tree.tree_parent(item)) == "数据类型"_gbk)
        add_chosen(struct_prefix() + tree.tree_text(item), data);
    else
        add_chosen_api(data);
    page_change_handling();
    return 1;
}

int on_api_search_result_double_clicked(ui::Event&) {
    ui::Unit results = C("列表框_搜索结果");
    const int cur = results.current();
    if (cur < 0) return 1;
    if (g_api_search_mode == 1)
        add_chosen_api(results.item_data(cur));
    else
        api_open_routine(int(results.item_data(cur)), results.item(cur), false);
    return 1;
}

// ---- the chosen lists ----

int on_api_chosen_selected(ui::Event&) {
    ui::Unit list = C("选择列表框_选用API");
    const int cur = list.current();
    if (cur < 0) return 1;
    const Text t = list.item(cur);
    if (starts_with(t, struct_prefix())) {
        api_show_struct(t.substr(struct_prefix().size()));
        return 1;
    }
    const auto parts = api_split(t, "/");
    if (parts.size() < 2) return 1;
    DllCommandDecl d;
    Text text;
    api_build_dll_decl(Text(), false, api_trim(parts[1]), d, text);
    api_show_dll_decl(d, text);
    return 1;
}

int on_api_chosen_tabs_page_changed(ui::Event&) {
    ui::Unit button = C("按钮_导入");
    if (C("选择夹_选用区").current() == 0) {
        button.set_text("导入(&Z)"_gbk);
        ui::Unit list = C("选择列表框_选用API");
        if (list.current() < 0 && list.count() > 0) list.set_current(0);
        C("按钮_从选用框删除").set_enabled(true);
        C("按钮_清空选用框").set_enabled(true);
        return 1;
    }
    button.set_text("打开例程(&O)"_gbk);
    ui::Unit routines = C("选择列表框_选用例程");
    routines.clear();
    ui::Unit chosen = C("选择列表框_选用API");
    std::vector<Text> names;
    for (int i = 0; i < chosen.count(); ++i) {
        const auto n = chosen.item_data(i);
        if (n >= 1 && n <= std::int64_t(g_api_catalogue.size()))
            names.push_back(api_split(g_api_catalogue[size_t(n - 1)], ",")[0]);
    }
    for (int rec : api_find_related_routines(names)) {
        g_api_routine_db.go_to(rec);
        routines.add_item(g_api_routine_db.read_text(kRoutineName), rec);
    }
    C("按钮_从选用框删除").set_enabled(false);
    C("按钮_清空选用框").set_enabled(false);
    return 1;
}

int on_api_remove_chosen_clicked(ui::Event&) {
    ui::Unit list = C("选择列表框_选用API");
    const int cur = list.current();
    if (cur < 0) return 1;
    list.remove_item(cur);
    if (list.count() > 0) list.set_current(cur < list.count() ? cur : list.count() - 1);
    return 1;
}

int on_api_clear_chosen_clicked(ui::Event&) {
    C("选择列表框_选用API").clear();
    return 1;
}

int on_api_check_all_clicked(ui::Event&) {
    check_all(true);
    return 1;
}

int on_api_uncheck_all_clicked(ui::Event&) {
    check_all(false);
    return 1;
}

int on_chosen_routines_selected(ui::Event&) {
    return 1;
}

int on_api_import_clicked(ui::Event&) {
    if (C("选择夹_选用区").current() == 0)
        send_project_to_ide();
    else
        api_save_chosen_routines();
    return 1;
}

// ---- routines ----

void api_open_routine(int record, const Text& item_text, bool ask) {
    if (ask && ui::message_box("是否要打开例程“"_gbk + item_text + "”？"_gbk, "是否要打开例程"_gbk,
                               ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    if (!g_api_routine_db.go_to(record)) return;
    ui::Unit dialog = C("通用对话框1");
    dialog.set_prop_text("file", g_api_routine_db.read_text(kRoutineName));
    dialog.set_int("type", 1);
    dialog.set_prop_text("filter", "易语言源代码（*.e）|*.e"_gbk);
    dialog.click();
    const Text path = dialog.text();
    if (dialog.get_int("confirmed") && !path.empty() && write_routine(record, path)) {
        api_open_e_file(path);
        return;
    }
    ui::message_box("文件无法写出！"_gbk, Text(), ui::MB_ICONWARNING);
}

int on_chosen_routine_checked(ui::Event& e) {
    ui::Unit list = C("选择列表框_选用例程");
    const int i = int(e.arg1);
    if (i < 0 || i >= list.count()) return 1;
    api_open_routine(int(list.item_data(i)), list.item(i), true);
    return 1;
}

void api_save_chosen_routines() {
    ui::Unit list = C("选择列表框_选用例程");
    std::vector<int> checked;
    for (int i = 0; i < list.count(); ++i)
        if (list.item_checked(i)) checked.push_back(i);
    if (checked.empty()) return;
    Text folder = ui::browse_folder("请指定一个例程保存路径："_gbk);
    if (folder.empty()) return;
    if (folder.back() != '/') folder += "/";
    Text first_written;
    for (int i : checked) {
        const Text path = api_free_routine_path(folder, list.item(i));
        if (write_routine(int(list.item_data(i)), path) && first_written.empty()) first_written = path;
    }
    // The first routine is opened where it was written, also under a numbered name.
    if (!first_written.empty()) api_open_e_file(first_written);
}

// ---- the transfer ----

void send_project_to_ide() {
    ui::Unit list = C("选择列表框_选用API");
    for (int i = 0; i < list.count(); ++i) {
        if (!list.item_checked(i)) continue;
        const Text t = list.item(i);
        const auto at = t.find(struct_prefix());
        if (at != Text::npos) {
            Text name = t;
            name.erase(at, struct_prefix().size());
            wizard_request(6, {"64", api_trim(name), "2", "$"});
            continue;
        }
        const auto n = list.item_data(i);
        if (n < 1 || n > std::int64_t(g_api_catalogue.size())) continue;
        const auto f = api_split(g_api_catalogue[size_t(n - 1)], ",");
        wizard_request(6, {"256", f.size() >= 3 ? api_trim(f[2]) : Text(), "2", "$"});
        for (size_t k = 3; k < f.size(); ++k)
            wizard_request(6, {"64", api_trim(f[k]), "2", "$"});
    }
    wizard_request(5, {"a"});
    wizard_request(5, {"b"});
    wizard_exchange_data(api_project_image(), false);
    if (g_window_closer)
        g_window_closer();
    else
        ui::window().close();
}
