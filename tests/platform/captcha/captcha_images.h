// Captcha-like pictures for the recognition tests: a code in bold dark letters on a pale
// background crossed by two thin lines, as the bytes of an image file.
#pragma once
#include "platform/text.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>

namespace captcha_test {

inline void ensure_gui() {
    if (QCoreApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "captcha_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// format: what Qt writes, e.g. "PNG", "BMP", "JPG", "PPM".
inline ByteSet render_captcha(const std::string& code, const char* format = "PNG") {
    ensure_gui();
    int w = 20 + 20 * int(code.size());
    QImage im(w, 36, QImage::Format_RGB32);
    im.fill(QColor(230, 240, 250));
    QPainter p(&im);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 200), 1));
    p.drawLine(0, 10, w, 30);
    p.drawLine(0, 30, w, 5);
    QFont f("DejaVu Sans");
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(40, 40, 90));
    p.drawText(im.rect(), Qt::AlignCenter, QString::fromStdString(code));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    im.save(&buffer, format);
    return ByteSet(bytes.begin(), bytes.end());
}

} // namespace captcha_test
