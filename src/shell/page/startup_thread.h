// The start-up thread: welcome lines, change log, the ".js" file type and the menu bitmaps.
#pragma once
#include "platform/text.h"

#include <cstdint>

void shell_startup_thread();
// The welcome lines and the change log as they are appended (the maker's contact from settings).
Text shell_welcome_text();
Text shell_change_log();
// Puts the bitmap file beside item `position` (separators count) of menu `menu_index` of the
// main window's menu bar; false when there is no such item or no picture.
bool shell_set_menu_item_bitmap(std::uintptr_t window_handle, int menu_index, int position,
                                const Text& bitmap_file);
