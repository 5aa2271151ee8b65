// Window functions against windows of our own on the test X server.
#include "platform/codepage.h"
#include "platform/x11/gdi.h"
#include "platform/x11/windows.h"
#include "platform/x11/x11_fixture.h"

#include <algorithm>
#include <memory>
#include <optional>

using namespace windows;
using x11_test::TestWindow;
using x11_test::WindowSpec;

namespace {

std::vector<HWND> children(HWND w) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

std::string title_of(HWND w) {
    char buf[256];
    GetWindowTextA(w, buf, 255);
    return buf;
}

std::string class_of(HWND w) {
    char buf[256];
    GetClassNameA(w, buf, 255);
    return buf;
}

BOOL collect(HWND w, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
    return true;
}

// Windows of tests running beside this one may pass over a point for a moment.
bool hit_soon(POINT p, HWND expected) {
    return x11_test::wait_for([&] { return WindowFromPoint(p) == expected; });
}

} // namespace

// The same answers read one call at a time and from a snapshot of the whole tree.
class WindowTree : public ::testing::TestWithParam<bool> {};

TEST_P(WindowTree, TopLevelWithChildrenClassTitleAndVisibility) {
    SKIP_WITHOUT_X11();
    // Test cases run side by side on one server: the class is this process's own.
    const std::string cls = "SpyTreeTest" + std::to_string(getpid());
    TestWindow top(WindowSpec{cls, "树 | test", 50, 60, 300, 200});
    TestWindow shown(WindowSpec{"", "", 5, 5, 40, 30, top.id});
    TestWindow hidden(WindowSpec{"", "", 60, 5, 40, 30, top.id, false});
    TestWindow grandchild(WindowSpec{"", "", 1, 1, 10, 10, shown.id});
    TestWindow hidden_top(WindowSpec{cls, "hidden", 0, 0, 50, 50, 0, false});

    std::optional<WindowSnapshot> snap;
    if (GetParam()) snap.emplace();

    EXPECT_EQ(FindWindowExA(0, 0, cls.c_str(), "树 | test"_gbk.c_str()), top.id);
    std::string lower = cls;
    lower[0] = 's';
    lower[3] = 't';
    EXPECT_EQ(FindWindowExA(0, 0, lower.c_str(), "HIDDEN"), hidden_top.id) << "class and title ignore case";
    EXPECT_EQ(FindWindowExA(0, 0, "NoSuchClass", nullptr), 0u);
    EXPECT_EQ(GetParent(top.id), 0u);
    EXPECT_EQ(GetParent(shown.id), top.id);
    EXPECT_EQ(GetAncestor(grandchild.id, GA_ROOT), top.id);
    EXPECT_EQ(GetAncestor(top.id, GA_ROOT), top.id);
    EXPECT_EQ(GetAncestor(top.id, GA_PARENT), GetDesktopWindow());
    // Topmost first: the later sibling is above.
    EXPECT_EQ(children(top.id), (std::vector<HWND>{hidden.id, shown.id}));
    EXPECT_EQ(children(shown.id), (std::vector<HWND>{grandchild.id}));

    // Read one call at a time, the desktop's list may change under the walk: read it again then.
    EXPECT_TRUE(x11_test::wait_for([&] {
        std::vector<HWND> desktop = children(GetDesktopWindow());
        return std::find(desktop.begin(), desktop.end(), top.id) != desktop.end();
    })) << "the client, not its frame";
    std::vector<HWND> enumerated;
    EnumWindows(collect, LPARAM(&enumerated));
    // Windows of other tests come and go between the two reads: compare what matters.
    EXPECT_NE(std::find(enumerated.begin(), enumerated.end(), top.id), enumerated.end());
    EXPECT_EQ(std::find(enumerated.begin(), enumerated.end(), shown.id), enumerated.end());
    std::vector<HWND> sorted = enumerated;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each window once";

    EXPECT_EQ(class_of(top.id), cls);
    EXPECT_EQ(title_of(top.id), "树 | test"_gbk);
    EXPECT_EQ(class_of(shown.id), "");
    EXPECT_EQ(title_of(shown.id), "");
    EXPECT_TRUE(IsWindowVisible(top.id));
    EXPECT_TRUE(IsWindowVisible(shown.id));
    EXPECT_TRUE(IsWindowVisible(grandchild.id));
    EXPECT_FALSE(IsWindowVisible(hidden.id));
    EXPECT_FALSE(IsWindowVisible(hidden_top.id));
    EXPECT_EQ(GetWindowLongA(shown.id, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(GetWindowLongA(top.id, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(GetClassLongA(top.id, GCW_ATOM), x11_test::Conn::get().atom(cls.c_str()));
    EXPECT_EQ(GetClassLongA(shown.id, GCW_ATOM), 0u) << "no class";
    EXPECT_EQ(DWORD(GetWindowLongA(top.id, GWL_HINSTANCE)), DWORD(GetWindowLongA(shown.id, GWL_HINSTANCE)))
        << "one client, one instance";

    RECT r;
    ASSERT_TRUE(GetWindowRect(shown.id, &r));
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.bottom - r.top, 30);
    RECT t;
    ASSERT_TRUE(GetWindowRect(top.id, &t));
    EXPECT_EQ(r.left - t.left, 5);
    EXPECT_EQ(r.top - t.top, 5);
    EXPECT_EQ(t.right - t.left, 300);
    POINT p{0, 0};
    ClientToScreen(shown.id, &p);
    EXPECT_EQ(p.x, r.left);

    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(shown.id, &pid), DWORD(getpid()));
    EXPECT_EQ(pid, DWORD(getpid()));
}

INSTANTIATE_TEST_SUITE_P(OneByOneAndSnapshot, WindowTree, ::testing::Bool());

TEST(Windows, WindowFromPointFindsTheInnermostMappedWindow) {
    SKIP_WITHOUT_X11();
    TestWindow top(WindowSpec{"SpyPointTest", "point", 400, 300, 200, 150});
    TestWindow child(WindowSpec{"", "", 20, 20, 60, 40, top.id});
    TestWindow inner(WindowSpec{"", "", 5, 5, 10, 10, child.id});
    TestWindow unmapped(WindowSpec{"", "", 100, 20, 60, 40, top.id, false});
    RECT r;
    ASSERT_TRUE(GetWindowRect(top.id, &r));
    EXPECT_TRUE(hit_soon({r.left + 26, r.top + 26}, inner.id));
    EXPECT_TRUE(hit_soon({r.left + 50, r.top + 50}, child.id));
    EXPECT_TRUE(hit_soon({r.left + 120, r.top + 30}, top.id)) << "an unmapped child is not hit";
    EXPECT_TRUE(hit_soon({r.left + 190, r.top + 140}, top.id));
    if (x11_test::Conn::get().window_manager() && r.top > 5) {
        EXPECT_TRUE(hit_soon({r.left + 50, r.top - 3}, top.id)) << "the frame's title bar gives its client";
    }
}

TEST(Windows, SmallIconIsTheNetWmIconPictureNearestSixteen) {
    SKIP_WITHOUT_X11();
    std::vector<std::uint32_t> icon{32, 32};
    icon.insert(icon.end(), 32 * 32, 0xFF00FF00); // green
    icon.insert(icon.end(), {16, 16});
    icon.insert(icon.end(), 16 * 16, 0xFFFF0000); // red
    WindowSpec spec{"SpyIconTest", "icon"};
    spec.net_wm_icon = icon;
    TestWindow with(spec);
    // Window managers put an icon on the windows they manage; a child window has none.
    TestWindow without(WindowSpec{"", "", 1, 1, 10, 10, with.id});

    EXPECT_EQ(SendMessageA(without.id, WM_GETICON, ICON_SMALL, 0), 0);
    auto pixel_of = [](gdi::HICON h) {
        gdi::HDC dc = gdi::CreateCompatibleDC(0);
        gdi::BITMAPINFO bi{};
        bi.bmiHeader = {40, 1, 1, 1, 32, 0, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        gdi::HBITMAP bm = gdi::CreateDIBSection(dc, &bi, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
        gdi::HGDIOBJ old = gdi::SelectObject(dc, bm);
        gdi::DrawIconEx(dc, 0, 0, h, 1, 1, 0, 0, gdi::DI_NORMAL);
        std::uint32_t v;
        std::memcpy(&v, bits, 4);
        gdi::SelectObject(dc, old);
        gdi::DeleteObject(bm);
        gdi::DeleteDC(dc);
        return v & 0xFFFFFF;
    };
    gdi::HICON small = gdi::HICON(SendMessageA(with.id, WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(small, 0u);
    EXPECT_EQ(pixel_of(small), 0xFF0000u);
    gdi::HICON big = gdi::HICON(SendMessageA(with.id, WM_GETICON, ICON_BIG, 0));
    ASSERT_NE(big, 0u);
    EXPECT_EQ(pixel_of(big), 0x00FF00u);
}

TEST(Windows, HideShowMaximiseMinimiseThroughTheWindowManager) {
    SKIP_WITHOUT_X11();
    TestWindow w(WindowSpec{"SpyShowTest", "show", 200, 200, 160, 100});
    ASSERT_TRUE(IsWindowVisible(w.id));
    EXPECT_TRUE(ShowWindow(w.id, SW_HIDE));
    EXPECT_TRUE(x11_test::wait_for([&] { return !IsWindowVisible(w.id); }));
    EXPECT_FALSE(ShowWindow(w.id, SW_SHOW));
    EXPECT_TRUE(x11_test::wait_for([&] { return IsWindowVisible(w.id) && GetParent(w.id) == 0; }));
    if (!x11_test::Conn::get().window_manager())
        GTEST_SKIP() << "maximise and minimise need a window manager";
    x11_test::wait_for([&] { return x11_test::Conn::get().has_property(w.id, "WM_STATE"); });

    EXPECT_TRUE(PostMessageA(w.id, WM_SYSCOMMAND, SC_MAXIMIZE, 0));
    EXPECT_TRUE(x11_test::wait_for([&] { return IsZoomed(w.id); }));
    EXPECT_TRUE(x11_test::wait_for([&] {
        RECT r;
        GetWindowRect(w.id, &r);
        return r.right - r.left > 600;
    }));
    ShowWindow(w.id, SW_RESTORE);
    EXPECT_TRUE(x11_test::wait_for([&] { return !IsZoomed(w.id); }));

    EXPECT_TRUE(PostMessageA(w.id, WM_SYSCOMMAND, 0xF021, 0)) << "low four bits ignored";
    EXPECT_TRUE(x11_test::wait_for([&] { return IsIconic(w.id); }));
    EXPECT_TRUE(IsWindowVisible(w.id)) << "a minimised window stays visible";
    ShowWindow(w.id, SW_RESTORE);
    EXPECT_TRUE(x11_test::wait_for([&] { return !IsIconic(w.id); }));
}

TEST(Windows, CloseSendsWmDeleteWindowToAnotherProcess) {
    SKIP_WITHOUT_X11();
    x11_test::ForeignWindow f("SpyCloseTest", "close me");
    ASSERT_NE(f.id, 0u);
    DWORD pid = 0;
    GetWindowThreadProcessId(f.id, &pid);
    EXPECT_EQ(pid, DWORD(f.pid));
    EXPECT_EQ(GetParent(f.child), f.id);
    EXPECT_TRUE(PostMessageA(f.id, WM_CLOSE, 0, 0));
    EXPECT_EQ(f.read_line(), "closed");
    EXPECT_FALSE(PostMessageA(0, WM_CLOSE, 0, 0));
    EXPECT_FALSE(PostMessageA(f.child, WM_CLOSE, 0, 0)) << "a child without WM_DELETE_WINDOW";
}

TEST(Windows, UnknownWindowsAnswerNothing) {
    SKIP_WITHOUT_X11();
    HWND bogus = 0x7FFFFFF0;
    char buf[8] = "x";
    RECT r;
    EXPECT_FALSE(IsWindow(bogus));
    EXPECT_EQ(GetWindowTextA(bogus, buf, 8), 0);
    EXPECT_EQ(buf[0], 0);
    EXPECT_FALSE(GetWindowRect(bogus, &r));
    EXPECT_EQ(GetWindow(bogus, GW_CHILD), 0u);
    EXPECT_EQ(GetWindowThreadProcessId(bogus, nullptr), 0u);
    EXPECT_FALSE(ShowWindow(bogus, SW_HIDE));
}

TEST(Windows, TitleIsCutWithoutSplittingACharacter) {
    SKIP_WITHOUT_X11();
    TestWindow w(WindowSpec{"SpyCutTest", "ab中文"});
    char buf[16];
    EXPECT_EQ(GetWindowTextA(w.id, buf, 4), 2) << "\"中\" does not fit in one byte";
    EXPECT_EQ(std::string(buf), "ab");
    EXPECT_EQ(GetWindowTextA(w.id, buf, 5), 4);
    EXPECT_EQ(std::string(buf), "ab中"_gbk);
}
