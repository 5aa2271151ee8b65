// The built-in unit families and the picture decoding they share.
#include "ui/units.h"

#include <mutex>

namespace ui {

void register_builtin_units() {
    static std::once_flag once;
    std::call_once(once, [] {
        register_basic_units();
        register_tab_and_menu_units();
        register_editor_unit();
        register_drop_unit();
    });
}

QPixmap picture_pixmap(const ByteSet& bytes) {
    QPixmap p;
    if (!bytes.empty()) p.loadFromData(bytes.data(), uint(bytes.size()));
    return p;
}

} // namespace ui
