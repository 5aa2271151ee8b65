// The UI runtime: windows are data (templates), handlers are bound by name, and every property
// call is safe from any thread (it runs on the UI thread, blocking when a value comes back).
//
// Texts passed in and out are GBK (Text); control and handler names are UTF-8 literals from
// our sources. A page registers its template fragment and its handlers once at start:
//
//     ui::register_fragment("main", TOOLBOX_EMBEDDED(page_json));
//     ui::register_handler("on_json_format_clicked", on_json_format_clicked);
//
// and reads and writes controls by name:
//
//     Text s = ui::ctl("编辑框_Json文本").text();
//     ui::ctl("编辑框_状态").add_text("->>：完成\r\n"_gbk);
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

class Element; // the runtime's own object behind a control; opaque to pages

// Positions as the window's own states: 0 normal, 1 centred, 2 minimised, 3 maximised.
enum WindowState { kNormal = 0, kCentred = 1, kMinimised = 2, kMaximised = 3 };

// One tree item record of the block load: text, then depth (0 = top), image, data.
struct TreeItem {
    Text text;
    int depth = 0;
    int image = -1;
    int selected_image = -1;
    std::int64_t data = 0;
};

// A handle on a control, a menu item or a window. Cheap to copy; an unknown name gives a null
// handle whose calls do nothing and return empty values.
class Unit {
  public:
    Unit() = default;
    explicit Unit(Element* e) : e_(e) {}
    bool valid() const { return e_ != nullptr; }
    Element* element() const { return e_; }
    std::string name() const;
    std::string type() const;

    // Common properties.
    Text text() const; // caption, content or current item text, by unit type
    void set_text(const Text& t) const;
    void set_text(Text&& t) const;      // a temporary moves in: a big text is not copied on the UI thread
    void add_text(const Text& t) const; // edit box / editor: append at the end and scroll there
    bool visible() const;
    void set_visible(bool v) const;
    bool enabled() const;
    void set_enabled(bool v) const;
    int left() const;
    int top() const;
    int width() const;
    int height() const;
    void move(int x, int y, int w = -1, int h = -1) const;
    void set_focus() const;
    std::uintptr_t handle() const; // native window id where one exists, else a stable number

    // Named properties for what has no method here (unit-specific; see README.md).
    std::int64_t get_int(std::string_view prop) const;
    void set_int(std::string_view prop, std::int64_t v) const;
    Text get_text(std::string_view prop) const;
    void set_prop_text(std::string_view prop, const Text& v) const;

    // Edit boxes.
    int sel_start() const;
    int sel_length() const;
    void set_selection(int start, int length) const;
    Text selected_text() const;
    void replace_selection(const Text& t) const;
    void set_read_only(bool ro) const;

    // Check boxes, radio boxes, menu items.
    bool checked() const;
    void set_checked(bool c) const;

    // Combo box, list box, check list, report list (rows), tab control (pages).
    int count() const;
    int current() const; // -1 none
    void set_current(int index) const;
    Text item(int index) const;
    void set_item(int index, const Text& t) const;
    int add_item(const Text& t, std::int64_t data = 0) const; // returns its index
    void insert_item(int index, const Text& t, std::int64_t data = 0) const;
    void remove_item(int index) const;
    void clear() const;
    std::int64_t item_data(int index) const;
    void set_item_data(int index, std::int64_t data) const;
    bool item_checked(int index) const;
    void set_item_checked(int index, bool c) const;

    // Report-view list: columns and cells.
    void insert_column(int index, const Text& title, int width) const;
    void remove_column(int index) const;
    int column_count() const;
    void set_column_width(int index, int width) const;
    Text cell(int row, int column) const;
    void set_cell(int row, int column, const Text& t) const;
    // Many rows at once: each row is its cells; the view reads them lazily.
    void set_rows(std::vector<std::vector<Text>> rows) const;

    // Tree box: items are numbered by the runtime (index from 0 in load order; -1 none).
    void load_tree(const std::vector<TreeItem>& items) const; // one block, replaces all
    int add_tree_item(int parent, const Text& text, std::int64_t data = 0, int image = -1,
                      int selected_image = -1) const;
    int tree_parent(int item) const;
    std::vector<int> tree_children(int item) const; // -1: top-level items
    Text tree_text(int item) const;
    void set_tree_text(int item, const Text& t) const;
    std::int64_t tree_data(int item) const;
    int tree_current() const;
    void set_tree_current(int item) const;
    void expand(int item, bool open = true) const;
    void remove_tree_item(int item) const; // with its children
    int tree_image(int item) const;
    int tree_selected_image(int item) const; // the picture while the item is selected
    // Changes one item's pictures (indexes into the image list); -1 for selected_image = as image.
    void set_tree_image(int item, int image, int selected_image = -1) const;
    // The block form: per item its text, a zero byte, then five 32-bit little-endian integers
    // 0, 0, item data, 0, depth. Replaces all items.
    void load_tree_block(const ByteSet& block) const;
    void set_image_list(const std::vector<ByteSet>& images) const; // picture files (png, bmp, ico)
    // (A template gives the list as the tree's prop "images": ["res:<name>", ...].)

    // Mouse pointer of any control: set_prop_text("cursor", "res:<name>" or "base64:<data>") takes
    // a .cur (its hot spot) or .png file, set_int("cursor", n) a standard shape (README.md),
    // set_int("cursor", -1) the parent's pointer again; get_int("cursor") gives the shape.

    // Picture boxes and buttons with pictures: the bytes of a picture file.
    void set_picture(const ByteSet& picture) const;

    // Grid: rows and columns from 0 (get_int "rows", "columns", "current_row", "current_column").
    void set_grid_size(int rows, int columns) const;
    void set_grid_cell(int row, int column, const Text& t) const;
    Text grid_cell(int row, int column) const;
    // A span of 1 by 1 splits a merged cell again.
    void merge_cells(int row, int column, int row_span, int column_span) const;
    // Colours are Windows colour values, 0x00BBGGRR, as the pages give them.
    void set_cell_colours(int row, int column, std::uint32_t fore_rgb, std::uint32_t back_rgb) const;
    int row_height(int row) const;
    void set_row_height(int row, int height) const;
    int column_width(int column) const;

    // Size in pixels of a text (CR LF between lines) in the control's font: a drawing board's
    // text to draw, or whether a label's lines fit its box.
    std::pair<int, int> measure_text(const Text& t) const;

    // Code editor: raw Scintilla messages. Pointer arguments point into the caller's memory,
    // which stays valid for the call (the call blocks).
    std::intptr_t sci(unsigned msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) const;
    std::intptr_t sci_text_arg(unsigned msg, std::uintptr_t wparam, const std::string& utf8) const;

    // Timer: period in ms, 0 stops.
    void set_period(int ms) const;

    // Windows.
    int window_state() const;
    void set_window_state(int state) const;
    void close() const; // destroys the window (its destroyed event runs)

    // Menus: show a hidden top-level menu as a popup at screen position (or at the cursor).
    void popup(int x = -1, int y = -1) const;

    // Acts as the user would: a button or menu item is clicked, a tab control's page `index` is
    // clicked, a toolbar's button `index` is clicked, a combo box's or list box's item `index`
    // is picked, a check list's item `index` has its box clicked (its events run before this
    // returns).
    void click(int index = -1) const;
    // Runs the handler bound to `event` of this element; returns its result (1 when none is bound).
    int fire(std::string_view event, std::int64_t arg1 = 0, std::int64_t arg2 = 0) const;
    // Drop target: files dropped on `target` fire this element's "files_dropped" event.
    void register_drop_target(Unit target) const;

  private:
    Element* e_ = nullptr;
};

// Looks a control up by name in the main window (or in `window` when given).
Unit ctl(std::string_view name);
Unit ctl(std::string_view window, std::string_view name);
// The window element itself of a loaded window (null when it is not loaded).
Unit window(std::string_view window = "main");

// An event as a handler sees it.
struct Event {
    Unit source;
    std::string name;      // "clicked", "tick", ...
    std::int64_t arg1 = 0; // key code, item index, x, ... by event
    std::int64_t arg2 = 0;
    std::int64_t arg3 = 0;
    Text text;               // the typed character, the item text, ... by event
    std::vector<Text> files; // files dropped
};
// The return value matters only where an event says so (e.g. a key event returning 0 drops the key).
using Handler = std::function<int(Event&)>;

void register_handler(std::string_view name, Handler h);
// A fragment of a window template (JSON text, see README.md); fragments of one window merge.
void register_fragment(std::string_view window, std::string_view json);

// Loads a window from its registered template; fires its "created" event before returning.
// Modal windows run their own loop and return when closed.
Unit load_window(std::string_view window, bool modal = false);

// The application: create once on the main thread before loading windows.
void init(int& argc, char** argv);
int run_message_loop(); // until the main window is gone
void quit();
// Processes what is pending. Called from within a handler, it paints and serves other threads'
// calls, but other handlers and the user's input wait until that handler has returned.
void process_pending_messages();
bool on_ui_thread();
// Runs fn on the UI thread; blocks until done when called from another thread.
void run_on_ui(const std::function<void()>& fn);

// Message box: returns the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No), Windows' numbers.
constexpr int MB_OK = 0, MB_OKCANCEL = 1, MB_YESNO = 4;
constexpr int MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;
int message_box(const Text& text, const Text& title = {}, int flags = MB_OK);
// Tests set this to answer message boxes without showing them (records text and title).
void set_message_box_answerer(std::function<int(const Text& text, const Text& title, int flags)> f);

// Clipboard text.
Text clipboard_text();
void set_clipboard_text(const Text& t);

// File dialogs: empty text when cancelled. filter as "文本文件(*.txt)|*.txt|所有文件|*.*".
Text open_file_dialog(const Text& title, const Text& filter, const Text& initial_dir = {});
Text save_file_dialog(const Text& title, const Text& filter, const Text& default_name = {});
void set_file_dialog_answerer(std::function<Text(bool save, const Text& title)> f);

// Folder browser: empty text when cancelled.
Text browse_folder(const Text& prompt);
void set_folder_dialog_answerer(std::function<Text(const Text& prompt)> f);

// Pictures a template names as "res:<name>" (the bytes of a png, jpeg, bmp, ico, cur or gif file).
void register_picture(std::string_view name, std::string_view bytes);

// Global hot key on the X display; fires the "feedback" event of `receiver`. Returns an id, 0 on failure.
int register_hotkey(Unit receiver, unsigned modifiers, unsigned key);
void unregister_hotkey(int id);
constexpr unsigned MOD_ALT = 1, MOD_CONTROL = 2, MOD_SHIFT = 4;

// Threads: a worker that may use the property calls above.
void start_thread(std::function<void()> fn);

// Long work a handler does by design (formatting a 50 MB JSON text, a replace over a big
// text): `work` runs on a worker thread while the UI thread keeps painting and serving other
// threads' calls. No handler of the program's windows runs meanwhile: the user's input to them
// (clicks, keys, close requests) and every handler call (timer ticks, drops, calls from other
// threads, those of the work's own control calls included) wait, and run in the order they
// came as soon as the handler that called run_busy has returned. `work` reaches controls through
// Units as any worker does; called off the UI thread it runs in place. Returns false when `work`
// threw: the failure's text goes to *failure for the page to report as it reports its other
// failures, or, without `failure`, to a message box.
bool run_busy(const std::function<void()>& work, Text* failure = nullptr);
// For long work that must stay on the UI thread (a script engine's call): paints and serves
// other threads' calls, holding handlers and input as run_busy does; does nothing off the UI
// thread or when called again from what it runs.
void keep_window_alive();

} // namespace ui
