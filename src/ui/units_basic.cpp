// Basic units: label, button, check and radio boxes, edit box, combo box, list box and check
// list, group box, progress bar, timer.
#include "ui/element.h"
#include "ui/units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace ui {
namespace {

// Wraps stock Qt widgets as elements and registers a factory for each type name. A constructor
// makes the Qt object under the parent's container, apply_props loads the template values, and Qt
// signals are passed on through fire(). Text crosses between the program and Qt through gb() and
// qs(), and the edit box converts its selection offsets as well. The combo box and the lists must
// tell the user's actions from the program's: the combo box does it by its choice of signals, the
// lists by a flag held up during program changes. The timer has no widget and lives by its QTimer
// alone.
Qt::Alignment align_of(int a) {
    switch (a) {
    case 1:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case 2:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// ---- label ----
class ClickLabel : public QLabel {
  public:
    // QLabel has no click signal of its own, so the release of the left button is turned into
    // "clicked" here. The element is kept as a plain pointer and is not owned.
    explicit ClickLabel(Element* e, QWidget* parent) : QLabel(parent), e_(e) {}

  protected:
    void mouseReleaseEvent(QMouseEvent* ev) override {
        QLabel::mouseReleaseEvent(ev);
        if (ev->button() == Qt::LeftButton) e_->fire("clicked");
    }

  private:
    Element* e_;
};

class LabelElement : public Element {
  public:
    LabelElement(QWidget* parent) {
        label_ = new ClickLabel(this, parent);
        widget = label_;
    }
    void apply_props(const QJsonObject& p) override {
        label_->setAlignment(align_of(p.value("align").toInt(0)));
        label_->setWordWrap(p.value("wrap").toBool(false));
        Element::apply_props(p);
    }
    Text text() const override { return gb(label_->text(), true); }
    void set_text(const Text& t) override { label_->setText(qs(t, true)); }
    // Fires the event directly, with no mouse event in between.
    void click(int) override { fire("clicked"); }

  private:
    QLabel* label_;
};

// ---- buttons ----
template <class W> class ButtonElement : public Element {
  public:
    // W must derive from QAbstractButton. Its clicked signal comes from the user and from click(),
    // but not from setChecked, so set_checked and the "checked" property stay silent.
    ButtonElement(QWidget* parent) {
        b_ = new W(parent);
        widget = b_;
        QObject::connect(b_, &QAbstractButton::clicked, [this] { fire("clicked"); });
    }
    void apply_props(const QJsonObject& p) override {
        if (p.contains("checked")) b_->setChecked(p.value("checked").toBool());
        Element::apply_props(p);
    }
    Text text() const override { return gb(b_->text()); }
    void set_text(const Text& t) override { b_->setText(qs(t)); }
    bool checked() const override { return b_->isChecked(); }
    void set_checked(bool c) override { b_->setChecked(c); }
    // Acts like a real press: a check box toggles, "clicked" fires, and a disabled button does
    // nothing.
    void click(int) override { b_->click(); }
    // Empty or undecodable bytes give a null pixmap, which takes the icon away.
    void set_picture(const ByteSet& pic) override { b_->setIcon(QIcon(picture_pixmap(pic))); }

  private:
    W* b_;
};

// ---- edit box: one line (QLineEdit); the multi-line box is unit_edit.cpp ----
class EditElement : public Element {
  public:
    // Echo mode and alignment are read from the spec here, the other properties in apply_props.
    // textChanged covers changes by the program as well as typing, so set_text with a new text
    // also fires "changed".
    EditElement(const ElementSpec& spec, QWidget* parent) {
        QJsonObject p = spec.props();
        line_ = new QLineEdit(parent);
        if (p.value("password").toBool()) line_->setEchoMode(QLineEdit::Password);
        line_->setAlignment(align_of(p.value("align").toInt(0)));
        QObject::connect(line_, &QLineEdit::textChanged, [this] { fire("changed"); });
        QObject::connect(line_, &QLineEdit::returnPressed, [this] { fire("return_pressed"); });
        widget = line_;
    }
    void apply_props(const QJsonObject& p) override {
        if (p.contains("read_only")) set_read_only(p.value("read_only").toBool());
        if (p.contains("max_length")) line_->setMaxLength(p.value("max_length").toInt());
        Element::apply_props(p);
    }
    Text text() const override { return gb(line_->text()); }
    void set_text(const Text& t) override { line_->setText(qs(t, true)); }
    // Goes through setText, so the cursor ends up behind the new text and any selection is lost.
    void add_text(const Text& t) override { line_->setText(line_->text() + qs(t, true)); }
    void set_read_only(bool ro) override { line_->setReadOnly(ro); }
    // Start and length of the selection in QString positions. Without a selection it is the cursor
    // position and 0, because Qt's selectionStart() would give -1.
    std::pair<int, int> qsel() const {
        if (line_->hasSelectedText()) return {line_->selectionStart(), int(line_->selectedText().size())};
        return {line_->cursorPosition(), 0};
    }
    int sel_start() const override { return gbk_offset(line_->text(), qsel().first); }
    // Converts both ends and subtracts, as the width in GBK depends on which characters are
    // selected: one Chinese character has n = 1 but takes two bytes.
    int sel_length() const override {
        auto [s, n] = qsel();
        QString t = line_->text();
        return gbk_offset(t, s + n) - gbk_offset(t, s);
    }
    // start and length come in the same units that sel_start and sel_length report. Both ends are
    // converted on their own for the same reason as there; a negative length selects up to the end
    // of the text.
    void set_selection(int start, int length) override {
        QString t = line_->text();
        int s = qt_offset(t, start);
        int e = length < 0 ? int(t.size()) : qt_offset(t, start + length);
        line_->setSelection(s, e - s);
    }
    Text selected_text() const override {
        auto [s, n] = qsel();
        return gb(line_->text().mid(s, n));
    }
    // Qt's insert replaces the selection, or puts the text in at the cursor when nothing is
    // selected.
    void replace_selection(const Text& t) override { line_->insert(qs(t, true)); }
    std::int64_t get_int(std::string_view p) const override {
        if (p == "read_only") return line_->isReadOnly();
        // The length of the converted text, which can differ from the number of characters in the
        // QString.
        if (p == "text_length") return std::int64_t(text().size());
        if (p == "line_count") return 1;
        return Element::get_int(p);
    }
    void set_int(std::string_view p, std::int64_t v) override {
        // Qt counts this limit in QString characters and cuts a longer text that is already in the
        // box.
        if (p == "max_length")
            line_->setMaxLength(int(v));
        else
            Element::set_int(p, v);
    }

  private:
    QLineEdit* line_ = nullptr;
};

// ---- combo box ----
// As on Windows, selection_changed and edit_changed tell of the user only: every item the user
// picks (the current one again included) notifies; the program clearing, adding, removing or
// choosing items (or setting the edit text) stays quiet. click(i) picks item i as the user would.
class ComboElement : public Element {
  public:
    ComboElement(const ElementSpec& spec, QWidget* parent) {
        c_ = new QComboBox(parent);
        // Editable unless the template says otherwise. This also decides whether lineEdit()
        // exists, and which way set_text goes.
        c_->setEditable(spec.props().value("editable").toBool(true));
        // Enter in the edit part does not add the typed text as an item.
        c_->setInsertPolicy(QComboBox::NoInsert);
        c_->setMaxVisibleItems(20);
        widget = c_;
    }
    // Meant to run once per element: a second run would append the items again and connect the
    // signals twice. Qt makes the first item added to an empty box the current one, so without
    // "current" the box starts on item 0.
    void apply_props(const QJsonObject& p) override {
        for (const QJsonValue& v : p.value("items").toArray())
            c_->addItem(v.toString());
        if (p.contains("current")) c_->setCurrentIndex(p.value("current").toInt());
        Element::apply_props(p);
        // Both signals come only from the user: `activated` from a pick in the popup, by keys or
        // by the wheel, even one that leaves the current item as it was; `textEdited` from typing.
        QObject::connect(c_, &QComboBox::activated, [this](int i) { fire("selection_changed", i); });
        // Null when the box is not editable; there is no typing to report then.
        if (QLineEdit* e = c_->lineEdit())
            QObject::connect(e, &QLineEdit::textEdited, [this] { fire("edit_changed"); });
    }
    Text text() const override { return gb(c_->currentText()); }
    // A box that is not editable can only show one of its items. The match is exact, and a text
    // that is not found gives -1, which leaves nothing chosen.
    void set_text(const Text& t) override {
        if (c_->isEditable())
            c_->setEditText(qs(t));
        else
            c_->setCurrentIndex(c_->findText(qs(t)));
    }
    int count() const override { return c_->count(); }
    int current() const override { return c_->currentIndex(); }
    void set_current(int i) override { c_->setCurrentIndex(i); }
    // setCurrentIndex does not emit activated, so the signal is emitted by hand. It therefore
    // fires even when item i was current already; an index out of range is ignored.
    void click(int i) override {
        if (i < 0 || i >= c_->count()) return;
        c_->setCurrentIndex(i);
        emit c_->activated(i);
    }
    Text item(int i) const override { return gb(c_->itemText(i)); }
    void set_item(int i, const Text& t) override { c_->setItemText(i, qs(t)); }
    // A negative index appends. The number is stored as the item's user data, where item_data
    // finds it.
    void insert_item(int i, const Text& t, std::int64_t d) override {
        c_->insertItem(i < 0 ? c_->count() : i, qs(t), QVariant(qlonglong(d)));
    }
    void remove_item(int i) override { c_->removeItem(i); }
    void clear() override { c_->clear(); }
    // Items from the template's "items" list carry no data and read as 0.
    std::int64_t item_data(int i) const override { return c_->itemData(i).toLongLong(); }
    void set_item_data(int i, std::int64_t d) override { c_->setItemData(i, QVariant(qlonglong(d))); }

  private:
    QComboBox* c_;
};

// ---- list box and check list ----
// As on Windows, selection_changed and check_changed tell of the user's changes only: the
// program adding, removing, clearing, selecting (set_current, select_prefix) or checking items
// stays quiet, so checking all items runs no handler per item. click(i) acts as the user.
class ListElement : public Element {
  public:
    ListElement(bool checkable, QWidget* parent) : checkable_(checkable) {
        l_ = new QListWidget(parent);
        widget = l_;
    }
    // The items, the selection mode and the current row are set before the signals are connected,
    // so filling the list runs no handler. Meant to run once, since each run appends and connects
    // again.
    void apply_props(const QJsonObject& p) override {
        for (const QJsonValue& v : p.value("items").toArray())
            insert_item(count(), gb(v.toString()), 0);
        if (p.value("multi_select").toBool()) l_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        if (p.contains("current")) set_current(p.value("current").toInt());
        Element::apply_props(p);
        // Qt emits this for changes by the program too, hence the test of quiet_. The row is -1
        // when no item is current any more.
        QObject::connect(l_, &QListWidget::currentRowChanged, [this](int i) {
            if (!quiet_) fire("selection_changed", i);
        });
        QObject::connect(l_, &QListWidget::itemDoubleClicked,
                         [this](QListWidgetItem* it) { fire("double_clicked", l_->row(it)); });
        // Qt reports a change of text, data or check state through this one signal. The flag drops
        // the program's changes, and checkable_ keeps a plain list from reporting checks.
        QObject::connect(l_, &QListWidget::itemChanged, [this](QListWidgetItem* it) {
            if (!quiet_ && checkable_) fire("check_changed", l_->row(it), it->checkState() == Qt::Checked);
        });
    }
    bool own_event(std::string_view ev) const override { return ev == "double_clicked"; }
    Text text() const override { return current() < 0 ? Text() : item(current()); }
    int count() const override { return l_->count(); }
    int current() const override { return l_->currentRow(); }
    // Qt emits the signal inside setCurrentRow, while the guard is still alive. An index of -1
    // clears the current item.
    void set_current(int i) override {
        Quiet q(quiet_);
        l_->setCurrentRow(i);
    }
    // Focus given by the program may make Qt choose a first current item: that is no selection.
    void set_focus() override {
        Quiet q(quiet_);
        l_->setFocus();
    }
    // l_->item(i) is null for an index out of range; this and the other item methods test it, so a
    // bad index reads as empty and writes nothing.
    Text item(int i) const override { return l_->item(i) ? gb(l_->item(i)->text()) : Text(); }
    void set_item(int i, const Text& t) override {
        Quiet q(quiet_); // a text change is an item change too, not a check
        if (l_->item(i)) l_->item(i)->setText(qs(t));
    }
    void insert_item(int i, const Text& t, std::int64_t d) override {
        Quiet q(quiet_);
        auto* it = new QListWidgetItem(qs(t));
        it->setData(Qt::UserRole, QVariant(qlonglong(d)));
        // The state must be set as well as the flag: Qt draws no check box for an item that has no
        // check state.
        if (checkable_) {
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
        // The list widget owns the item from here on.
        l_->insertItem(i < 0 ? l_->count() : i, it);
    }
    void remove_item(int i) override {
        // Taking out the current row makes Qt choose another one, which would otherwise look like
        // a selection by the user.
        Quiet q(quiet_);
        // takeItem gives the item back to the caller, so it is deleted here. For an index out of
        // range it returns null, and the delete does nothing.
        delete l_->takeItem(i);
    }
    void clear() override {
        Quiet q(quiet_);
        l_->clear();
    }
    std::int64_t item_data(int i) const override {
        return l_->item(i) ? l_->item(i)->data(Qt::UserRole).toLongLong() : 0;
    }
    void set_item_data(int i, std::int64_t d) override {
        // User data counts as an item change in Qt, so in a check list it would pass for a check.
        Quiet q(quiet_);
        if (l_->item(i)) l_->item(i)->setData(Qt::UserRole, QVariant(qlonglong(d)));
    }
    bool item_checked(int i) const override {
        return l_->item(i) && l_->item(i)->checkState() == Qt::Checked;
    }
    void set_item_checked(int i, bool c) override {
        Quiet q(quiet_);
        if (l_->item(i)) l_->item(i)->setCheckState(c ? Qt::Checked : Qt::Unchecked);
    }
    // A list box: item i is selected as the user would; a check list: item i's box is clicked.
    void click(int i) override {
        // There is no Quiet here on purpose of the rule above: the signals must reach the
        // handlers. Clicking the row that is current already changes nothing in Qt, so unlike the
        // combo box no event fires.
        QListWidgetItem* it = l_->item(i);
        if (!it) return;
        if (checkable_)
            it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        else
            l_->setCurrentRow(i);
    }
    std::int64_t get_int(std::string_view p) const override {
        // Asks which item lies just inside the top left corner of the view; -1 when the list is
        // empty.
        if (p == "top_index") return l_->indexAt(QPoint(1, 1)).row();
        return Element::get_int(p);
    }
    void set_int(std::string_view p, std::int64_t v) override {
        // An index without an item does not scroll and goes on to the base class.
        if (p == "top_index" && l_->item(int(v)))
            l_->scrollToItem(l_->item(int(v)), QAbstractItemView::PositionAtTop);
        else
            Element::set_int(p, v);
    }
    // Selects the first item that begins with the text (the list box's select-by-text).
    void set_prop_text(std::string_view p, const Text& v) override {
        if (p != "select_prefix") return Element::set_prop_text(p, v);
        // Case is ignored: with the items "Alpha", "beta" and "Bravo" the prefix "B" selects row
        // 1. When nothing matches, the selection stays as it was.
        QString prefix = qs(v);
        for (int i = 0; i < l_->count(); ++i)
            if (l_->item(i)->text().startsWith(prefix, Qt::CaseInsensitive)) {
                set_current(i);
                l_->scrollToItem(l_->item(i));
                return;
            }
    }

  private:
    QListWidget* l_;
    bool checkable_;
    // True while the program itself changes the list. It is set through Quiet, which puts the
    // former value back, so guarded methods may call one another, as set_prop_text and set_current
    // could.
    bool quiet_ = false;
};

// ---- group box (a container) ----
class GroupElement : public Element {
  public:
    GroupElement(QWidget* parent) {
        g_ = new QGroupBox(parent);
        widget = g_;
    }
    Text text() const override { return gb(g_->title()); }
    void set_text(const Text& t) override { g_->setTitle(qs(t)); }

  private:
    QGroupBox* g_;
};

// ---- progress bar ----
class ProgressElement : public Element {
  public:
    ProgressElement(QWidget* parent) {
        p_ = new QProgressBar(parent);
        p_->setRange(0, 100);
        p_->setValue(0);
        p_->setTextVisible(false);
        widget = p_;
    }
    // The range has to come before the value, because Qt ignores a value outside the range. With
    // max 500 and value 300, the reverse order would test 300 against the 0 to 100 of the
    // constructor and drop it. Without "value" the bar starts at its minimum.
    void apply_props(const QJsonObject& p) override {
        p_->setRange(p.value("min").toInt(0), p.value("max").toInt(100));
        p_->setValue(p.value("value").toInt(p_->minimum()));
        Element::apply_props(p);
    }
    std::int64_t get_int(std::string_view p) const override {
        if (p == "value" || p == "current") return p_->value();
        if (p == "min") return p_->minimum();
        if (p == "max") return p_->maximum();
        return Element::get_int(p);
    }
    // "value" and "current" are two names for one number. A new min or max that leaves the value
    // outside the range makes Qt reset the bar.
    void set_int(std::string_view p, std::int64_t v) override {
        if (p == "value" || p == "current")
            p_->setValue(int(v));
        else if (p == "min")
            p_->setMinimum(int(v));
        else if (p == "max")
            p_->setMaximum(int(v));
        else
            Element::set_int(p, v);
    }

  private:
    QProgressBar* p_;
};

// ---- timer ----
class TimerElement : public Element {
  public:
    // The timer belongs to owner and dies with it. No widget is set, so the methods below answer
    // from the timer instead.
    TimerElement(QWidget* owner) {
        t_ = new QTimer(owner);
        QObject::connect(t_, &QTimer::timeout, [this] { fire("tick"); });
    }
    // t_ is a QPointer and turns null when the owner deletes the timer.
    bool alive() const override { return t_ != nullptr; }
    // Only notes the period; the timer starts in events_bound.
    void apply_props(const QJsonObject& p) override { period_ = p.value("period").toInt(0); }
    // Started once its handler is bound, so a tick never finds it unbound.
    void events_bound() override { set_period(period_); }
    // Starting a running timer begins its period anew. Zero or less stops it, and the number is
    // still remembered, so set_enabled(true) does not start it then.
    void set_period(int ms) override {
        period_ = ms;
        if (ms <= 0)
            t_->stop();
        else
            t_->start(ms);
    }
    std::int64_t get_int(std::string_view p) const override {
        if (p == "period") return period_;
        return 0;
    }
    void set_int(std::string_view p, std::int64_t v) override {
        if (p == "period") set_period(int(v));
    }
    bool visible() const override { return false; }
    // A timer counts as enabled while it runs, so one with period 0 reads as disabled.
    bool enabled() const override { return t_ && t_->isActive(); }
    // Stopping leaves period_ alone, so that enabling again starts a full period of the same
    // length.
    void set_enabled(bool e) override {
        if (!e)
            t_->stop();
        else if (period_ > 0)
            t_->start(period_);
    }
    // Gives one extra tick at once; the running period is not disturbed.
    void click(int) override { fire("tick"); }

  private:
    QPointer<QTimer> t_;
    int period_ = 0;
};

// The widget that a new unit goes into; the page number lets a parent with several pages choose
// among them.
QWidget* area(Element* parent, const ElementSpec& spec) {
    return parent->container(spec.page());
}

} // namespace

void register_basic_units() {
    register_unit_type(
        "label", [](const ElementSpec& s, Element* p) { return std::make_unique<LabelElement>(area(p, s)); });
    register_unit_type("button", [](const ElementSpec& s, Element* p) {
        return std::make_unique<ButtonElement<QPushButton>>(area(p, s));
    });
    register_unit_type("check", [](const ElementSpec& s, Element* p) {
        return std::make_unique<ButtonElement<QCheckBox>>(area(p, s));
    });
    // Qt lets radio buttons with the same parent widget exclude one another, so the container they
    // are put in forms the group.
    register_unit_type("radio", [](const ElementSpec& s, Element* p) {
        return std::make_unique<ButtonElement<QRadioButton>>(area(p, s));
    });
    // The return type is spelled out because the two branches return different pointer types,
    // which a lambda cannot deduce.
    register_unit_type("edit", [](const ElementSpec& s, Element* p) -> std::unique_ptr<Element> {
        if (s.props().value("multiline").toBool(false)) return make_multiline_edit(s, area(p, s));
        return std::make_unique<EditElement>(s, area(p, s));
    });
    register_unit_type("combo", [](const ElementSpec& s, Element* p) {
        return std::make_unique<ComboElement>(s, area(p, s));
    });
    register_unit_type("list", [](const ElementSpec& s, Element* p) {
        return std::make_unique<ListElement>(false, area(p, s));
    });
    register_unit_type("check_list", [](const ElementSpec& s, Element* p) {
        return std::make_unique<ListElement>(true, area(p, s));
    });
    register_unit_type(
        "group", [](const ElementSpec& s, Element* p) { return std::make_unique<GroupElement>(area(p, s)); });
    register_unit_type("progress", [](const ElementSpec& s, Element* p) {
        return std::make_unique<ProgressElement>(area(p, s));
    });
    // The timer is owned by the window's own widget, not by the parent's container, so it lasts as
    // long as the window does.
    register_unit_type("timer", [](const ElementSpec& s, Element* p) {
        return std::make_unique<TimerElement>(p->window->window->widget);
    });
}

} // namespace ui
