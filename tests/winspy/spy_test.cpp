// The spy's window information, process routines and the window tree's items.
#include "winspy/spy.h"

#include "platform/codepage.h"
#include "platform/x11/x11_fixture.h"
#include "winspy/bitmap_image.h"

#include <cstring>

using x11_test::self_name;
using x11_test::TestWindow;
using x11_test::WindowSpec;

namespace {

const SpyTreeItem* item_of(const std::vector<SpyTreeItem>& items, HWND w) {
    Text head = std::to_string(w) + "|";
    for (const SpyTreeItem& it : items)
        if (it.text.compare(0, head.size(), head) == 0) return &it;
    return nullptr;
}

} // namespace

TEST(SpyProcess, NamesIdsAndParents) {
    Text me = self_name();
    EXPECT_EQ(spy_process_module_name(std::uint32_t(getpid())), me);
    EXPECT_EQ(spy_process_exe_path(std::uint32_t(getpid())).substr(0, 1), "/");
    EXPECT_EQ(spy_parent_process_id(std::uint32_t(getpid())), std::int64_t(getppid()));
    EXPECT_EQ(spy_parent_process_id(0x7FFFFFF0), -1);
    EXPECT_EQ(spy_process_module_name(0x7FFFFFF0), "");
    std::uint32_t id = spy_process_id_by_name(me);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(spy_process_module_name(id), me) << "the first process of that name";
    EXPECT_EQ(spy_process_id_by_name(me.substr(0, 4)), spy_process_id_by_name(me.substr(0, 4)));
    EXPECT_EQ(spy_process_id_by_name(""), 0u) << "no name matches no process";
    EXPECT_EQ(spy_process_id_by_name("no-such-program-here"), 0u);

    std::vector<SpyProcessEntry> list;
    int n = spy_list_processes(list);
    EXPECT_EQ(n, int(list.size()));
    bool found = false;
    for (const SpyProcessEntry& e : list)
        found = found || (e.process_id == std::uint32_t(getpid()) && e.exe_file == me && !e.exe_path.empty());
    EXPECT_TRUE(found);
}

TEST(SpyProcess, WindowProcessAndFindWindow) {
    SKIP_WITHOUT_X11();
    TestWindow top(WindowSpec{"SpyFindTest", "找到 me"});
    TestWindow child(WindowSpec{"", "", 2, 2, 20, 20, top.id});
    Text me = self_name();
    EXPECT_EQ(spy_window_process_name(child.id), me) << "climbs to the top-level window";
    EXPECT_EQ(spy_window_process_id(child.id), std::int64_t(getpid()));
    EXPECT_EQ(spy_window_thread_id(child.id), std::uint32_t(getpid()));
    EXPECT_EQ(spy_window_process_id(0x7FFFFFF0), -1);
    EXPECT_EQ(spy_window_process_name(0x7FFFFFF0), "");

    EXPECT_EQ(spy_find_window(me, "SpyFindTest", "找到"_gbk), top.id);
    EXPECT_EQ(spy_find_window(me, "SpyFindTest"), top.id);
    EXPECT_EQ(spy_find_window(me, "OtherClass"), 0u);
    EXPECT_EQ(spy_find_window(me, "SpyFindTest", "absent"), 0u);
    EXPECT_EQ(spy_find_window("", "SpyFindTest"), top.id) << "no process name: FindWindowExA";
    EXPECT_EQ(spy_find_window(""), 0u);
    bool listed = false;
    for (const SpyWindowEntry& e : g_spy_window_list)
        listed = listed || (e.hwnd == top.id && e.class_name == "SpyFindTest" &&
                            e.process_id == std::uint32_t(getpid()));
    EXPECT_TRUE(listed);
}

TEST(SpyFrame, FlashLeavesTheScreenAsItWas) {
    SKIP_WITHOUT_X11();
    TestWindow w(WindowSpec{"SpyFlashTest", "flash", 300, 300, 120, 90});
    windows::RECT r;
    windows::GetWindowRect(w.id, &r);
    auto shot = [&] {
        BitmapImage img;
        gdi::HDC screen = gdi::GetDC(0);
        img.from_dc(screen, {r.left - 8, r.top - 8, r.right + 8, r.bottom + 8}, 32);
        gdi::ReleaseDC(0, screen);
        return img.dib;
    };
    // Other tests draw on the same screen: a flash they disturbed is tried again.
    ByteSet before, after;
    for (int attempt = 0; attempt < 5 && (attempt == 0 || after != before); ++attempt) {
        before = shot();
        spy_flash_window_frame(w.id);
        after = shot();
    }
    EXPECT_EQ(after, before);
}

TEST(SpyTree, IconIndexByClassName) {
    SKIP_WITHOUT_X11();
    TestWindow top(WindowSpec{"SpyIconHost", "host"});
    struct Case {
        const char* cls;
        int index;
    } cases[] = {{"#32769", 0},         {"Shell_TrayWnd", 1},
                 {"Progman", 1},        {"AfxWnd42", 2},
                 {"MDIClient", 3},      {"SysTabControl32", 4},
                 {"CCustomTabCtrl", 4}, {"Button", 5},
                 {"Edit", 6},           {"Static", 7},
                 {"SysListView32", 8},  {"SysHeader32", 9},
                 {"ScrollBar", 12},     {"msctls_progress32", 13},
                 {"SysTreeView32", 14}, {"msctls_statusbar32", 16},
                 {"ComboBox", 17},      {"ToolbarWindow32", 19},
                 {"ListBox", 20},       {"xAfx", 10},
                 {"edit", 10},          {"", 10}};
    for (const Case& c : cases) {
        TestWindow w(WindowSpec{c.cls, "", 1, 1, 5, 5, top.id});
        EXPECT_EQ(spy_window_icon_index(w.id), c.index) << c.cls;
    }
}

TEST(SpyTree, ItemsFromTheDesktopDownWithOwnIcons) {
    SKIP_WITHOUT_X11();
    std::vector<std::uint32_t> icon{16, 16};
    icon.insert(icon.end(), 256, 0xFF0000FF); // blue
    WindowSpec spec{"SpyTreeItems", "a|b"};
    spec.net_wm_icon = icon;
    TestWindow top(spec);
    TestWindow hidden_child(WindowSpec{"", "", 5, 5, 20, 20, top.id, false});
    TestWindow grandchild(WindowSpec{"", "", 1, 1, 5, 5, hidden_child.id});
    TestWindow hidden_top(WindowSpec{"SpyTreeHidden", "hidden", 0, 0, 30, 30, 0, false});
    TestWindow hidden_tops_child(WindowSpec{"", "", 1, 1, 5, 5, hidden_top.id});
    WindowSpec bare{"SpyTreeBare", "bare", 700, 10, 30, 30};
    bare.override_redirect = true; // unmanaged: no icon from the window manager either
    TestWindow unmanaged(bare);

    std::vector<SpyTreeItem> items = spy_collect_window_tree();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].depth, 0);
    EXPECT_EQ(items[0].text.substr(0, items[0].text.find('|')), std::to_string(windows::GetDesktopWindow()));
    for (std::size_t i = 0; i < items.size(); ++i)
        ASSERT_EQ(items[i].data, std::int64_t(i));
    EXPECT_EQ(g_spy_item_counter, int(items.size()));

    const SpyTreeItem* t = item_of(items, top.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, std::to_string(top.id) + "|SpyTreeItems|a|b");
    EXPECT_EQ(t->depth, 1);
    const SpyTreeItem* hc = item_of(items, hidden_child.id);
    ASSERT_NE(hc, nullptr) << "a hidden child of a visible top-level window is listed";
    EXPECT_EQ(hc->depth, 2);
    EXPECT_EQ(hc->image, 10) << "a child without an icon";
    ASSERT_NE(item_of(items, grandchild.id), nullptr);
    EXPECT_EQ(item_of(items, grandchild.id)->depth, 3);
    EXPECT_EQ(item_of(items, hidden_top.id), nullptr);
    EXPECT_EQ(item_of(items, hidden_tops_child.id), nullptr);

    ASSERT_GE(t->image, 21) << "its own icon is appended";
    EXPECT_EQ(t->selected_image, t->image);
    ASSERT_LT(t->image, int(g_spy_image_list.size()));
    const ByteSet& bmp = g_spy_image_list[std::size_t(t->image)];
    ASSERT_EQ(bmp.size(), 54u + 16 * 16 * 4);
    EXPECT_EQ(bmp[28], 32) << "32 bits per pixel";
    EXPECT_EQ(ByteSet(bmp.begin() + 54, bmp.begin() + 57), (ByteSet{0xFF, 0, 0}))
        << "blue, as blue green red";

    const SpyTreeItem* u = item_of(items, unmanaged.id);
    ASSERT_NE(u, nullptr);
    EXPECT_GE(u->image, 21) << "a top-level window without an icon shows its program's";

    ASSERT_GE(g_spy_image_list.size(), 21u);
    EXPECT_EQ(spy_stored_image_list().size(), 21u);
    for (const ByteSet& b : spy_stored_image_list())
        EXPECT_EQ(b.size(), 54u + 1024);
}
