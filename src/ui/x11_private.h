// X11 services of the runtime: the window-manager check and the global hot key.
#pragma once
#include "ui/element.h"

class QMenuBar;

namespace ui {

// True when a window manager runs on the display the windows are shown on (minimise works).
bool x11_window_manager();
// The menu bar of a window element, made on first use.
QMenuBar* window_menu_bar(Element* window);

} // namespace ui
