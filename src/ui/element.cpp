// What every unit shares: geometry, visibility, common props and the input events.
#include "ui/element.h"
#include "ui/units.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

#include <vector>

namespace ui {
namespace {

int modifiers_of(Qt::KeyboardModifiers m) {
    int r = 0;
    if (m & Qt::ControlModifier) r |= 1;
    if (m & Qt::ShiftModifier) r |= 2;
    if (m & Qt::AltModifier) r |= 4;
    return r;
}

// Turns Qt's input events into the template's events of one element.
class InputFilter : public QObject {
  public:
    InputFilter(Element* e, QObject* parent, bool mouse, bool keys)
        : QObject(parent), e_(e), mouse_(mouse), keys_(keys) {}

  protected:
    bool eventFilter(QObject*, QEvent* ev) override {
        switch (ev->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return mouse_ ? mouse(static_cast<QMouseEvent*>(ev)) : false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return keys_ ? key(static_cast<QKeyEvent*>(ev)) : false;
        case QEvent::FocusIn:
            if (keys_) e_->fire("got_focus");
            return false;
        case QEvent::FocusOut:
            if (keys_) e_->fire("lost_focus");
            return false;
        default:
            return false;
        }
    }

  private:
    bool mouse(QMouseEvent* m) {
        const char* name = nullptr;
        bool left = m->button() == Qt::LeftButton;
        switch (m->type()) {
        case QEvent::MouseButtonPress:
            name = left ? "left_down" : "right_down";
            break;
        case QEvent::MouseButtonRelease:
            name = left ? "left_up" : "right_up";
            break;
        case QEvent::MouseButtonDblClick:
            name = "double_clicked";
            break;
        default:
            name = "mouse_move";
            break;
        }
        if (m->type() != QEvent::MouseMove && m->button() != Qt::LeftButton && m->button() != Qt::RightButton)
            return false;
        if (!e_->bound(name) || e_->own_event(name)) return false;
        Event ev;
        ev.name = name;
        QPoint p = m->position().toPoint();
        ev.arg1 = p.x();
        ev.arg2 = p.y();
        ev.arg3 = modifiers_of(m->modifiers());
        return e_->fire(ev) == 0;
    }

    bool key(QKeyEvent* k) {
        bool down = k->type() == QEvent::KeyPress;
        Event ev;
        ev.name = down ? "key_down" : "key_up";
        ev.arg1 = vk_from_qt(k->key());
        ev.arg2 = modifiers_of(k->modifiers());
        if (e_->bound(ev.name.c_str()) && e_->fire(ev) == 0) return true;
        if (down && !k->text().isEmpty() && k->text()[0].isPrint() && e_->bound("char")) {
            Event c;
            c.name = "char";
            c.text = gb(k->text());
            c.arg1 = c.text.empty() ? 0 : static_cast<unsigned char>(c.text[0]);
            if (e_->fire(c) == 0) return true;
        }
        return false;
    }

    Element* e_;
    bool mouse_, keys_;
};

// The mouse pointer of a control. Scroll areas show the viewport's own pointer.
void set_cursor_on(QWidget* w, const std::optional<QCursor>& c) {
    if (!w) return;
    std::vector<QWidget*> ws{w};
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) ws.push_back(area->viewport());
    for (QWidget* x : ws)
        if (c)
            x->setCursor(*c);
        else
            x->unsetCursor();
}

// A standard shape (Qt's numbering, 0 arrow .. 21 drag link); -1 gives the parent's pointer back.
void set_cursor_shape(QWidget* w, std::int64_t shape) {
    if (shape < 0)
        set_cursor_on(w, std::nullopt);
    else if (shape <= Qt::LastCursor && shape != Qt::BitmapCursor)
        set_cursor_on(w, QCursor(Qt::CursorShape(shape)));
}

// "res:<name>" or "base64:<data>" of a .cur or picture file; undecodable bytes change nothing.
void set_cursor_picture(QWidget* w, const QJsonValue& v) {
    if (auto c = picture_cursor(picture_prop(v))) set_cursor_on(w, c);
}

} // namespace

int vk_from_qt(int k) {
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return k < 0x80 ? k : 0;
    }
}

void Element::watch_input(QObject* w) {
    if (!w) return;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        // Mouse events arrive at the viewport, keys and focus at the area itself.
        area->viewport()->installEventFilter(new InputFilter(this, area->viewport(), true, false));
        area->installEventFilter(new InputFilter(this, area, false, true));
        return;
    }
    w->installEventFilter(new InputFilter(this, w, true, true));
}

void Element::apply_props(const QJsonObject& p) {
    if (!widget) return;
    if (p.contains("text")) set_text(gb(p.value("text").toString()));
    if (p.contains("enabled")) set_enabled(p.value("enabled").toBool(true));
    if (p.contains("tooltip")) widget->setToolTip(p.value("tooltip").toString());
    if (p.contains("font_size")) {
        QFont f = widget->font();
        f.setPixelSize(p.value("font_size").toInt(12));
        widget->setFont(f);
    }
    if (p.contains("cursor")) {
        QJsonValue c = p.value("cursor");
        if (c.isDouble())
            set_cursor_shape(widget, c.toInt());
        else
            set_cursor_picture(widget, c);
    }
    if (p.value("bold").toBool()) {
        QFont f = widget->font();
        f.setBold(true);
        widget->setFont(f);
    }
}

void Element::events_bound() {
    static const char* input_events[] = {"left_down",      "left_up",    "right_down", "right_up",
                                         "double_clicked", "mouse_move", "key_down",   "key_up",
                                         "char",           "got_focus",  "lost_focus"};
    for (const char* ev : input_events)
        if (bound(ev)) {
            watch_input(widget);
            if (bound("mouse_move") && widget) widget->setMouseTracking(true);
            return;
        }
}

bool Element::visible() const {
    return widget && widget->isVisible();
}
void Element::set_visible(bool v) {
    if (widget) widget->setVisible(v);
}
bool Element::enabled() const {
    return widget && widget->isEnabled();
}
void Element::set_enabled(bool v) {
    if (widget) widget->setEnabled(v);
}
QRect Element::geometry() const {
    return widget ? widget->geometry() : QRect();
}
void Element::move(int x, int y, int w, int h) {
    if (!widget) return;
    QRect g = widget->geometry();
    widget->setGeometry(x, y, w < 0 ? g.width() : w, h < 0 ? g.height() : h);
}
void Element::set_focus() {
    if (widget) widget->setFocus();
}
std::uintptr_t Element::handle() const {
    // Windows have their native id; asking a child for one would make it a native window, so
    // children answer a stable number of their own.
    if (widget && widget->isWindow()) return widget->winId();
    return reinterpret_cast<std::uintptr_t>(this);
}

std::pair<int, int> Element::measure_text(const Text& t) const {
    if (!widget) return {0, 0};
    QFontMetrics fm(widget->font());
    QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, qs(t, true));
    return {r.width(), r.height()};
}

std::int64_t Element::get_int(std::string_view p) const {
    QRect g = geometry();
    if (p == "x") return g.x();
    if (p == "y") return g.y();
    if (p == "w") return g.width();
    if (p == "h") return g.height();
    if (p == "visible") return visible();
    if (p == "enabled") return enabled();
    if (p == "font_size") return widget ? widget->font().pixelSize() : 0;
    if (p == "current") return current();
    if (p == "count") return count();
    if (p == "checked") return checked();
    if (p == "sel_start") return sel_start();
    if (p == "sel_length") return sel_length();
    bool own_cursor = widget && widget->testAttribute(Qt::WA_SetCursor);
    if (p == "cursor") return own_cursor ? widget->cursor().shape() : -1;
    if (p == "cursor_hot_x") return own_cursor ? widget->cursor().hotSpot().x() : -1;
    if (p == "cursor_hot_y") return own_cursor ? widget->cursor().hotSpot().y() : -1;
    return 0;
}

void Element::set_int(std::string_view p, std::int64_t v) {
    QRect g = geometry();
    if (p == "x")
        move(int(v), g.y(), g.width(), g.height());
    else if (p == "y")
        move(g.x(), int(v), g.width(), g.height());
    else if (p == "w")
        move(g.x(), g.y(), int(v), g.height());
    else if (p == "h")
        move(g.x(), g.y(), g.width(), int(v));
    else if (p == "visible")
        set_visible(v != 0);
    else if (p == "enabled")
        set_enabled(v != 0);
    else if (p == "current")
        set_current(int(v));
    else if (p == "checked")
        set_checked(v != 0);
    else if (p == "sel_start")
        set_selection(int(v), 0);
    else if (p == "sel_length")
        set_selection(sel_start(), int(v));
    else if (p == "read_only")
        set_read_only(v != 0);
    else if (p == "period")
        set_period(int(v));
    else if (p == "cursor")
        set_cursor_shape(widget, v);
    else if (p == "font_size" && widget) {
        QFont f = widget->font();
        f.setPixelSize(int(v));
        widget->setFont(f);
    }
}

Text Element::get_text(std::string_view p) const {
    if (p == "text") return text();
    if (p == "tooltip" && widget) return gb(widget->toolTip());
    return {};
}

void Element::set_prop_text(std::string_view p, const Text& v) {
    if (p == "text")
        set_text(v);
    else if (p == "tooltip" && widget)
        widget->setToolTip(qs(v));
    else if (p == "cursor")
        set_cursor_picture(widget, QJsonValue(QString::fromLatin1(v.data(), qsizetype(v.size()))));
}

} // namespace ui
