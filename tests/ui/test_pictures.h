// Pictures the UI tests make: a PNG file of one colour.
#pragma once
#include "platform/text.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace ui_test {

inline ByteSet png_bytes(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return ByteSet(out.begin(), out.end());
}

} // namespace ui_test
