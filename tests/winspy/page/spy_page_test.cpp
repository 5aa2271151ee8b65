// The "窗口探测" page through the UI runtime, offscreen, against windows on the test X server.
#include "winspy/page/spy_page.h"

#include "platform/codepage.h"
#include "platform/x11/x11_fixture.h"
#include "support/main_window_fixture.h"
#include "ui/runtime.h"
#include "ui/ui_test_env.h"
#include "winspy/page/register.h"

using x11_test::ForeignWindow;
using x11_test::self_name;
using x11_test::TestWindow;
using x11_test::WindowSpec;

namespace {

class SpyPageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { main_window_test::load_main_window(register_winspy_page, "树型框_窗口"); }
    void SetUp() override {
        ui::ctl("选择夹_主控制").set_current(8);
        boxes.clear();
        ui::set_message_box_answerer([this](const Text& text, const Text&, int) {
            boxes.push_back(codepage::gbk_to_utf8(text));
            return ui::IDOK;
        });
    }
    void TearDown() override {
        ui::set_message_box_answerer(nullptr);
        g_spy_window_under_pointer = nullptr;
    }
    static ui::Unit tree() { return ui::ctl("树型框_窗口"); }
    static Text box(const char* name) { return ui::ctl(name).text(); }
    static int item_of(HWND w) {
        Text head = std::to_string(w) + "|";
        for (int i = 0; i < tree().count(); ++i)
            if (tree().tree_text(i).compare(0, head.size(), head) == 0) return i;
        return -1;
    }
    // One drag over `w`: press, move, a tick of the timer, release.
    static void drag_over(HWND w) {
        g_spy_window_under_pointer = [w] { return w; };
        ui::Unit finder = ui::ctl("图片框_探测");
        finder.fire("left_down", 5, 5);
        EXPECT_EQ(g_spy_dragging, 1);
        finder.fire("mouse_move", 40, 40);
        EXPECT_EQ(ui::ctl("时钟1").get_int("period"), 100);
        ui::ctl("时钟1").fire("tick");
        finder.fire("left_up", 40, 40);
        EXPECT_EQ(g_spy_dragging, 0);
        EXPECT_EQ(ui::ctl("时钟1").get_int("period"), 0);
    }
    std::vector<std::string> boxes;
};

} // namespace

TEST_F(SpyPageTest, PageHasItsControlsAndTheFinderPicture) {
    for (const char* name :
         {"图片框_探测", "标签18", "图片框2", "编辑框_窗口句柄", "编辑框父窗口类名", "编辑框线程ID_",
          "树型框_窗口", "编辑框_搜索", "按钮_查找1", "按钮_操作", "时钟1"})
        EXPECT_TRUE(ui::ctl(name).valid()) << name;
    EXPECT_EQ(codepage::gbk_to_utf8(ui::ctl("标签18").text()), "按下此标志不放拖动到要探测的窗口即可");
    EXPECT_EQ(ui::ctl("图片框_探测").get_int("picture_width"), 32);
    ui::ctl("按钮_操作").click();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SpyPageTest, FinderPointerIsTheCrossDuringTheDrag) {
    ui::Unit finder = ui::ctl("图片框_探测");
    auto hot_spot = [&] { return std::pair(finder.get_int("cursor_hot_x"), finder.get_int("cursor_hot_y")); };
    using Hot = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(hot_spot(), Hot(6, 0)) << "idle: the small pointer";
    finder.fire("left_down", 5, 5);
    EXPECT_EQ(hot_spot(), Hot(8, 6)) << "dragging: the finder cross";
    EXPECT_EQ(finder.get_int("picture_width"), 0) << "and the box is empty";
    finder.fire("left_up", 5, 5);
    EXPECT_EQ(hot_spot(), Hot(6, 0));
    EXPECT_EQ(finder.get_int("picture_width"), 32);
}

TEST_F(SpyPageTest, DragOverAnotherProcessFillsTheBoxesAndSelectsItsItem) {
    SKIP_WITHOUT_X11();
    ForeignWindow f("SpyPageTarget", "探测 target");
    ASSERT_NE(f.id, 0u);
    spy_fill_window_tree();
    ASSERT_GE(item_of(f.id), 0);
    tree().set_tree_current(0);

    drag_over(f.id);
    windows::RECT r;
    windows::GetWindowRect(f.id, &r);
    EXPECT_EQ(box("编辑框_窗口句柄"), std::to_string(f.id));
    EXPECT_EQ(box("编辑框_窗口标题"), "探测 target"_gbk);
    EXPECT_EQ(box("编辑框_窗口类名"), "SpyPageTarget");
    EXPECT_EQ(box("编辑框_窗口范围"), std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                                          std::to_string(r.right) + " " + std::to_string(r.bottom) + " ");
    EXPECT_FALSE(box("编辑框_窗口风格").empty());
    EXPECT_EQ(box("编辑框_窗口ID"), "0");
    EXPECT_EQ(box("编辑框_进程名"), "spy_test_window");
    EXPECT_EQ(box("编辑框_进程ID"), std::to_string(f.pid));
    EXPECT_EQ(box("编辑框线程ID_"), std::to_string(f.pid));
    EXPECT_EQ(box("编辑框父进程ID"), std::to_string(getpid()));
    EXPECT_EQ(box("编辑框父进程名"), self_name());
    // The parent window: a visible top-level window of a process named like the parent process
    // (other cases of this test binary may have one), else 0 with empty texts.
    HWND parent = HWND(std::stoul(box("编辑框_父窗口句柄")));
    if (parent) {
        // (a process that is ending shows only the kernel's 15-character name)
        EXPECT_EQ(spy_window_process_name(parent).substr(0, 15), self_name().substr(0, 15));
    } else {
        EXPECT_EQ(box("编辑框父窗口标题"), "");
        EXPECT_EQ(box("编辑框父窗口类名"), "");
    }

    EXPECT_EQ(tree().tree_current(), item_of(f.id)) << "release selects the window's item";
    EXPECT_EQ(ui::ctl("图片框_探测").get_int("picture_width"), 32) << "the finder picture is back";
}

TEST_F(SpyPageTest, OwnWindowsLeaveTheBoxesAndAWindowOutsideTheTreeKeepsTheSelection) {
    SKIP_WITHOUT_X11();
    TestWindow mine(WindowSpec{"SpyPageMine", "mine"});
    ui::ctl("编辑框_窗口句柄").set_text("kept");
    ui::ctl("编辑框_窗口标题").set_text("kept too");
    spy_fill_window_tree();
    tree().set_tree_current(1);
    drag_over(mine.id);
    EXPECT_EQ(box("编辑框_窗口句柄"), "kept");
    EXPECT_EQ(box("编辑框_窗口标题"), "kept too");
    EXPECT_EQ(tree().tree_current(), 1);
}

TEST_F(SpyPageTest, TreeStartsAtTheDesktopWithIcons) {
    SKIP_WITHOUT_X11();
    std::vector<std::uint32_t> icon{16, 16};
    icon.insert(icon.end(), 256, 0xFFFF0000);
    WindowSpec spec{"SpyPageIcon", "icon"};
    spec.net_wm_icon = icon;
    TestWindow w(spec);
    spy_fill_window_tree();
    ASSERT_GT(tree().count(), 1);
    EXPECT_EQ(spy_item_handle(tree().tree_text(0)), windows::GetDesktopWindow());
    EXPECT_EQ(tree().tree_current(), 0);
    EXPECT_EQ(tree().tree_parent(0), -1);
    int i = item_of(w.id);
    ASSERT_GE(i, 0);
    EXPECT_EQ(tree().tree_parent(i), 0);
    EXPECT_GE(tree().tree_image(i), 21);
    ui::ctl("窗口探测_菜单_刷新窗口树").click();
    EXPECT_GE(item_of(w.id), 0) << "refreshed";
    EXPECT_EQ(tree().tree_current(), 0);
}

TEST_F(SpyPageTest, SearchMatchesHandleClassOrThirdPartExactly) {
    SKIP_WITHOUT_X11();
    TestWindow a(WindowSpec{"SpySearchA", "left|right"});
    TestWindow b(WindowSpec{"SpySearchB", "plain"});
    spy_fill_window_tree();
    int ia = item_of(a.id), ib = item_of(b.id);
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    Text handle = std::to_string(b.id);
    struct Case {
        Text search;
        int item; // -1: not found
    } cases[] = {
        {handle, ib},       {handle.substr(0, handle.size() - 1) + "9999", -1}, // no prefix or near match
        {"SpySearchA", ia}, {"plain", ib},
        {"left", ia},       {"left|right", -1}, // the title splits; only its first part is compared
        {"right", -1},      {"spysearcha", -1},
    };
    for (const Case& c : cases) {
        boxes.clear();
        tree().set_tree_current(0);
        ui::ctl("编辑框_搜索").set_text(c.search);
        ui::ctl("按钮_查找1").click();
        if (c.item >= 0) {
            EXPECT_EQ(tree().tree_current(), c.item) << c.search;
            EXPECT_TRUE(boxes.empty()) << c.search;
        } else {
            EXPECT_EQ(tree().tree_current(), 0) << c.search;
            EXPECT_EQ(boxes, std::vector<std::string>{"没有搜索到相关窗口！"}) << c.search;
        }
    }
}

TEST_F(SpyPageTest, EmptySearchAsksForAText) {
    ui::ctl("编辑框_搜索").set_text("");
    ui::ctl("按钮_查找1").click();
    EXPECT_EQ(boxes, std::vector<std::string>{"请输入要查找的窗口句柄或类名或标题！"});
}

TEST_F(SpyPageTest, MenuActsOnTheCurrentItemsWindow) {
    SKIP_WITHOUT_X11();
    TestWindow w(WindowSpec{"SpyPageOps", "ops", 150, 150, 160, 100});
    ForeignWindow f("SpyPageClose", "close");
    spy_fill_window_tree();
    auto select = [&](HWND h) {
        int i = item_of(h);
        ASSERT_GE(i, 0);
        tree().set_tree_current(i);
    };
    if (x11_test::Conn::get().window_manager()) {
        select(w.id);
        ui::ctl("窗口探测_菜单_最大化").click();
        EXPECT_TRUE(x11_test::wait_for([&] { return windows::IsZoomed(w.id); }));
        ui::ctl("窗口探测_菜单_最小化").click();
        EXPECT_TRUE(x11_test::wait_for([&] { return windows::IsIconic(w.id); }));
        windows::ShowWindow(w.id, windows::SW_RESTORE);
        EXPECT_TRUE(x11_test::wait_for([&] { return !windows::IsIconic(w.id); }));
    }
    select(w.id);
    ui::ctl("窗口探测_菜单_隐藏窗口").click();
    EXPECT_TRUE(x11_test::wait_for([&] { return !windows::IsWindowVisible(w.id); }));

    select(f.id);
    ui::ctl("窗口探测_菜单_关闭").click();
    EXPECT_EQ(f.read_line(), "closed");
}
