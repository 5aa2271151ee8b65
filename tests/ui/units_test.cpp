// The item views, pictures, toolbar, drop target, dialogs and the hot key.
#include "ui/runtime.h"
#include "test_pictures.h"
#include "ui_test_env.h"

#include "platform/codepage.h"

#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QAbstractScrollArea>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

const char* kViews = R"({
  "window": {"x": 0, "y": 0, "w": 600, "h": 500},
  "elements": [
    {"type": "tree", "name": "树型框1", "x": 0, "y": 0, "w": 200, "h": 200,
     "events": {"selection_changed": "v_tree_selected"}},
    {"type": "report", "name": "超级列表框1", "x": 200, "y": 0, "w": 300, "h": 200,
     "props": {"columns": [{"title": "序号", "width": 40}, {"title": "内容", "width": 200}]}},
    {"type": "grid", "name": "高级表格1", "x": 0, "y": 200, "w": 300, "h": 150, "props": {"rows": 2, "columns": 3}},
    {"type": "picture", "name": "图片框1", "x": 300, "y": 200, "w": 50, "h": 50, "props": {"picture": "res:test_red"}},
    {"type": "board", "name": "画板1", "x": 350, "y": 200, "w": 50, "h": 50},
    {"type": "toolbar", "name": "工具条1", "x": 0, "y": 360, "w": 400, "h": 30,
     "props": {"buttons": [{"text": "加密解密"}, {"text": "交换"}]}, "events": {"button_clicked": "v_tool"}},
    {"type": "check_list", "name": "选择列表框1", "x": 400, "y": 200, "w": 100, "h": 80,
     "props": {"items": ["甲", "乙"]}, "events": {"check_changed": "v_checked"}},
    {"type": "edit", "name": "编辑框1", "x": 0, "y": 400, "w": 200, "h": 60, "props": {"multiline": true}},
    {"type": "drop_target", "name": "拖放对象1", "events": {"files_dropped": "v_dropped"}},
    {"type": "file_dialog", "name": "通用对话框1", "props": {"type": 1, "filter": "文本(*.txt)|*.txt"}},
    {"type": "progress", "name": "进度条1", "x": 200, "y": 400, "w": 100, "h": 20}
  ]
})";

int g_tree_selected = -2, g_tool = -1, g_checked_index = -1, g_checked_state = -1;
std::vector<Text> g_dropped;

using ui_test::png_bytes;

class UnitsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ui::register_handler("v_tree_selected",
                             [](ui::Event& e) { return g_tree_selected = int(e.arg1), 1; });
        ui::register_handler("v_tool", [](ui::Event& e) { return g_tool = int(e.arg1), 1; });
        ui::register_handler("v_checked", [](ui::Event& e) {
            g_checked_index = int(e.arg1);
            g_checked_state = int(e.arg2);
            return 1;
        });
        ui::register_handler("v_dropped", [](ui::Event& e) { return g_dropped = e.files, 1; });
        ByteSet red = png_bytes(7, 5, Qt::red);
        ui::register_picture("test_red",
                             std::string_view(reinterpret_cast<const char*>(red.data()), red.size()));
        ui::register_fragment("v", kViews);
    }
    void SetUp() override { w_ = ui::load_window("v"); }
    void TearDown() override {
        w_.close();
        ui::process_pending_messages();
    }
    ui::Unit w_;
};

void put_record(ByteSet& b, const Text& text, std::int32_t data, std::int32_t depth) {
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    std::int32_t ints[5] = {0, 0, data, 0, depth};
    const auto* p = reinterpret_cast<const std::uint8_t*>(ints);
    b.insert(b.end(), p, p + sizeof ints);
}

TEST_F(UnitsTest, TreeLoadsBlockOfItemRecords) {
    ui::Unit t = ui::ctl("v", "树型框1");
    ByteSet block;
    put_record(block, "窗口"_gbk, 0, 0);
    put_record(block, "FindWindowA"_gbk, 11, 1);
    put_record(block, "FindWindowExA"_gbk, 12, 1);
    put_record(block, "子项"_gbk, 13, 2);
    put_record(block, "数据类型"_gbk, 0, 0);
    block.push_back('x'); // a truncated record at the end is dropped
    t.load_tree_block(block);
    ASSERT_EQ(t.count(), 5);
    EXPECT_EQ(t.tree_children(-1), (std::vector<int>{0, 4}));
    EXPECT_EQ(t.tree_children(0), (std::vector<int>{1, 2}));
    EXPECT_EQ(t.tree_parent(3), 2);
    EXPECT_EQ(t.tree_text(3), "子项"_gbk);
    EXPECT_EQ(t.tree_data(2), 12);

    t.set_tree_current(2);
    EXPECT_EQ(t.tree_current(), 2);
    EXPECT_EQ(g_tree_selected, 2);
    EXPECT_EQ(t.text(), "FindWindowExA");

    // Lazy children: replace a placeholder under an item.
    int ph = t.add_tree_item(4, "...", -99);
    EXPECT_EQ(t.tree_children(4), (std::vector<int>{ph}));
    t.remove_tree_item(ph);
    int a = t.add_tree_item(4, "RECT", 5);
    EXPECT_EQ(t.tree_children(4), (std::vector<int>{a}));
    t.remove_tree_item(1);
    EXPECT_EQ(t.tree_children(0), (std::vector<int>{2}));
    EXPECT_EQ(t.tree_text(1), "") << "a removed item reads empty";
    EXPECT_EQ(t.count(), 5) << "one added, one removed";
    t.remove_tree_item(0);
    EXPECT_EQ(t.count(), 2) << "an item goes with its children";
    EXPECT_EQ(t.tree_children(-1), (std::vector<int>{4}));
    t.load_tree_block(block);
    EXPECT_EQ(t.count(), 5);
    t.expand(0);
    t.set_tree_current(3);
    EXPECT_EQ(t.tree_current(), 3);
}

TEST_F(UnitsTest, ReportListColumnsRowsAndCells) {
    ui::Unit r = ui::ctl("v", "超级列表框1");
    EXPECT_EQ(r.column_count(), 2);
    std::vector<std::vector<Text>> rows;
    for (int i = 0; i < 100000; ++i)
        rows.push_back({std::to_string(i), "第" + std::to_string(i) + "行"});
    r.set_rows(std::move(rows));
    EXPECT_EQ(r.count(), 100000);
    EXPECT_EQ(r.cell(99999, 1), "第99999行");
    r.set_cell(5, 1, "改"_gbk);
    EXPECT_EQ(r.cell(5, 1), "改"_gbk);
    r.insert_column(1, "说明"_gbk, 60);
    EXPECT_EQ(r.cell(5, 2), "改"_gbk);
    EXPECT_EQ(r.cell(5, 1), "");
    r.remove_column(1);
    EXPECT_EQ(r.cell(5, 1), "改"_gbk);
    r.set_current(7);
    EXPECT_EQ(r.current(), 7);
    r.clear();
    int i = r.add_item("a", 42);
    r.set_cell(i, 1, "b");
    EXPECT_EQ(r.count(), 1);
    EXPECT_EQ(r.item_data(0), 42);
    EXPECT_EQ(r.cell(0, 1), "b");
    EXPECT_EQ(r.cell(3, 0), "") << "out of range reads empty";
}

TEST_F(UnitsTest, GridMergesAndColoursCells) {
    ui::Unit g = ui::ctl("v", "高级表格1");
    EXPECT_EQ(g.get_int("rows"), 2);
    g.set_grid_size(3, 5);
    g.set_grid_cell(0, 0, "名称"_gbk);
    g.merge_cells(0, 1, 1, 4);
    g.set_cell_colours(0, 0, 0x800000, 0xE4EDE6);
    EXPECT_EQ(g.grid_cell(0, 0), "名称"_gbk);
    g.set_row_height(1, 40);
    EXPECT_EQ(g.row_height(1), 40);
    g.set_column_width(2, 77);
    EXPECT_EQ(g.column_width(2), 77);
    g.merge_cells(0, 1, 1, 1);  // split again
    g.merge_cells(2, 4, 5, 5);  // clipped to the grid
    g.set_grid_cell(9, 9, "x"); // outside: ignored
    EXPECT_EQ(g.grid_cell(9, 9), "");
}

TEST_F(UnitsTest, PicturesToolbarCheckListProgress) {
    ui::Unit p = ui::ctl("v", "图片框1");
    EXPECT_EQ(p.get_int("picture_width"), 7) << "picture from the template's res: name";
    p.set_picture(png_bytes(3, 4, Qt::blue));
    EXPECT_EQ(p.get_int("picture_height"), 4);
    p.set_picture(ByteSet{1, 2, 3}); // not a picture: an empty box, no crash
    EXPECT_EQ(p.get_int("picture_width"), 0);

    auto [w, h] = ui::ctl("v", "画板1").measure_text("宽度测试"_gbk);
    EXPECT_GT(w, 20);
    EXPECT_GT(h, 5);

    ui::Unit tb = ui::ctl("v", "工具条1");
    EXPECT_EQ(tb.count(), 2);
    EXPECT_EQ(tb.item(1), "交换"_gbk);
    tb.click(1);
    EXPECT_EQ(g_tool, 1);

    // Checking from the program tells nobody (checking all items must not run the handler per
    // item); the user's click on an item's box does.
    ui::Unit cl = ui::ctl("v", "选择列表框1");
    g_checked_index = g_checked_state = -1;
    cl.set_item_checked(0, true);
    cl.set_item_checked(1, true);
    EXPECT_TRUE(cl.item_checked(1));
    EXPECT_EQ(g_checked_index, -1);
    cl.click(1);
    EXPECT_FALSE(cl.item_checked(1));
    EXPECT_EQ(g_checked_index, 1);
    EXPECT_EQ(g_checked_state, 0);
    cl.click(1);
    EXPECT_EQ(g_checked_state, 1);

    ui::Unit pr = ui::ctl("v", "进度条1");
    pr.set_int("value", 40);
    EXPECT_EQ(pr.get_int("value"), 40);
}

TEST_F(UnitsTest, FilesDroppedOnTheRegisteredControl) {
    ui::Unit target = ui::ctl("v", "编辑框1");
    ui::ctl("v", "拖放对象1").register_drop_target(target);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/脚本 1.js"), QUrl::fromLocalFile("/tmp/b.txt")});
    QWidget* edit = nullptr; // the edit box's viewport, where drops land
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAbstractScrollArea* c : top->findChildren<QAbstractScrollArea*>())
            if (c->geometry() == QRect(0, 400, 200, 60)) edit = c->viewport();
    ASSERT_NE(edit, nullptr);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    ASSERT_EQ(g_dropped.size(), 2u);
    EXPECT_EQ(g_dropped[0], "/tmp/脚本 1.js"_gbk);
}

TEST_F(UnitsTest, FileDialogUnitAndFolderBrowser) {
    ui::set_file_dialog_answerer([](bool save, const Text&) { return save ? Text("/tmp/导出.js") : Text(); });
    ui::Unit d = ui::ctl("v", "通用对话框1");
    d.set_prop_text("file", "a.js");
    d.click();
    EXPECT_EQ(d.get_int("confirmed"), 1);
    EXPECT_EQ(d.text(), "/tmp/导出.js");
    d.set_int("type", 0);
    d.click();
    EXPECT_EQ(d.get_int("confirmed"), 0) << "cancelled";
    ui::set_file_dialog_answerer(nullptr);

    ui::set_folder_dialog_answerer([](const Text& prompt) { return prompt + "/x"; });
    EXPECT_EQ(ui::browse_folder("p"), "p/x");
    ui::set_folder_dialog_answerer(nullptr);
}

// Under Xvfb (TOOLBOX_X11_DISPLAY): a grabbed key typed on that display reaches the receiver.
// Ctrl+Shift+W here, so that it never meets the program's own Alt+Q test running beside it.
TEST_F(UnitsTest, HotKeyFiresFeedbackEvent) {
    const char* display = std::getenv("TOOLBOX_X11_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "TOOLBOX_X11_DISPLAY is not set";
    int fired = 0;
    ui::register_handler("v_feedback", [&](ui::Event&) { return ++fired, 1; });
    ui::register_fragment(
        "hk", R"({"elements": [{"type": "label", "name": "标签1", "x": 0, "y": 0, "w": 40, "h": 20,
                                    "events": {"feedback": "v_feedback"}}]})");
    ui::Unit w = ui::load_window("hk");
    int id = ui::register_hotkey(ui::ctl("hk", "标签1"), ui::MOD_CONTROL | ui::MOD_SHIFT, 0x57);
    ASSERT_NE(id, 0);
    std::string cmd = std::string("DISPLAY=") + display + " xdotool key ctrl+shift+w";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ui_test::pump_until([&] { return fired != 0; });
    EXPECT_EQ(fired, 1);
    ui::unregister_hotkey(id);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (int i = 0; i < 40; ++i) {
        ui::process_pending_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(fired, 1) << "no events after unregistering";
    w.close();
}

} // namespace
