// Unit: every call runs on the UI thread (blocking when a value comes back).
#include "ui/element.h"

#include <utility>

namespace ui {

namespace {
template <class R, class F> R call(Element* e, R dflt, F f) {
    if (!e) return dflt;
    R r = std::move(dflt);
    run_on_ui([&] {
        if (e->alive()) r = f(*e);
    });
    return r;
}
template <class F> void call_void(Element* e, F f) {
    if (!e) return;
    run_on_ui([&] {
        if (e->alive()) f(*e);
    });
}
} // namespace

Text Unit::text() const {
    return call(e_, Text(), [&](Element& e) { return e.text(); });
}

void Unit::set_text(const Text& t) const {
    call_void(e_, [&](Element& e) { e.set_text(t); });
}

void Unit::set_text(Text&& t) const {
    call_void(e_, [&](Element& e) { e.take_text(std::move(t)); });
}

void Unit::add_text(const Text& t) const {
    call_void(e_, [&](Element& e) { e.add_text(t); });
}

bool Unit::visible() const {
    return call(e_, bool(false), [&](Element& e) { return e.visible(); });
}

void Unit::set_visible(bool v) const {
    call_void(e_, [&](Element& e) { e.set_visible(v); });
}

bool Unit::enabled() const {
    return call(e_, bool(false), [&](Element& e) { return e.enabled(); });
}

void Unit::set_enabled(bool v) const {
    call_void(e_, [&](Element& e) { e.set_enabled(v); });
}

void Unit::set_focus() const {
    call_void(e_, [&](Element& e) { e.set_focus(); });
}

std::uintptr_t Unit::handle() const {
    return call(e_, std::uintptr_t(0), [&](Element& e) { return e.handle(); });
}

std::int64_t Unit::get_int(std::string_view prop) const {
    return call(e_, std::int64_t(0), [&](Element& e) { return e.get_int(prop); });
}

void Unit::set_int(std::string_view prop, std::int64_t v) const {
    call_void(e_, [&](Element& e) { e.set_int(prop, v); });
}

Text Unit::get_text(std::string_view prop) const {
    return call(e_, Text(), [&](Element& e) { return e.get_text(prop); });
}

void Unit::set_prop_text(std::string_view prop, const Text& v) const {
    call_void(e_, [&](Element& e) { e.set_prop_text(prop, v); });
}

int Unit::sel_start() const {
    return call(e_, int(0), [&](Element& e) { return e.sel_start(); });
}

int Unit::sel_length() const {
    return call(e_, int(0), [&](Element& e) { return e.sel_length(); });
}

void Unit::set_selection(int start, int length) const {
    call_void(e_, [&](Element& e) { e.set_selection(start, length); });
}

Text Unit::selected_text() const {
    return call(e_, Text(), [&](Element& e) { return e.selected_text(); });
}

void Unit::replace_selection(const Text& t) const {
    call_void(e_, [&](Element& e) { e.replace_selection(t); });
}

void Unit::set_read_only(bool ro) const {
    call_void(e_, [&](Element& e) { e.set_read_only(ro); });
}

bool Unit::checked() const {
    return call(e_, bool(false), [&](Element& e) { return e.checked(); });
}

void Unit::set_checked(bool c) const {
    call_void(e_, [&](Element& e) { e.set_checked(c); });
}

int Unit::count() const {
    return call(e_, int(0), [&](Element& e) { return e.count(); });
}

int Unit::current() const {
    return call(e_, int(-1), [&](Element& e) { return e.current(); });
}

void Unit::set_current(int index) const {
    call_void(e_, [&](Element& e) { e.set_current(index); });
}

Text Unit::item(int index) const {
    return call(e_, Text(), [&](Element& e) { return e.item(index); });
}

void Unit::set_item(int index, const Text& t) const {
    call_void(e_, [&](Element& e) { e.set_item(index, t); });
}

int Unit::add_item(const Text& t, std::int64_t data) const {
    return call(e_, int(-1), [&](Element& e) { return e.add_item(t, data); });
}

void Unit::insert_item(int index, const Text& t, std::int64_t data) const {
    call_void(e_, [&](Element& e) { e.insert_item(index, t, data); });
}

void Unit::remove_item(int index) const {
    call_void(e_, [&](Element& e) { e.remove_item(index); });
}

void Unit::clear() const {
    call_void(e_, [&](Element& e) { e.clear(); });
}

std::int64_t Unit::item_data(int index) const {
    return call(e_, std::int64_t(0), [&](Element& e) { return e.item_data(index); });
}

void Unit::set_item_data(int index, std::int64_t data) const {
    call_void(e_, [&](Element& e) { e.set_item_data(index, data); });
}

bool Unit::item_checked(int index) const {
    return call(e_, bool(false), [&](Element& e) { return e.item_checked(index); });
}

void Unit::set_item_checked(int index, bool c) const {
    call_void(e_, [&](Element& e) { e.set_item_checked(index, c); });
}

void Unit::insert_column(int index, const Text& title, int width) const {
    call_void(e_, [&](Element& e) { e.insert_column(index, title, width); });
}

void Unit::remove_column(int index) const {
    call_void(e_, [&](Element& e) { e.remove_column(index); });
}

int Unit::column_count() const {
    return call(e_, int(0), [&](Element& e) { return e.column_count(); });
}

void Unit::set_column_width(int index, int width) const {
    call_void(e_, [&](Element& e) { e.set_column_width(index, width); });
}

Text Unit::cell(int row, int column) const {
    return call(e_, Text(), [&](Element& e) { return e.cell(row, column); });
}

void Unit::set_cell(int row, int column, const Text& t) const {
    call_void(e_, [&](Element& e) { e.set_cell(row, column, t); });
}

void Unit::load_tree(const std::vector<TreeItem>& items) const {
    call_void(e_, [&](Element& e) { e.load_tree(items); });
}

int Unit::add_tree_item(int parent, const Text& text, std::int64_t data, int image,
                        int selected_image) const {
    return call(e_, int(-1),
                [&](Element& e) { return e.add_tree_item(parent, text, data, image, selected_image); });
}

int Unit::tree_parent(int item) const {
    return call(e_, int(-1), [&](Element& e) { return e.tree_parent(item); });
}

std::vector<int> Unit::tree_children(int item) const {
    return call(e_, std::vector<int>(), [&](Element& e) { return e.tree_children(item); });
}

Text Unit::tree_text(int item) const {
    return call(e_, Text(), [&](Element& e) { return e.tree_text(item); });
}

void Unit::set_tree_text(int item, const Text& t) const {
    call_void(e_, [&](Element& e) { e.set_tree_text(item, t); });
}

std::int64_t Unit::tree_data(int item) const {
    return call(e_, std::int64_t(0), [&](Element& e) { return e.tree_data(item); });
}

int Unit::tree_current() const {
    return call(e_, int(-1), [&](Element& e) { return e.tree_current(); });
}

void Unit::set_tree_current(int item) const {
    call_void(e_, [&](Element& e) { e.set_tree_current(item); });
}

void Unit::expand(int item, bool open) const {
    call_void(e_, [&](Element& e) { e.expand(item, open); });
}

void Unit::set_image_list(const std::vector<ByteSet>& images) const {
    call_void(e_, [&](Element& e) { e.set_image_list(images); });
}

void Unit::set_picture(const ByteSet& picture) const {
    call_void(e_, [&](Element& e) { e.set_picture(picture); });
}

void Unit::set_grid_size(int rows, int columns) const {
    call_void(e_, [&](Element& e) { e.set_grid_size(rows, columns); });
}

void Unit::set_grid_cell(int row, int column, const Text& t) const {
    call_void(e_, [&](Element& e) { e.set_grid_cell(row, column, t); });
}

Text Unit::grid_cell(int row, int column) const {
    return call(e_, Text(), [&](Element& e) { return e.grid_cell(row, column); });
}

void Unit::merge_cells(int row, int column, int row_span, int column_span) const {
    call_void(e_, [&](Element& e) { e.merge_cells(row, column, row_span, column_span); });
}

void Unit::set_cell_colours(int row, int column, std::uint32_t fore_rgb, std::uint32_t back_rgb) const {
    call_void(e_, [&](Element& e) { e.set_cell_colours(row, column, fore_rgb, back_rgb); });
}

std::intptr_t Unit::sci(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) const {
    return call(e_, std::intptr_t(0), [&](Element& e) { return e.sci(msg, wparam, lparam); });
}

void Unit::set_period(int ms) const {
    call_void(e_, [&](Element& e) { e.set_period(ms); });
}

int Unit::window_state() const {
    return call(e_, int(0), [&](Element& e) { return e.window_state(); });
}

void Unit::set_window_state(int state) const {
    call_void(e_, [&](Element& e) { e.set_window_state(state); });
}

void Unit::close() const {
    call_void(e_, [&](Element& e) { e.close(); });
}

void Unit::popup(int x, int y) const {
    call_void(e_, [&](Element& e) { e.popup(x, y); });
}

void Unit::click(int index) const {
    call_void(e_, [&](Element& e) { e.click(index); });
}

std::string Unit::name() const {
    return e_ ? e_->name : std::string();
}
std::string Unit::type() const {
    return e_ ? e_->type : std::string();
}

int Unit::left() const {
    return call(e_, 0, [](Element& e) { return e.geometry().x(); });
}
int Unit::top() const {
    return call(e_, 0, [](Element& e) { return e.geometry().y(); });
}
int Unit::width() const {
    return call(e_, 0, [](Element& e) { return e.geometry().width(); });
}
int Unit::height() const {
    return call(e_, 0, [](Element& e) { return e.geometry().height(); });
}
void Unit::move(int x, int y, int w, int h) const {
    call_void(e_, [&](Element& e) { e.move(x, y, w, h); });
}

void Unit::set_rows(std::vector<std::vector<Text>> rows) const {
    call_void(e_, [&](Element& e) { e.set_rows(std::move(rows)); });
}

std::intptr_t Unit::sci_text_arg(unsigned msg, std::uintptr_t wparam, const std::string& utf8) const {
    return sci(msg, wparam, reinterpret_cast<std::intptr_t>(utf8.c_str()));
}

int Unit::fire(std::string_view event, std::int64_t arg1, std::int64_t arg2) const {
    return call(e_, 1, [&](Element& e) {
        Event ev;
        ev.name = std::string(event);
        ev.arg1 = arg1;
        ev.arg2 = arg2;
        return e.fire(ev);
    });
}

void Unit::register_drop_target(Unit target) const {
    call_void(e_, [&](Element& e) { e.register_drop_target(target.element()); });
}

void Unit::remove_tree_item(int item) const {
    call_void(e_, [&](Element& e) { e.remove_tree_item(item); });
}
int Unit::tree_image(int item) const {
    return call(e_, -1, [&](Element& e) { return e.tree_image(item); });
}
int Unit::tree_selected_image(int item) const {
    return call(e_, -1, [&](Element& e) { return e.tree_selected_image(item); });
}
void Unit::set_tree_image(int item, int image, int selected_image) const {
    call_void(e_, [&](Element& e) { e.set_tree_image(item, image, selected_image); });
}
void Unit::load_tree_block(const ByteSet& block) const {
    call_void(e_, [&](Element& e) { e.load_tree_block(block); });
}
int Unit::row_height(int row) const {
    return call(e_, 0, [&](Element& e) { return e.row_height(row); });
}
void Unit::set_row_height(int row, int height) const {
    call_void(e_, [&](Element& e) { e.set_row_height(row, height); });
}
int Unit::column_width(int column) const {
    return call(e_, 0, [&](Element& e) { return e.column_width(column); });
}
std::pair<int, int> Unit::measure_text(const Text& t) const {
    return call(e_, std::pair<int, int>(0, 0), [&](Element& e) { return e.measure_text(t); });
}

} // namespace ui
