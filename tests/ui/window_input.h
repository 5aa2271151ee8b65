// The user's input as the window system delivers it, offscreen: a click goes through the window's
// platform queue (as an X button press and release do), a close request through the platform
// window's close (as the window manager's WM_DELETE_WINDOW does). UI thread only.
#pragma once
#define QTEST_QPA_MOUSE_HANDLING
#include "ui/element.h"

#include <QTest>
#include <QWindow>

namespace ui_test {

inline void system_click_widget(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

inline void system_click(const ui::Unit& control) {
    system_click_widget(control.element()->widget);
}

inline void system_close_request(const ui::Unit& window) {
    window.element()->widget->windowHandle()->close();
}

} // namespace ui_test
