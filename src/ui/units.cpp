// The built-in unit families and the picture decoding they share.
#include "ui/units.h"

#include <QByteArray>
#include <QJsonValue>

#include <map>
#include <mutex>

namespace ui {

// Registers the built-in unit types once per process and turns picture strings, picture bytes and
// colour numbers into Qt objects. Named pictures sit in one map behind a mutex: register_picture
// fills it, and picture_prop hands out copies, so replacing a picture later does not change bytes
// already given out.
void register_builtin_units() {
    static std::once_flag once;
    std::call_once(once, [] {
        register_basic_units();
        register_tab_and_menu_units();
        register_editor_unit();
        register_drop_unit();
        register_view_units();
        register_media_units();
    });
}

namespace {
std::mutex g_pictures_mutex;
std::map<std::string, ByteSet, std::less<>> g_pictures;
} // namespace

void register_picture(std::string_view name, std::string_view bytes) {
    std::lock_guard lock(g_pictures_mutex);
    g_pictures[std::string(name)] = ByteSet(bytes.begin(), bytes.end());
}

// "res:open" looks up the name "open". An unknown name, another prefix or a value that is not a
// string gives an empty set.
ByteSet picture_prop(const QJsonValue& v) {
    QString s = v.toString();
    if (s.startsWith("res:")) {
        std::lock_guard lock(g_pictures_mutex);
        auto it = g_pictures.find(s.mid(4).toStdString());
        return it == g_pictures.end() ? ByteSet() : it->second;
    }
    if (s.startsWith("base64:")) {
        QByteArray b = QByteArray::fromBase64(s.mid(7).toLatin1());
        return ByteSet(b.begin(), b.end());
    }
    return {};
}

// Red is the lowest byte: 0xFF8000 becomes red 0, green 128, blue 255. The top byte is ignored.
QColor colour_of(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QPixmap picture_pixmap(const ByteSet& bytes) {
    QPixmap p;
    if (!bytes.empty()) p.loadFromData(bytes.data(), uint(bytes.size()));
    return p;
}

std::optional<QCursor> picture_cursor(const ByteSet& bytes) {
    QPixmap p = picture_pixmap(bytes);
    if (p.isNull()) return std::nullopt;
    // A .cur file: reserved 0, type 2, count; the first directory entry holds the hot spot.
    auto u16 = [&](std::size_t at) { return int(bytes[at]) | int(bytes[at + 1]) << 8; };
    // 22 bytes are the 6-byte header and one 16-byte entry, so the reads up to offset 13 stay
    // inside. A hot spot outside the picture falls back to the middle.
    if (bytes.size() >= 22 && u16(0) == 0 && u16(2) == 2 && u16(4) >= 1) {
        int x = u16(10), y = u16(12);
        if (x < p.width() && y < p.height()) return QCursor(p, x, y);
    }
    return QCursor(p);
}

} // namespace ui
