// The runtime's own side of a control: one Element per template element, living on the UI thread.
// Unit (runtime.h) marshals every call to these virtuals; a unit type overrides what it has.
#pragma once
#include "ui/runtime.h"

#include <QJsonArray>
#include <QColor>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QMenuBar;

namespace ui {

struct WindowRec;

// Text at the UI boundary: GBK <-> QString. `crlf` turns "\r\n" into "\n" and back (edit boxes).
QString qs(const Text& gbk, bool crlf = false);
Text gb(const QString& s, bool crlf = false);
QString qs_utf8(std::string_view utf8);
// Offsets: QString position <-> GBK byte offset of the same text.
int gbk_offset(const QString& s, int qpos);
int qt_offset(const QString& s, int gbk_pos);

class Element {
  public:
    virtual ~Element() = default;

    std::string name;
    std::string type;
    WindowRec* window = nullptr;
    Element* parent = nullptr;
    QPointer<QWidget> widget;                // null for units without a widget (timer, menu item, ...)
    std::map<std::string, Handler> handlers; // event name -> bound handler

    // Fires an event; returns the handler's result, or `dflt` when nothing is bound.
    int fire(Event& ev, int dflt = 1);
    int fire(const char* event, std::int64_t a1 = 0, std::int64_t a2 = 0, int dflt = 1);
    bool bound(const char* event) const { return handlers.count(event) != 0; }
    // False once the Qt object behind it has gone (its window was destroyed).
    virtual bool alive() const { return widget != nullptr; }
    // Events the unit raises itself (from Qt signals) rather than through the input filter.
    virtual bool own_event(std::string_view) const { return false; }

    // Called once after creation with the merged template props, then after events are bound.
    virtual void apply_props(const QJsonObject& props);
    virtual void events_bound();
    // Where children of this element go (tab controls: one area per page).
    virtual QWidget* container(int page) { return widget; }

    // Common properties; the defaults work on `widget`.
    virtual Text text() const { return {}; }
    virtual void set_text(const Text&) {}
    // set_text of a text the caller gives away; a unit holding big texts keeps it without a copy.
    virtual void take_text(Text&& t) { set_text(t); }
    virtual void add_text(const Text& t) { set_text(text() + t); }
    virtual bool visible() const;
    virtual void set_visible(bool v);
    virtual bool enabled() const;
    virtual void set_enabled(bool v);
    virtual QRect geometry() const;
    virtual void move(int x, int y, int w, int h);
    virtual void set_focus();
    virtual std::uintptr_t handle() const;
    virtual std::int64_t get_int(std::string_view prop) const;
    virtual void set_int(std::string_view prop, std::int64_t v);
    virtual Text get_text(std::string_view prop) const;
    virtual void set_prop_text(std::string_view prop, const Text& v);

    virtual int sel_start() const { return 0; }
    virtual int sel_length() const { return 0; }
    virtual void set_selection(int, int) {}
    virtual Text selected_text() const { return {}; }
    virtual void replace_selection(const Text&) {}
    virtual void set_read_only(bool) {}

    virtual bool checked() const { return false; }
    virtual void set_checked(bool) {}

    virtual int count() const { return 0; }
    virtual int current() const { return -1; }
    virtual void set_current(int) {}
    virtual Text item(int) const { return {}; }
    virtual void set_item(int, const Text&) {}
    virtual int add_item(const Text& t, std::int64_t data) {
        insert_item(count(), t, data);
        return count() - 1;
    }
    virtual void insert_item(int, const Text&, std::int64_t) {}
    virtual void remove_item(int) {}
    virtual void clear() {}
    virtual std::int64_t item_data(int) const { return 0; }
    virtual void set_item_data(int, std::int64_t) {}
    virtual bool item_checked(int) const { return false; }
    virtual void set_item_checked(int, bool) {}

    virtual void insert_column(int, const Text&, int) {}
    virtual void remove_column(int) {}
    virtual int column_count() const { return 0; }
    virtual void set_column_width(int, int) {}
    virtual Text cell(int, int) const { return {}; }
    virtual void set_cell(int, int, const Text&) {}
    virtual void set_rows(std::vector<std::vector<Text>>) {}

    virtual void load_tree(const std::vector<TreeItem>&) {}
    virtual int add_tree_item(int, const Text&, std::int64_t, int, int) { return -1; }
    virtual int tree_parent(int) const { return -1; }
    virtual std::vector<int> tree_children(int) const { return {}; }
    virtual Text tree_text(int) const { return {}; }
    virtual void set_tree_text(int, const Text&) {}
    virtual std::int64_t tree_data(int) const { return 0; }
    virtual int tree_current() const { return -1; }
    virtual void set_tree_current(int) {}
    virtual void expand(int, bool) {}
    virtual void remove_tree_item(int) {}
    virtual int tree_image(int) const { return -1; }
    virtual int tree_selected_image(int) const { return -1; }
    virtual void set_tree_image(int, int, int) {}
    virtual void load_tree_block(const ByteSet&) {}
    virtual void set_image_list(const std::vector<ByteSet>&) {}

    virtual void set_picture(const ByteSet&) {}

    virtual void set_grid_size(int, int) {}
    virtual void set_grid_cell(int, int, const Text&) {}
    virtual Text grid_cell(int, int) const { return {}; }
    virtual void merge_cells(int, int, int, int) {}
    virtual void set_cell_colours(int, int, std::uint32_t, std::uint32_t) {}
    virtual int row_height(int) const { return 0; }
    virtual void set_row_height(int, int) {}
    virtual int column_width(int) const { return 0; }
    // Size in pixels of a text, its lines one under the other, in the control's font.
    std::pair<int, int> measure_text(const Text& t) const;

    virtual std::intptr_t sci(unsigned, std::uintptr_t, std::intptr_t) const { return 0; }

    virtual void set_period(int) {}

    virtual int window_state() const { return 0; }
    virtual void set_window_state(int) {}
    virtual void close() {}

    virtual void popup(int, int) {}
    virtual void click(int) {}
    virtual void register_drop_target(Element*) {}

  protected:
    // Installs the filter that turns mouse, key and focus events of `w` into template events.
    void watch_input(QObject* w);
};

// A unit without a widget or a place on the window (drop target, file dialog): always there.
class InvisibleElement : public Element {
  public:
    bool alive() const override { return true; }
    bool visible() const override { return false; }
    QRect geometry() const override { return QRect(); }
    void move(int, int, int, int) override {}
};

// What a unit type's factory gets: the merged element record and its parent element.
struct ElementSpec {
    QJsonObject json; // type, name, x, y, w, h, parent, page, props, events
    std::string type() const { return json.value("type").toString().toStdString(); }
    std::string name() const { return json.value("name").toString().toStdString(); }
    int page() const { return json.value("page").toInt(-1); }
    QRect rect() const;
    QJsonObject props() const { return json.value("props").toObject(); }
};

using Factory = std::function<std::unique_ptr<Element>(const ElementSpec&, Element* parent)>;
// Unit types register themselves by their template type name.
void register_unit_type(const std::string& type, Factory f);
// A copy of the factory (empty when the type is unknown): registration may go on meanwhile.
Factory find_unit_type(const std::string& type);

// A loaded window: its elements by name.
struct WindowRec {
    std::string name;
    Element* window = nullptr;
    QMenuBar* menu_bar = nullptr;
    std::map<std::string, Element*> by_name;
};

// Keeps an element alive for the process (Units hold raw pointers) and indexes it by name.
Element* adopt(WindowRec* w, std::unique_ptr<Element> e);
// The window element (type "window") of a window record is made by the window unit.
std::unique_ptr<Element> make_window_element(const ElementSpec& spec, WindowRec* rec, bool is_main);
// Called by the window unit when its window has gone.
void window_destroyed(WindowRec* rec);

// A window is being loaded, so the UI thread will serve calls again: worker calls made before
// the next loop starts wait for it instead of being dropped as after the last loop ended.
void loop_will_follow();

// A picture prop: "res:<name>" (register_picture) or "base64:<data>"; empty when neither.
ByteSet picture_prop(const QJsonValue& v);
// Windows colour value 0x00BBGGRR -> QColor.
QColor colour_of(std::uint32_t bgr);

// Windows' virtual-key code of a Qt key; 0 when there is none.
int vk_from_qt(int qt_key);
// Props helpers.
inline QString prop_str(const QJsonObject& p, const char* k) {
    return p.value(k).toString();
}

} // namespace ui
