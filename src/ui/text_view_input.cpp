// The multi-line edit box's widget: keys, mouse, clipboard and menu (see text_view.h).
#include "ui/text_view.h"

#include "platform/codepage.h"
#include "ui/element.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace ui {
namespace {

constexpr std::size_t kUndoBytes = 64u << 20;

} // namespace

void TextView::copy() const {
    if (sel_end() > sel_start())
        QGuiApplication::clipboard()->setText(qs(doc_.substr(sel_start(), sel_end() - sel_start()), true));
}

// Straight from UTF-16 to GBK with CR LF line ends, in time linear in the text.
void TextView::paste() {
    if (read_only_) return;
    const QString s = QGuiApplication::clipboard()->text();
    type(codepage::wide_to_gbk_crlf(
        std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), std::size_t(s.size()))));
}

bool TextView::clipboard_has_text() const {
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    return m && m->hasText();
}

void TextView::type(const Text& t, EditKind kind) {
    if (read_only_) return;
    const std::size_t from = sel_start(), to = sel_end();
    if (from == to && t.empty()) return; // Backspace at the start, Delete at the end
    record_undo(from, to, t, kind);
    edit(from, to, t, true);
    move_caret(from + t.size(), false);
    undo_.open = undo_.valid && kind != EditKind::whole;
}

// One undo step per action, as the Windows edit control keeps it: typed characters, Backspace
// and Delete presses add to the open run of their kind; anything else starts a new step.
void TextView::record_undo(std::size_t from, std::size_t to, const Text& t, EditKind kind) {
    Undo& u = undo_;
    if (to - from > kUndoBytes || t.size() > kUndoBytes) {
        u = Undo(); // too big to keep a copy of
        return;
    }
    const bool run = u.valid && u.open && u.kind == kind;
    if (run && kind == EditKind::typing && from == to && from == u.at + u.inserted.size())
        u.inserted += t;
    else if (run && kind == EditKind::backspace && to == u.at) {
        u.removed.insert(0, doc_, from, to - from);
        u.at = from;
    } else if (run && kind == EditKind::del && from == u.at)
        u.removed.append(doc_, from, to - from);
    else
        u = {from, doc_.substr(from, to - from), t, kind, true, false};
    if (u.removed.size() > kUndoBytes || u.inserted.size() > kUndoBytes) u = Undo();
}

// Takes the last step back and keeps its reverse, so a second undo redoes it.
void TextView::undo() {
    if (!undo_.valid || read_only_) return;
    Undo u = std::move(undo_);
    edit(u.at, u.at + u.inserted.size(), u.removed, true);
    const std::size_t back = u.removed.size();
    undo_ = {u.at, std::move(u.inserted), std::move(u.removed), EditKind::whole, true, false};
    anchor_ = u.at;
    move_caret(u.at + back, true);
}

TextView::Row TextView::row_of_caret() const {
    Row r = row_of(caret_);
    if (caret_at_row_end_ && r.k > 0 && row_start(r) == caret_) --r.k;
    return r;
}

void TextView::move_caret_in_row(const Row& r, std::size_t pos, bool extend, bool keep_x) {
    move_caret(pos, extend, keep_x);
    if (pos == row_end(r) && wraps_after(r)) {
        caret_at_row_end_ = true;
        ensure_caret_visible(); // the upper row may be the one out of view
    }
}

// 0 blank, 1 a word's character (letters, digits, "_", double-byte characters), 2 any other.
int TextView::char_class(std::size_t p) const {
    auto c = static_cast<unsigned char>(doc_[p]);
    if (step(p) == 2 || std::isalnum(c) || c == '_') return 1;
    return c == ' ' || c == '\t' ? 0 : 2;
}

void TextView::select_word(std::size_t pos) {
    std::size_t line = line_of(pos), ls = lines_[line], le = line_content_end(line);
    std::size_t at = std::min(char_start(pos), le), a = at, b = at;
    if (at < le && char_class(at) == 1) {
        // The word's start, found forwards: GBK cannot be stepped backwards cheaply.
        a = ls;
        for (std::size_t p = ls; p < at; p = next_char(p))
            if (char_class(p) != 1) a = next_char(p);
        while (b < le && char_class(b) == 1)
            b = next_char(b);
    } else if (at < le) {
        b = next_char(at);
    }
    anchor_ = a;
    move_caret(b, true);
}

// Ctrl+Left and Ctrl+Right: to the start of the previous or next run of word or other
// characters, over blanks; at a line's edge to the neighbouring line.
std::size_t TextView::word_left(std::size_t pos) const {
    std::size_t ls = lines_[line_of(pos)];
    if (pos <= ls) return prev_char(pos);
    // Forwards from the line's start, as for a double click: the start of the last run before pos.
    std::size_t found = ls, run = ls;
    int prev = -1;
    for (std::size_t p = ls; p < pos; p = next_char(p)) {
        int k = char_class(p);
        if (k != prev) run = p;
        if (k != 0) found = run;
        prev = k;
    }
    return found;
}

std::size_t TextView::word_right(std::size_t pos) const {
    std::size_t le = line_content_end(line_of(pos));
    if (pos >= le) return next_char(pos);
    std::size_t p = pos;
    int k = char_class(p);
    if (k != 0)
        while (p < le && char_class(p) == k)
            p = next_char(p);
    while (p < le && char_class(p) == 0)
        p = next_char(p);
    return p;
}

// ---- events ----

bool TextView::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the box, not to a menu's shortcut.
        auto* k = static_cast<QKeyEvent*>(e);
        const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const bool typing = plain && !k->text().isEmpty() && k->text()[0].isPrint();
        static const int editing[] = {Qt::Key_Left,      Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,
                                      Qt::Key_Home,      Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                                      Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Enter};
        if (k == QKeySequence::Copy || k == QKeySequence::Paste || k == QKeySequence::Cut ||
            k == QKeySequence::SelectAll || k == QKeySequence::Undo || typing ||
            (plain && std::find(std::begin(editing), std::end(editing), k->key()) != std::end(editing))) {
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}
void TextView::keyPressEvent(QKeyEvent* e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (e == QKeySequence::Copy) return copy();
    if (e == QKeySequence::Cut) {
        copy();
        return type({});
    }
    if (e == QKeySequence::Paste) return paste();
    if (e == QKeySequence::SelectAll) {
        anchor_ = 0;
        return move_caret(doc_.size(), true);
    }
    if (e == QKeySequence::Undo) return undo();
    auto vertical = [&](int n) {
        Row r = row_of_caret();
        double x = desired_x_ >= 0 ? desired_x_ : caret_x();
        desired_x_ = x;
        for (; n > 0 && next_row(r); --n) {
        }
        for (; n < 0 && prev_row(r); ++n) {
        }
        auto [p, px] = enter_row(r, x);
        if (p < row_end(r) && x - px > advance(p, step(p), px) / 2) p += std::size_t(step(p));
        move_caret_in_row(r, p, shift, true);
    };
    const bool has_sel = anchor_ != caret_;
    switch (e->key()) {
    case Qt::Key_Left:
        if (e->modifiers() & Qt::ControlModifier) return move_caret(word_left(caret_), shift);
        return move_caret(!shift && has_sel ? sel_start() : prev_char(caret_), shift);
    case Qt::Key_Right:
        if (e->modifiers() & Qt::ControlModifier) return move_caret(word_right(caret_), shift);
        return move_caret(!shift && has_sel ? sel_end() : next_char(caret_), shift);
    case Qt::Key_Up:
        return vertical(-1);
    case Qt::Key_Down:
        return vertical(1);
    case Qt::Key_PageUp:
        scroll_rows(1 - visible_rows());
        return vertical(1 - visible_rows());
    case Qt::Key_PageDown:
        scroll_rows(visible_rows() - 1);
        return vertical(visible_rows() - 1);
    case Qt::Key_Home:
        return move_caret(e->modifiers() & Qt::ControlModifier ? 0 : row_start(row_of_caret()), shift);
    case Qt::Key_End: {
        if (e->modifiers() & Qt::ControlModifier) return move_caret(doc_.size(), shift);
        const Row r = row_of_caret();
        return move_caret_in_row(r, row_end(r), shift);
    }
    case Qt::Key_Backspace:
        if (!has_sel && !read_only_) anchor_ = prev_char(caret_);
        return type({}, has_sel ? EditKind::whole : EditKind::backspace);
    case Qt::Key_Delete:
        if (!has_sel && !read_only_) anchor_ = next_char(caret_);
        return type({}, has_sel ? EditKind::whole : EditKind::del);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return type("\r\n", EditKind::typing);
    case Qt::Key_Tab:
        return type("\t", EditKind::typing);
    default:
        break;
    }
    QString s = e->text();
    if (!s.isEmpty() && s[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        type(gb(s), EditKind::typing);
    else
        e->ignore();
}

void TextView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    drag_pt_ = e->position().toPoint();
    move_caret_in_row(row_at(drag_pt_), pos_at(drag_pt_), e->modifiers() & Qt::ShiftModifier);
}

void TextView::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return drag_timer_.stop();
    drag_pt_ = e->position().toPoint();
    if (drag_timer_.isActive())
        drag_to(drag_pt_); // the timer does the scrolling
    else
        drag_scroll();
}

void TextView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) drag_timer_.stop();
}

// The selection's end follows the mouse, held to the rows and columns the view shows.
void TextView::drag_to(const QPoint& pt) {
    const int bottom = std::min(viewport()->height(), kMargin + visible_rows() * line_h_) - 1;
    const QPoint in(std::clamp(pt.x(), 0, std::max(0, viewport()->width() - 1)),
                    std::clamp(pt.y(), kMargin, std::max(kMargin, bottom)));
    const Row r = row_at(in);
    caret_ = pos_at(in);
    caret_at_row_end_ = caret_ == row_end(r) && wraps_after(r);
    desired_x_ = -1;
    undo_.open = false;
    caret_on_ = true;
    viewport()->update();
}

// While the left button is held outside the view, each tick scrolls towards the mouse, the
// further out the faster, and the selection follows; without wrap sideways too.
void TextView::drag_scroll() {
    auto beyond = [](int v, int size) { return v < 0 ? v : v >= size ? v - size + 1 : 0; };
    const int dy = beyond(drag_pt_.y(), viewport()->height());
    const int dx = wrap_ ? 0 : beyond(drag_pt_.x(), viewport()->width());
    if (dy != 0) scroll_rows((dy < 0 ? -1 : 1) * (1 + std::abs(dy) / (2 * line_h_)));
    if (dx != 0) horizontalScrollBar()->setValue(hscroll_ + (dx < 0 ? -1 : 1) * (4 + std::abs(dx) / 2));
    drag_to(drag_pt_);
    if (dx == 0 && dy == 0)
        drag_timer_.stop();
    else if (!drag_timer_.isActive())
        drag_timer_.start();
}

void TextView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) select_word(pos_at(e->position().toPoint()));
}

// Wheel steps add up (touchpads and fine wheels send parts of a notch): what does not make a
// whole row yet is kept for the next step in the same direction. Sideways, a unit is a pixel.
void TextView::wheelEvent(QWheelEvent* e) {
    const bool pixels = !e->pixelDelta().isNull();
    const QPoint d = pixels ? e->pixelDelta() : e->angleDelta();
    if (d.y() != 0) {
        const int per_row =
            pixels ? line_h_ : std::max(1, 120 / std::max(1, QApplication::wheelScrollLines()));
        if ((wheel_rest_ < 0) != (d.y() < 0) || pixels != wheel_pixels_) wheel_rest_ = 0;
        wheel_pixels_ = pixels;
        wheel_rest_ += d.y();
        const int rows = wheel_rest_ / per_row;
        wheel_rest_ -= rows * per_row;
        if (rows != 0) scroll_rows(-rows);
    }
    if (d.x() != 0 && !wrap_) horizontalScrollBar()->setValue(hscroll_ - d.x());
    e->accept();
}

void TextView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    caret_on_ = true;
    blink_.start();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    blink_.stop();
    drag_timer_.stop();
    caret_on_ = false;
    viewport()->update();
}

void TextView::contextMenuEvent(QContextMenuEvent* e) {
    QMenu menu;
    const bool has_sel = anchor_ != caret_;
    auto add = [&](const char* caption, bool on, auto fn) {
        menu.addAction(QString::fromUtf8(caption), this, fn)->setEnabled(on);
    };
    add("撤消(&U)", undo_.valid && !read_only_, [this] { undo(); });
    menu.addSeparator();
    add("剪切(&T)", has_sel && !read_only_, [this] {
        copy();
        type({});
    });
    add("复制(&C)", has_sel, [this] { copy(); });
    add("粘贴(&P)", !read_only_ && clipboard_has_text(), [this] { paste(); });
    add("删除(&D)", has_sel && !read_only_, [this] { type({}); });
    menu.addSeparator();
    add("全选(&A)", !doc_.empty(), [this] {
        anchor_ = 0;
        move_caret(doc_.size(), true);
    });
    menu.exec(e->globalPos());
}

void TextView::inputMethodEvent(QInputMethodEvent* e) {
    if (!e->commitString().isEmpty()) type(gb(e->commitString()), EditKind::typing);
    if (preedit_ != e->preeditString()) {
        preedit_ = e->preeditString();
        viewport()->update();
    }
    e->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery q) const {
    switch (q) {
    case Qt::ImEnabled:
        return !read_only_;
    case Qt::ImCursorRectangle: {
        Row c = row_of_caret(), r = row_of(top_);
        int y = kMargin;
        for (; (r.line != c.line || r.k != c.k) && y < viewport()->height() && next_row(r); y += line_h_) {
        }
        double x = kMargin + caret_x() - (wrap_ ? 0 : hscroll_);
        return QRect(viewport()->pos() + QPoint(int(x), y), QSize(1, line_h_));
    }
    case Qt::ImFont:
        return font();
    default:
        return QAbstractScrollArea::inputMethodQuery(q);
    }
}

} // namespace ui
