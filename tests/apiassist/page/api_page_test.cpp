// The API page through the UI runtime: tree, index, search, declaration view, chosen lists,
// routines and the transfer.
#include "apiassist/api_data.h"
#include "apiassist/api_routines.h"
#include "apiassist/page/api_page.h"
#include "apiassist/page/register.h"
#include "apiassist/wizard_link.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drives the API page as a user would: a test sets a control's state, fires its event and reads
// the result from other controls, the wizard record or the counters here. The window, the
// catalogue and a three-routine database are set up once and shared by the tests, while SetUp
// empties the chosen list and the records before each one. Message boxes, file dialogs, program
// starts and closing the window are replaced by callbacks that answer or count. Tree selection,
// label language and search settings carry over, so tests that change the labels or the search
// type put them back.
ui::Unit C(const char* n) {
    return ui::ctl(n);
}
Text G(const char* s) {
    return codepage::utf8_to_gbk(s);
}

std::string g_dir;
int g_closed = 0;
std::vector<std::vector<std::string>> g_started;

class ApiPage : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Keeps the window and the catalogue from being loaded a second time if the suite setup
        // runs again in the same process.
        static bool loaded = false;
        if (loaded) return;
        loaded = true;
        char tmpl[] = "/tmp/api_page_XXXXXX";
        g_dir = mkdtemp(tmpl);
        files::set_run_directory(files::from_native(g_dir));
        files::make_directory(files::config_directory());
        edb::Database db;
        // The database is written and closed before the window is loaded, so that the page finds
        // its three routines, with record numbers 1 to 3 in this order.
        db.create(files::config_path("API例程.edb"_gbk));
        db.append({to_bytes(G("窗口标题例程.e")), to_bytes("/FindWindowA/GetWindowTextA"),
                   to_bytes("CNWTEPRG one")});
        db.append({to_bytes(G("内存API例程.e")), to_bytes("/RtlMoveMemory"), to_bytes("CNWTEPRG two")});
        db.append({to_bytes(G("矩形例程.e")), to_bytes("/GetWindowRect"), to_bytes("CNWTEPRG three")});
        db.close();
        main_window_test::load_main_window(register_apiassist_page);
        // A transfer closes the window; counting the calls instead leaves the window alive for the
        // tests that follow.
        api_set_window_closer([] { ++g_closed; });
        api_set_program_starter([](const std::vector<std::string>& argv) {
            g_started.push_back(argv);
            return true;
        });
        api_init_catalogue();
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + g_dir + "'").c_str()); }
    void SetUp() override {
        C("选择夹_选用区").set_current(0);
        C("选择列表框_选用API").clear();
        wizard_clear();
        g_closed = 0;
        g_started.clear();
        // Installed anew for each test because it captures this, and every test has its own
        // fixture object. Each box's text is kept and `answer` is returned, so a test can change
        // the reply at any time.
        ui::set_message_box_answerer([this](const Text& t, const Text&, int) {
            boxes.push_back(t);
            return answer;
        });
    }
    std::vector<Text> boxes;
    int answer = ui::IDYES;

    // Gives the catalogue line counted from 1, the form that the items' data uses, or 0 if no line
    // has exactly this name as its first comma-separated field.
    static int line_of(const char* english) {
        for (size_t i = 0; i < g_api_catalogue.size(); ++i)
            if (api_split(g_api_catalogue[i], ",")[0] == english) return int(i) + 1;
        return 0;
    }
    // Flattens the two levels of the tree: each top item followed by its children. A position in
    // this list can be compared after the tree's labels change, without relying on item ids.
    static std::vector<int> tree_order() {
        ui::Unit t = C("树型框_API目录");
        std::vector<int> out;
        for (int top : t.tree_children(-1)) {
            out.push_back(top);
            for (int k : t.tree_children(top))
                out.push_back(k);
        }
        return out;
    }
    // Compares the whole text, so "文本度量_" does not find "轮廓文本度量_"; the first match wins and -1
    // means none.
    static int tree_item(const Text& text) {
        ui::Unit t = C("树型框_API目录");
        for (int id : tree_order())
            if (t.tree_text(id) == text) return id;
        return -1;
    }
    // The item is made current before the event fires, so a handler sees the same id whether it
    // reads the argument or the tree.
    static void select_tree(int id) {
        C("树型框_API目录").set_tree_current(id);
        C("树型框_API目录").fire("selection_changed", id);
    }
};

TEST_F(ApiPage, TreeHasCategoriesThenDataTypesWithImages) {
    ui::Unit t = C("树型框_API目录");
    const auto top = t.tree_children(-1);
    ASSERT_EQ(top.size(), 14u);
    EXPECT_EQ(t.tree_text(top[0]), G("Windows消息函数"));
    EXPECT_EQ(t.tree_text(top[13]), G("数据类型"));
    // Catalogue lines count from 1, so 0 marks an item that stands for no line.
    EXPECT_EQ(t.tree_data(top[0]), 0);
    EXPECT_EQ(t.tree_image(top[0]), 2) << "open: it holds the current item";
    EXPECT_EQ(t.tree_image(top[1]), 0);
    size_t apis = 0;
    // Stops before the last top item, whose children are data types and not APIs: 13 categories
    // are summed.
    for (size_t i = 0; i + 1 < top.size(); ++i)
        apis += t.tree_children(top[i]).size();
    EXPECT_EQ(apis, 857u);
    const auto structs = t.tree_children(top[13]);
    EXPECT_EQ(structs.size(), 77u);
    EXPECT_EQ(t.tree_image(structs[0]), 1);
    // A name that is the tail of another still has its own item.
    EXPECT_GE(tree_item(G("文本度量_")), 0);
    EXPECT_GE(tree_item(G("轮廓文本度量_")), 0);
    // The structure item carries the line that first names it.
    const auto line = t.tree_data(structs[0]);
    // The item's data counts from 1 and the vector from 0, hence the - 1.
    EXPECT_NE(g_api_catalogue[size_t(line - 1)].find(t.tree_text(structs[0])), Text::npos);
}

TEST_F(ApiPage, FoldersOpenAndCloseTheirPicture) {
    ui::Unit t = C("树型框_API目录");
    const int folder = t.tree_children(-1)[1];
    t.expand(folder, true);
    // Runs the queued messages first, so that the page has reacted to the expansion before the
    // pictures are read.
    ui::process_pending_messages();
    EXPECT_EQ(t.tree_image(folder), 2) << "open folder";
    EXPECT_EQ(t.tree_selected_image(folder), 2);
    EXPECT_EQ(t.tree_image(t.tree_children(folder)[0]), 1) << "its APIs keep theirs";
    t.expand(folder, false);
    ui::process_pending_messages();
    EXPECT_EQ(t.tree_image(folder), 0) << "closed folder";
    EXPECT_EQ(t.tree_selected_image(folder), 0);
}

TEST_F(ApiPage, LabelSwitchKeepsTheTreeItemAndTheIndexLine) {
    ui::Unit t = C("树型框_API目录");
    const auto order = tree_order();
    select_tree(order[5]);
    const Text chinese = t.tree_text(t.tree_current());
    C("单选框_英文树形框").set_checked(true);
    C("单选框_英文树形框").fire("clicked");
    const auto after = tree_order();
    // The item is compared by its position in a freshly read order, so the check holds even if the
    // switch gives the items new ids.
    EXPECT_EQ(t.tree_current(), after[5]);
    EXPECT_NE(t.tree_text(t.tree_current()), chinese);
    EXPECT_EQ(t.tree_text(t.tree_current()),
              api_split(g_api_catalogue[size_t(t.tree_data(after[5]) - 1)], ",")[0]);
    C("单选框_中文树形框").set_checked(true);
    C("单选框_中文树形框").fire("clicked");
    EXPECT_EQ(t.tree_text(t.tree_current()), chinese);

    ui::Unit idx = C("列表框_索引");
    ASSERT_EQ(idx.count(), 857);
    idx.set_current(100);
    const auto data = idx.item_data(100);
    C("单选框_英文索引").set_checked(true);
    C("单选框_英文索引").fire("clicked");
    ASSERT_GE(idx.current(), 0);
    // The catalogue line in the item data is what must stay the same; the position may differ,
    // since the labels do.
    EXPECT_EQ(idx.item_data(idx.current()), data);
    EXPECT_EQ(idx.item(idx.current()), api_split(g_api_catalogue[size_t(data - 1)], ",")[0]);
    // The Chinese labels are put back because later tests look items up by their Chinese names in
    // the same window.
    C("单选框_中文索引").set_checked(true);
    C("单选框_中文索引").fire("clicked");
}

TEST_F(ApiPage, SelectingAnApiDrawsItAndACategoryEmptiesBothViews) {
    const int line = line_of("GetWindowRect");
    ASSERT_GT(line, 0);
    api_show_catalogue_line(line);
    ui::Unit g = C("高级表格1");
    // The command's own name is in row 5 and its two parameters are in rows 7 and 8, which makes 9
    // rows.
    EXPECT_EQ(g.get_int("rows"), 9);
    EXPECT_EQ(g.grid_cell(5, 0), "GetWindowRect");
    EXPECT_EQ(g.grid_cell(8, 1), G("矩形_"));
    const Text text = C("编辑框_文本形式").text();
    // Lengths are in GBK bytes: a dot, two 2-byte characters and a digit make 6.
    EXPECT_EQ(text.substr(0, 6), G(".版本2"));
    EXPECT_NE(text.find(G("\r\n\r\n.版本2\r\n\r\n.数据类型 矩形_")), Text::npos) << "used structure appended";
    EXPECT_FALSE(C("画板1").visible());

    select_tree(C("树型框_API目录").tree_children(-1)[0]);
    EXPECT_EQ(C("编辑框_文本形式").text(), "");
    // An emptied grid is one blank cell, not zero rows.
    EXPECT_EQ(g.get_int("rows"), 1);
    EXPECT_EQ(g.get_int("columns"), 1);
    EXPECT_EQ(g.grid_cell(0, 0), "");
}

TEST_F(ApiPage, StructureFromTheTypeColumn) {
    // An API under a category is the tree's current item (not top level).
    const int item = tree_item(G("取窗口矩形_"));
    ASSERT_GE(item, 0);
    select_tree(item);
    ui::Unit g = C("高级表格1"), g2 = C("高级表格2");
    ASSERT_EQ(g.grid_cell(8, 1), G("矩形_"));
    // No event is fired by hand here: setting the current column or row is enough for the page to
    // look the cell's type up.
    g.set_int("current_column", 1);
    g.set_int("current_row", 8);
    EXPECT_EQ(g2.grid_cell(0, 0), G("数据类型名"));
    EXPECT_EQ(g2.grid_cell(1, 0), G("矩形_"));
    // The name column leaves the second grid as it is.
    g.set_int("current_column", 0);
    EXPECT_EQ(g2.grid_cell(1, 0), G("矩形_"));
    // A basic type empties it.
    g.set_int("current_row", 7);
    g.set_int("current_column", 1);
    EXPECT_EQ(g.grid_cell(7, 1), G("整数型"));
    EXPECT_EQ(g2.get_int("rows"), 1);
    EXPECT_EQ(g2.get_int("columns"), 1);
    // A structure table in the first grid never fills the second (row 6 is a member there).
    select_tree(tree_item(G("矩形_")));
    EXPECT_EQ(g.grid_cell(0, 0), G("数据类型名"));
    g.set_int("current_row", 3);
    g.set_int("current_column", 1);
    // The second grid was already down to one row, so a count still at 1 shows that this cell
    // filled nothing.
    EXPECT_EQ(g2.get_int("rows"), 1);
}

TEST_F(ApiPage, IndexFilterAndEnterAddTheApiOnce) {
    C("编辑框_索引").set_text(G("取窗口矩形"));
    C("编辑框_索引").fire("changed");
    ui::Unit idx = C("列表框_索引");
    // Typing alone selects the matching item and draws its declaration; the 10 bytes compared are
    // the five typed characters.
    ASSERT_GE(idx.current(), 0);
    EXPECT_EQ(idx.item(idx.current()).substr(0, 10), G("取窗口矩形"));
    EXPECT_EQ(C("高级表格1").grid_cell(5, 0), "GetWindowRect");
    // 13 is the Enter key, which adds the selected API to the chosen list.
    C("编辑框_索引").fire("key_down", 13);
    // The same API from the tree: still one item.
    select_tree(tree_item(G("取窗口矩形_")));
    C("树型框_API目录").fire("double_clicked", C("树型框_API目录").tree_current());
    ui::Unit chosen = C("选择列表框_选用API");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.item(0), G("GetWindowRect / 取窗口矩形_"));
    EXPECT_EQ(chosen.current(), 0) << "page 0 selects the first item";
}

TEST_F(ApiPage, SearchApisAndRoutines) {
    // Search type 0 looks through the APIs and 1 through the routines; the display choice is 0 for
    // Chinese and 1 for English names.
    C("组合框_搜索类型").set_current(0);
    C("组合框_搜索API显示").set_current(0);
    C("编辑框_搜索内容").set_text(G("菜单函数"));
    C("按钮_搜索").click();
    ui::Unit r = C("列表框_搜索结果");
    EXPECT_EQ(r.count(), 33) << "a category name matches every API in it";
    const auto data0 = r.item_data(0);
    C("组合框_搜索API显示").set_current(1);
    C("组合框_搜索API显示").fire("selection_changed", 1);
    EXPECT_EQ(r.count(), 33);
    // Switching the display relabels the results in place: same count, same catalogue line behind
    // the first item.
    EXPECT_EQ(r.item_data(0), data0);
    EXPECT_EQ(r.item(0), api_split(g_api_catalogue[size_t(data0 - 1)], ",")[0]);
    C("组合框_搜索API显示").set_current(0);

    C("编辑框_搜索内容").set_text("getwindowrect");
    C("编辑框_搜索内容").fire("key_down", 13);
    ASSERT_EQ(r.count(), 1);
    r.set_current(0);
    r.fire("double_clicked", 0);
    EXPECT_EQ(C("选择列表框_选用API").count(), 1);

    C("组合框_搜索类型").set_current(1);
    C("组合框_搜索类型").fire("selection_changed", 1);
    EXPECT_FALSE(C("组合框_搜索API显示").enabled());
    C("编辑框_搜索内容").set_text("api");
    C("按钮_搜索").click();
    EXPECT_EQ(g_api_search_mode, 0);
    ASSERT_EQ(r.count(), 1);
    EXPECT_EQ(r.item(0), G("内存API例程.e"));
    // For a routine the item data is its record number, here 2 for the second row appended, and
    // not a catalogue line.
    EXPECT_EQ(r.item_data(0), 2);
    // The search type is put back and its event fired, which enables the display choice again for
    // later tests.
    C("组合框_搜索类型").set_current(0);
    C("组合框_搜索类型").fire("selection_changed", 0);
    EXPECT_TRUE(C("组合框_搜索API显示").enabled());
}

TEST_F(ApiPage, RemoveMovesTheSelectionAndRelatedRoutinesFollowTheChosenApis) {
    for (const char* api : {"FindWindowA", "GetWindowRect", "RtlMoveMemory"}) {
        C("列表框_索引").set_current(-1);
        // The item is found by its catalogue line, because its position and label depend on the
        // index's language. With no match the selection stays at -1.
        for (int i = 0; i < C("列表框_索引").count(); ++i)
            if (C("列表框_索引").item_data(i) == line_of(api)) C("列表框_索引").set_current(i);
        C("列表框_索引").fire("double_clicked");
    }
    ui::Unit chosen = C("选择列表框_选用API");
    ASSERT_EQ(chosen.count(), 3);
    chosen.set_current(2);
    C("按钮_从选用框删除").click();
    EXPECT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.current(), 1) << "removing the last item selects the new last";
    // A structure item added from the tree: its routines are those of its catalogue line.
    const int rect = tree_item(G("矩形_"));
    select_tree(rect);
    C("树型框_API目录").fire("double_clicked", rect);
    ASSERT_EQ(chosen.count(), 3);
    EXPECT_EQ(chosen.item(2), G("数据类型：矩形_"));
    C("选择夹_选用区").set_current(1);
    C("选择夹_选用区").fire("page_changed", 1);
    // The same button serves both pages: it transfers declarations on page 0 and opens routines on
    // page 1, so its caption follows the page.
    EXPECT_EQ(C("按钮_导入").text(), G("打开例程(&O)"));
    EXPECT_FALSE(C("按钮_清空选用框").enabled());
    ui::Unit routines = C("选择列表框_选用例程");
    auto names = [&] {
        std::vector<Text> n;
        for (int i = 0; i < routines.count(); ++i)
            n.push_back(routines.item(i));
        return n;
    };
    // FindWindowA brings in the first routine and GetWindowRect the third. The second belongs to
    // RtlMoveMemory, whose item was removed above, so it must not appear.
    EXPECT_EQ(names(), (std::vector<Text>{G("窗口标题例程.e"), G("矩形例程.e")}));
    // Only a structure item: the routines of the API on the line it carries.
    C("选择夹_选用区").set_current(0);
    chosen.clear();
    // The item's text names only a structure, so the routine can be found only through the line in
    // its data: GetWindowRect there leads to "/GetWindowRect" in record 3.
    chosen.add_item(G("数据类型：矩形_"), line_of("GetWindowRect"));
    C("选择夹_选用区").set_current(1);
    C("选择夹_选用区").fire("page_changed", 1);
    EXPECT_EQ(names(), (std::vector<Text>{G("矩形例程.e")}));
    C("选择夹_选用区").set_current(0);
    C("选择夹_选用区").fire("page_changed", 0);
    EXPECT_EQ(C("按钮_导入").text(), G("导入(&Z)"));
    EXPECT_TRUE(C("按钮_清空选用框").enabled());
    C("按钮_清空选用框").click();
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(ApiPage, TransferSendsCheckedDeclarationsThenTheImageAndCloses) {
    // Nothing checked: the two requests 5 and the exchange are still sent.
    C("按钮_导入").click();
    // A copy, so the checks below do not depend on the record that wizard_clear empties later.
    auto r = wizard_recorded();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].code, 5);
    EXPECT_EQ(r[0].args, (std::vector<Text>{"a"}));
    EXPECT_EQ(r[1].args, (std::vector<Text>{"b"}));
    EXPECT_EQ(r[2].code, 0);
    EXPECT_EQ(r[2].data_size, api_project_image().size());
    EXPECT_EQ(g_closed, 1);

    wizard_clear();
    ui::Unit chosen = C("选择列表框_选用API");
    chosen.add_item(G("GetWindowRect / 取窗口矩形_"), line_of("GetWindowRect"));
    chosen.add_item(G("数据类型：矩形_"), 1);
    chosen.add_item(G("GetTickCount / 取启动时间_"), line_of("GetTickCount"));
    C("按钮_全部选择").click();
    // GetTickCount is unticked and must send nothing. The six records are the command, its
    // structure, the structure item, two requests 5 and the exchange.
    chosen.set_item_checked(2, false);
    C("按钮_导入").click();
    r = wizard_recorded();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].args, (std::vector<Text>{"256", G("取窗口矩形_"), "2", "$"}));
    EXPECT_EQ(r[1].args, (std::vector<Text>{"64", G("矩形_"), "2", "$"})) << "its structure after it";
    EXPECT_EQ(r[2].args, (std::vector<Text>{"64", G("矩形_"), "2", "$"}))
        << "sent again for the structure item";
    EXPECT_EQ(r[3].code, 5);
    // The counter is not reset between the two transfers, so 2 means one close for each.
    EXPECT_EQ(g_closed, 2);
    C("按钮_全部放弃").click();
    EXPECT_FALSE(chosen.item_checked(0));
}

TEST_F(ApiPage, OpeningAndSavingRoutines) {
    const Text out = files::from_native(g_dir) + "/saved.e";
    // Only a save dialog gets a path; an open dialog gets an empty text, which counts as
    // cancelled.
    ui::set_file_dialog_answerer([&](bool save, const Text&) { return save ? out : Text(); });
    ui::Unit list = C("列表框_例程列表");
    ASSERT_EQ(list.count(), 3);
    list.set_current(1);
    list.fire("double_clicked", 1);
    // List position 1 is record 2. Its bytes are written to the chosen path first, and that path
    // is then handed to the program starter.
    EXPECT_EQ(to_text(*files::read_file(out)), "CNWTEPRG two");
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0], (std::vector<std::string>{"xdg-open", g_dir + "/saved.e"}));
    // Cancelled: a warning, nothing opened.
    ui::set_file_dialog_answerer([](bool, const Text&) { return Text(); });
    list.fire("double_clicked", 1);
    EXPECT_EQ(boxes, (std::vector<Text>{G("文件无法写出！")}));
    EXPECT_EQ(g_started.size(), 1u);

    // Saving checked routines twice gives numbered names; the first written file is opened.
    C("选择列表框_选用API").add_item(G("FindWindowA / 查找窗口_"), line_of("FindWindowA"));
    C("选择夹_选用区").set_current(1);
    C("选择夹_选用区").fire("page_changed", 1);
    ui::Unit routines = C("选择列表框_选用例程");
    // Only record 1 lists FindWindowA, so one routine is offered.
    ASSERT_EQ(routines.count(), 1);
    const std::string folder = g_dir + "/out";
    files::make_directory(files::from_native(folder));
    ui::set_folder_dialog_answerer([&](const Text&) { return files::from_native(folder); });
    answer = ui::IDNO; // the check-state question: do not open now
    routines.set_item_checked(0, true);
    // Drops the start from the double click above, so the two counted below come from the two
    // clicks on the button.
    g_started.clear();
    C("按钮_导入").click();
    C("按钮_导入").click();
    EXPECT_TRUE(files::file_exists(files::from_native(folder) + "/" + G("窗口标题例程.e")));
    EXPECT_TRUE(files::file_exists(files::from_native(folder) + "/" + G("窗口标题例程1.e")));
    ASSERT_EQ(g_started.size(), 2u);
    // Element 0 is the program and element 1 the file. The arguments are UTF-8, so the name is
    // compared without the conversion to GBK.
    EXPECT_EQ(g_started[1][1], folder + "/" + "窗口标题例程1.e");
    // Checking a routine asks first; Yes opens it through the save dialog.
    answer = ui::IDYES;
    boxes.clear();
    const Text asked = files::from_native(g_dir) + "/asked.e";
    ui::set_file_dialog_answerer([&](bool, const Text&) { return asked; });
    // Unticked first because the click below toggles the item: only from the unticked state does
    // it become a tick and raise the question.
    routines.set_item_checked(0, false);
    boxes.clear();
    routines.click(0); // the user ticks it; the program's own ticks ask nothing
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), G("是否要打开例程“窗口标题例程.e”？"));
    EXPECT_EQ(to_text(*files::read_file(asked)), "CNWTEPRG one");
    // Both answerers hold references to locals of this test, so they are removed before those go
    // out of scope.
    ui::set_file_dialog_answerer(nullptr);
    ui::set_folder_dialog_answerer(nullptr);
}

TEST_F(ApiPage, CodeAndTextFormsSwapTheViews) {
    C("选择夹_主控制").set_current(4);
    C("单选框_文本形式").fire("clicked");
    EXPECT_FALSE(C("高级表格1").visible());
    EXPECT_TRUE(C("编辑框_文本形式").visible());
    // Going back to the code form checks the other direction and leaves the shared window with its
    // grid showing.
    C("单选框_代码形式").fire("clicked");
    EXPECT_TRUE(C("高级表格1").visible());
    EXPECT_FALSE(C("编辑框_文本形式").visible());
}

} // namespace
