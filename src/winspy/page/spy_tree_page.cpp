// The window tree box of the "窗口探测" page: filling, search and the popup menu's operations.
#include "platform/codepage.h"
#include "winspy/page/spy_page.h"

#include <cstdlib>

namespace {

bool g_filling = false; // a refresh clicked while the walk processes events waits for it

HWND current_handle() {
    return spy_item_handle(ui::ctl("树型框_窗口").text());
}

} // namespace

HWND spy_item_handle(const Text& item_text) {
    return HWND(std::strtoull(spy_split_bar(item_text)[0].c_str(), nullptr, 10));
}

void spy_fill_window_tree() {
    if (g_filling) return;
    g_filling = true;
    ui::Unit tree = ui::ctl("树型框_窗口");
    tree.clear();
    tree.set_image_list(spy_stored_image_list());
    g_spy_pending_events = [] { ui::process_pending_messages(); };
    std::vector<SpyTreeItem> items = spy_collect_window_tree();
    g_spy_pending_events = nullptr;
    std::vector<ui::TreeItem> block;
    block.reserve(items.size());
    for (SpyTreeItem& it : items)
        block.push_back({std::move(it.text), it.depth, it.image, it.selected_image, it.data});
    // The grown list once, after the walk: the items are loaded in one block anyway.
    tree.set_image_list(g_spy_image_list);
    tree.load_tree(block);
    tree.expand(0);
    tree.set_tree_current(0);
    g_filling = false;
}

int on_spy_find_clicked(ui::Event&) {
    Text search = ui::ctl("编辑框_搜索").text();
    if (search.empty()) {
        ui::message_box("请输入要查找的窗口句柄或类名或标题！"_gbk);
        return 1;
    }
    ui::Unit tree = ui::ctl("树型框_窗口");
    int n = tree.count();
    bool found = false;
    for (int i = 0; i < n && !found; ++i) {
        ui::process_pending_messages();
        std::vector<Text> parts = spy_split_bar(tree.tree_text(i));
        if (parts[0] == search || (parts.size() > 1 && parts[1] == search) ||
            (parts.size() >= 3 && parts[2] == search)) {
            tree.set_tree_current(i);
            found = true;
        }
    }
    if (!found) ui::message_box("没有搜索到相关窗口！"_gbk);
    tree.set_focus();
    return 1;
}

int on_spy_tree_right_down(ui::Event&) {
    ui::ctl("窗口探测_菜单").popup();
    return 1;
}

int on_spy_refresh_tree_menu(ui::Event&) {
    spy_fill_window_tree();
    return 1;
}

int on_spy_minimize_menu(ui::Event&) {
    // 0xF021, as the page has always sent it; the low four bits are ignored.
    windows::PostMessageA(current_handle(), windows::WM_SYSCOMMAND, 0xF021, 0);
    return 1;
}

int on_spy_maximize_menu(ui::Event&) {
    windows::PostMessageA(current_handle(), windows::WM_SYSCOMMAND, windows::SC_MAXIMIZE, 0);
    return 1;
}

int on_spy_close_window_menu(ui::Event&) {
    windows::PostMessageA(current_handle(), windows::WM_CLOSE, 0, 0);
    return 1;
}

int on_spy_hide_window_menu(ui::Event&) {
    windows::ShowWindow(current_handle(), windows::SW_HIDE);
    return 1;
}
