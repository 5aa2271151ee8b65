// The directory tree, the index, the search and the declaration view of the API page.
#include "apiassist/api_decl_formatter.h"
#include "apiassist/api_routines.h"
#include "apiassist/page/api_page.h"
#include "platform/codepage.h"
#include "platform/embedded.h"
#include "platform/files.h"

#include <cstdlib>
#include <map>

// Tells what the rows of the result list carry: 1 for catalogue line numbers, 0 for routine record
// numbers. It is set when a search runs, not when the search type is changed, so results already
// listed keep their meaning.
int g_api_search_mode = 1;

namespace {

ui::Unit C(const char* name) {
    return ui::ctl(name);
}

// Added to every measured width (and a little to the height) so that a fitted cell shows its
// text whole inside the cell's padding.
int g_measure_margin = 0;

// The grid control seen through the formatter's grid operations. Its colours are kept here,
// since the control sets text and background together.
class UnitGrid : public DeclGrid {
  public:
    explicit UnitGrid(ui::Unit u) : u_(u) {}
    int row_count() const override { return int(u_.get_int("rows")); }
    int column_count() const override { return int(u_.get_int("columns")); }
    void set_size(int rows, int columns) override {
        u_.set_grid_size(rows, columns);
        // Forgets the colours of cells that no longer exist. Otherwise a row added later would get
        // an old text colour back as soon as only its background is set.
        for (auto it = colours_.begin(); it != colours_.end();)
            it = it->first.first >= rows || it->first.second >= columns ? colours_.erase(it) : std::next(it);
    }
    void set_cell(int r, int c, const Text& t) override { u_.set_grid_cell(r, c, t); }
    void merge(int r, int c, int rs, int cs) override { u_.merge_cells(r, c, rs, cs); }
    void set_text_colour(int r, int c, std::uint32_t v) override { apply(r, c, &v, nullptr); }
    void set_back_colour(int r, int c, std::uint32_t v) override { apply(r, c, nullptr, &v); }
    void reset_cell(int r, int c) override {
        u_.set_grid_cell(r, c, Text());
        colours_.erase({r, c});
        u_.set_cell_colours(r, c, 0, kDeclWhite);
    }
    int row_height(int r) const override { return u_.row_height(r); }
    void set_row_height(int r, int h) override { u_.set_row_height(r, h); }
    int column_width(int c) const override { return u_.column_width(c); }
    void set_column_width(int c, int w) override { u_.set_column_width(c, w); }
    void redraw() override { u_.set_int("redraw", 1); }

  private:
    // Sets one of the two colours and sends the control both, with the other taken from the map. A
    // cell seen for the first time starts as colour 0 on white, so a name cell given only a text
    // colour keeps a white background.
    void apply(int r, int c, const std::uint32_t* fore, const std::uint32_t* back) {
        auto& col = colours_.try_emplace({r, c}, std::pair<std::uint32_t, std::uint32_t>{0, kDeclWhite})
                        .first->second;
        if (fore) col.first = *fore;
        if (back) col.second = *back;
        u_.set_cell_colours(r, c, col.first, col.second);
    }
    ui::Unit u_;
    std::map<std::pair<int, int>, std::pair<std::uint32_t, std::uint32_t>> colours_;
};

// Built on the first call and then kept, so the control is looked up only when something is first
// drawn.
UnitGrid& grid1() {
    static UnitGrid g(C("高级表格1"));
    return g;
}
UnitGrid& grid2() {
    static UnitGrid g(C("高级表格2"));
    return g;
}

// With the margin at 10, a text of 40 by 16 is reported as 50 by 21.
std::pair<int, int> measure_on_canvas(const Text& t) {
    auto [w, h] = C("画板1").measure_text(t);
    return {w + g_measure_margin, h + g_measure_margin / 2};
}

// A grid reduced to one empty white cell.
void empty_grid(ui::Unit g) {
    // This goes straight to the control and leaves the colour map of the matching UnitGrid as it
    // was. The next draw puts that right, since init_grid drops all rows but the first and resets
    // every cell in it.
    g.set_grid_size(1, 1);
    g.merge_cells(0, 0, 1, 1);
    g.set_grid_cell(0, 0, Text());
    g.set_cell_colours(0, 0, 0, kDeclWhite);
}

void canvas_on() {
    // The snapshot is taken before the canvas is shown. Handlers call canvas_off once the drawing
    // is done, so a return added between the two calls would leave the canvas visible.
    C("画板1").set_int("snapshot", 1);
    C("画板1").set_visible(true);
}
void canvas_off() {
    C("画板1").set_visible(false);
}

// Line numbers are 1-based, as in the item data of the tree and lists. A number out of range gives
// no fields, so callers check the count before they use a label.
std::vector<Text> fields_of(std::int64_t line_no) {
    if (line_no < 1 || line_no > std::int64_t(g_api_catalogue.size())) return {};
    return api_split(g_api_catalogue[size_t(line_no - 1)], ",");
}

// The tree's items in load order (the runtime numbers them; positions are what we keep).
std::vector<int> tree_items_in_order(ui::Unit tree) {
    // Walks depth first with a stack of its own. Children are pushed in reverse so that the first
    // one is popped first: A with children a1 and a2, followed by B, comes out as A, a1, a2, B.
    std::vector<int> out;
    std::vector<int> stack;
    auto top = tree.tree_children(-1);
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.push_back(*it);
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        out.push_back(id);
        auto kids = tree.tree_children(id);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

// `f` must hold at least three fields: 0 is the English name and 2 the Chinese one.
Text label_of(const std::vector<Text>& f, bool chinese) {
    return chinese ? f[2] : f[0];
}

// The text of the last folder in the tree. It is also how the selection handler recognises a
// structure, so both places must use this same text.
const Text& data_type_label() {
    static const Text t = "数据类型"_gbk;
    return t;
}

} // namespace

// A non-empty XDG_DOCUMENTS_DIR is taken as it is, without a check that it exists. After that
// comes Documents in the home folder if present, then the home folder itself, and "/" when HOME is
// not set.
Text api_documents_folder() {
    const char* xdg = std::getenv("XDG_DOCUMENTS_DIR");
    if (xdg && *xdg) return files::from_native(xdg);
    const char* home = std::getenv("HOME");
    const Text h = home ? files::from_native(home) : Text("/");
    return files::file_exists(h + "/Documents") ? h + "/Documents" : h;
}

void api_init_catalogue() {
    // The margin and the measuring function come first because any declaration drawn from here on
    // needs them for its cell sizes. The catalogue must be loaded before the tree and the index,
    // which are both built from it.
    g_measure_margin = 10;
    g_api_decl_formatter.set_measure(measure_on_canvas);
    api_load_catalogue();
    C("通用对话框1").set_prop_text("initial_dir", api_documents_folder());
    api_build_tree();
    // Without the database the routine list stays empty and the rest of the page still starts.
    if (api_open_routine_database()) api_fill_routine_list(C("列表框_例程列表"));
    api_fill_index_list();
}

// ---- tree ----

void api_build_tree() {
    // Runs at start-up and again at each language switch. The selection is carried over by
    // position, not by item number, because loading renumbers the items. That works since the
    // language changes only the labels, not the order or number of items.
    ui::Unit tree = C("树型框_API目录");
    static bool images = false;
    if (!images) {
        images = true;
        // closed folder, API, open folder
        tree.set_image_list({to_bytes(TOOLBOX_EMBEDDED(api_folder_closed_png)),
                             to_bytes(TOOLBOX_EMBEDDED(api_item_png)),
                             to_bytes(TOOLBOX_EMBEDDED(api_folder_open_png))});
    }
    const auto before = tree_items_in_order(tree);
    int index = -1;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] == tree.tree_current()) index = int(i);
    const bool chinese = C("单选框_中文树形框").checked();
    std::vector<ui::TreeItem> items;
    std::vector<ui::TreeItem> structs;
    Text category;
    bool first = true;
    for (size_t n = 0; n < g_api_catalogue.size(); ++n) {
        const auto f = api_split(g_api_catalogue[n], ",");
        if (f.size() < 3 || f[0].empty()) continue;
        // A folder is added whenever the category differs from that of the line before, so the
        // lines of one category must stand together; a category that comes back later gets a
        // second folder. `first` makes sure that the very first line opens a folder even if its
        // category is empty.
        if (first || f[1] != category) items.push_back({f[1], 0, 0, 0, 0});
        first = false;
        category = f[1];
        // The item data is the catalogue line counted from 1, which leaves 0 free to mark folders.
        items.push_back({label_of(f, chinese), 1, 1, 1, std::int64_t(n + 1)});
        // Fields from the fourth on name the structure types that belong to the API. Each is
        // collected once, in order of first mention, for the folder at the end.
        for (size_t k = 3; k < f.size(); ++k) {
            if (f[k].empty()) continue;
            bool seen = false;
            for (const auto& s : structs)
                seen = seen || s.text == f[k];
            // The number is that of the first line naming the type. It only has to differ from 0,
            // so that the item is not taken for a folder; a structure is looked up by its text.
            if (!seen) structs.push_back({f[k], 1, 1, 1, std::int64_t(n + 1)});
        }
    }
    items.push_back({data_type_label(), 0, 0, 0, 0});
    items.insert(items.end(), structs.begin(), structs.end());
    tree.load_tree(items);
    const auto after = tree_items_in_order(tree);
    // On the first build, or when the first folder was selected, this picks position 1, the first
    // API below the first folder. With an empty catalogue the tree has a single item, and the
    // check below then selects nothing.
    if (index < 1) index = 1;
    if (index < int(after.size())) tree.set_tree_current(after[size_t(index)]);
    tree.set_focus();
}

int on_api_tree_item_expanding(ui::Event& e) {
    e.source.set_tree_image(int(e.arg1), 2, 2); // open folder
    return 1;
}

int on_api_tree_item_collapsing(ui::Event& e) {
    e.source.set_tree_image(int(e.arg1), 0, 0); // closed folder
    return 1;
}

int on_api_tree_item_selected(ui::Event&) {
    ui::Unit tree = C("树型框_API目录");
    const int item = tree.tree_current();
    const auto data = tree.tree_data(item);
    // Folders carry 0, and for them the view is emptied.
    if (item < 0 || data == 0) {
        api_clear_decl_view();
        tree.set_focus();
        return 1;
    }
    canvas_on();
    // APIs and structures both carry a line number, so the folder they sit in decides which kind
    // is shown.
    if (tree.tree_text(tree.tree_parent(item)) != data_type_label())
        api_show_catalogue_line(data);
    else
        api_show_struct(tree.tree_text(item));
    canvas_off();
    tree.set_focus();
    return 1;
}

// The Chinese and English handlers do the same, because the build reads the chosen language from
// the button itself.
int on_api_tree_chinese_clicked(ui::Event&) {
    api_build_tree();
    return 1;
}
int on_api_tree_english_clicked(ui::Event&) {
    api_build_tree();
    return 1;
}

// ---- declaration view ----

void api_clear_decl_view() {
    C("编辑框_文本形式").set_text(Text());
    empty_grid(C("高级表格1"));
}

// Must follow the api_build_dll_decl call that filled `d`, because the structure texts come from
// the shared lists of that build. Each is added after an empty line; the grid shows the command
// alone.
void api_show_dll_decl(const DllCommandDecl& d, const Text& text) {
    g_api_decl_formatter.draw_dll_decl(grid1(), d);
    Text all = text;
    for (const auto& t : g_api_used_type_texts)
        all += "\r\n\r\n" + t;
    C("编辑框_文本形式").set_text(all);
}

void api_show_catalogue_line(std::int64_t line_no) {
    if (line_no < 1 || line_no > std::int64_t(g_api_catalogue.size())) return;
    DllCommandDecl d;
    Text text;
    // The command is looked up by its Chinese name, field 3 of the line, whichever language the
    // lists show.
    api_build_dll_decl(g_api_catalogue[size_t(line_no - 1)], true, Text(), d, text);
    api_show_dll_decl(d, text);
}

// Uses the same grid and text box as a DLL command, so the one replaces the other. A name without
// a declaration gives a table with empty values and an empty text.
void api_show_struct(const Text& name) {
    DataTypeDecl d;
    Text text;
    api_build_struct_decl(name, d, true, text);
    g_api_decl_formatter.draw_struct_decl(grid1(), d);
    C("编辑框_文本形式").set_text(text);
}

// Both forms are filled on every selection, so switching between them only changes which control
// is visible.
int on_api_code_form_clicked(ui::Event&) {
    C("高级表格1").set_visible(true);
    C("编辑框_文本形式").set_visible(false);
    return 1;
}

int on_api_text_form_clicked(ui::Event&) {
    C("高级表格1").set_visible(false);
    C("编辑框_文本形式").set_visible(true);
    return 1;
}

// Shows in the second grid the structure behind the type cell chosen in a DLL command table. It
// does nothing while no tree item, or only a top-level one, is selected.
int on_api_decl_grid_cell_changed(ui::Event&) {
    ui::Unit g = C("高级表格1");
    ui::Unit tree = C("树型框_API目录");
    const int row = int(g.get_int("current_row"));
    if (row < 0 || tree.tree_parent(tree.tree_current()) < 0) return 1;
    ui::Unit canvas2 = C("画板2");
    canvas2.set_int("snapshot", 1);
    canvas2.set_visible(true);
    const int col = int(g.get_int("current_column"));
    // Row 6 holds the parameter titles of a DLL command, so this accepts only the type column. In
    // any other column the second grid keeps what it shows.
    if (g.grid_cell(6, col) == "类型"_gbk) {
        const Text type = g.grid_cell(row, col);
        // Parameters start at row 7: row 8 in the type column is the second parameter's type. A
        // title row, a basic type or an empty cell empties the second grid instead.
        if (row > 6 && !api_is_basic_type(type)) {
            DataTypeDecl d;
            Text text;
            api_build_struct_decl(type, d, true, text);
            g_api_decl_formatter.draw_struct_decl(grid2(), d);
        } else {
            empty_grid(C("高级表格2"));
        }
    }
    canvas2.set_visible(false);
    return 1;
}

// ---- index ----

void api_fill_index_list() {
    ui::Unit list = C("列表框_索引");
    const int cur = list.current();
    const auto remembered = cur >= 0 ? list.item_data(cur) : 0;
    const bool chinese = C("单选框_中文索引").checked();
    list.clear();
    int select = -1;
    for (size_t n = 0; n < g_api_catalogue.size(); ++n) {
        const auto f = api_split(g_api_catalogue[n], ",");
        if (f.size() < 3) continue;
        const int i = list.add_item(label_of(f, chinese), std::int64_t(n + 1));
        if (std::int64_t(n + 1) == remembered) select = i;
    }
    if (select >= 0) list.set_current(select);
}

int on_api_index_selected(ui::Event&) {
    ui::Unit list = C("列表框_索引");
    const int cur = list.current();
    if (cur >= 0) {
        canvas_on();
        api_show_catalogue_line(list.item_data(cur));
    }
    list.set_focus();
    canvas_off();
    return 1;
}

// Passes the typed text to the list's "select_prefix" property, then shows the declaration of
// whichever row is current. The focus goes back to the edit box so that typing can continue.
int on_api_index_filter_changed(ui::Event&) {
    ui::Unit list = C("列表框_索引");
    list.set_prop_text("select_prefix", C("编辑框_索引").text());
    if (list.current() >= 0) {
        canvas_on();
        api_show_catalogue_line(list.item_data(list.current()));
        canvas_off();
    }
    C("编辑框_索引").set_focus();
    return 1;
}

int on_api_index_key_down(ui::Event& e) {
    if (e.arg1 == 13) on_api_index_double_clicked(e);
    return 1;
}

int on_api_index_chinese_clicked(ui::Event&) {
    api_fill_index_list();
    return 1;
}
int on_api_index_english_clicked(ui::Event&) {
    api_fill_index_list();
    return 1;
}

// ---- search ----

void api_search_catalogue() {
    ui::Unit results = C("列表框_搜索结果");
    const Text what = C("编辑框_搜索内容").text();
    const bool chinese = C("组合框_搜索API显示").current() == 0;
    for (size_t n = 0; n < g_api_catalogue.size(); ++n) {
        const Text& line = g_api_catalogue[n];
        const auto f = api_split(line, ",");
        if (f.size() < 3 || !api_contains_no_case(line, what)) continue;
        results.add_item(label_of(f, chinese), std::int64_t(n + 1));
    }
}

int on_api_search_clicked(ui::Event&) {
    ui::Unit results = C("列表框_搜索结果");
    if (C("组合框_搜索类型").current() == 0) {
        g_api_search_mode = 1;
        results.clear();
        api_search_catalogue();
        return 1;
    }
    g_api_search_mode = 0;
    results.clear();
    // The search has returned all its record numbers before the loop starts, so moving the
    // database to read each name does not disturb it. The last hit is then the current record.
    for (int rec : api_search_routines(C("编辑框_搜索内容").text())) {
        g_api_routine_db.go_to(rec);
        results.add_item(g_api_routine_db.read_text(kRoutineName), rec);
    }
    return 1;
}

int on_api_search_key_down(ui::Event& e) {
    if (e.arg1 == 13) on_api_search_clicked(e);
    return 1;
}

int on_api_search_type_changed(ui::Event&) {
    // The choice of label language applies to API results only, so it is disabled for a routine
    // search.
    C("组合框_搜索API显示").set_enabled(C("组合框_搜索类型").current() == 0);
    return 1;
}

int on_api_search_display_changed(ui::Event&) {
    ui::Unit results = C("列表框_搜索结果");
    // Routine results are left alone: their numbers are database records and would be misread as
    // catalogue lines.
    if (results.count() == 0 || g_api_search_mode != 1) return 1;
    std::vector<std::int64_t> lines;
    // The line numbers have to be saved before the list is cleared, as they are all that is needed
    // to write the rows again in the other language.
    for (int i = 0; i < results.count(); ++i)
        lines.push_back(results.item_data(i));
    const bool chinese = C("组合框_搜索API显示").current() == 0;
    results.clear();
    for (auto n : lines) {
        const auto f = fields_of(n);
        if (f.size() >= 3) results.add_item(label_of(f, chinese), n);
    }
    return 1;
}

int on_api_search_result_selected(ui::Event&) {
    ui::Unit results = C("列表框_搜索结果");
    const int cur = results.current();
    if (cur < 0) return 1;
    // For a routine only the database's current record moves; the declaration view stays as it is.
    if (g_api_search_mode == 0) {
        g_api_routine_db.go_to(int(results.item_data(cur)));
        return 1;
    }
    const Text t = results.item(cur);
    // A row whose text ends in ".e" is taken for a routine file and shows no declaration.
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, ".e") == 0) return 1;
    canvas_on();
    api_show_catalogue_line(results.item_data(cur));
    canvas_off();
    return 1;
}

// ---- routine list ----

void api_fill_routine_list(ui::Unit list) {
    for (const auto& [name, rec] : api_routine_names())
        list.add_item(name, rec);
}

int on_routine_list_selected(ui::Event&) {
    ui::Unit list = C("列表框_例程列表");
    // Keeps the database's current record in step with the selected row.
    if (list.current() >= 0) g_api_routine_db.go_to(int(list.item_data(list.current())));
    return 1;
}

int on_routine_list_double_clicked(ui::Event&) {
    ui::Unit list = C("列表框_例程列表");
    const int cur = list.current();
    // The record number comes from the row's data and the name from its text, so this does not
    // depend on which record is current.
    if (cur >= 0) api_open_routine(int(list.item_data(cur)), list.item(cur), false);
    return 1;
}
