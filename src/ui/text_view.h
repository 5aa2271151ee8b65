// The multi-line edit box's widget: a text view over the GBK bytes themselves (internal).
//
// Qt's text documents and Scintilla shape and lay out whole lines, so one 20 MB line or the
// wrapping of millions of lines took seconds to minutes. This view keeps the bytes as given
// ("\r\n" and all), an index of line starts, and measures characters from a per-character
// width table; it lays out only the lines it shows, so setting, appending and showing a text
// cost what the text's bytes cost once. Positions are GBK byte offsets throughout.
#pragma once
#include "platform/text.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace ui {

class TextView : public QAbstractScrollArea {
  public:
    explicit TextView(QWidget* parent);

    const Text& text() const { return doc_; }
    void set_text(const Text& t); // caret to the start, undo forgotten
    void set_text(Text&& t);
    void append(const Text& t); // caret to the end; the view follows once per turn of the loop
    // Replaces [from, to) by t; the caret goes after the inserted text.
    void replace(std::size_t from, std::size_t to, const Text& t);
    std::size_t line_count() const { return lines_.size(); }

    std::size_t sel_start() const { return std::min(anchor_, caret_); }
    std::size_t sel_end() const { return std::max(anchor_, caret_); }
    // Offsets are moved onto character boundaries (forward, as a "\r\n" counts as one).
    void set_selection(std::size_t anchor, std::size_t caret);

    void set_wrap(bool wrap);
    void set_read_only(bool ro) { read_only_ = ro; }
    bool read_only() const { return read_only_; }
    void scroll_to_end();

    std::function<void()> changed; // after every change of the text, the program's too

  protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;

  private:
    static constexpr int kMargin = 3;               // pixels around the text
    static constexpr std::size_t kMarkEvery = 2048; // bytes between a long line's checkpoints
    static constexpr int kDbcsTrails = 191;         // 0x40..0xFE

    // One line's layout: where its rows start (one row without wrap), checkpoints every few KB
    // (character boundaries with their x, so long lines are entered in the middle), its width.
    // An edit lays out again only around the change: rows from index `guessed` on are the rows
    // the line had before it (moved with the text after the change), taken as they are until
    // laid out (see settle); `tabbed[i]` tells whether a tab follows mark i before the next one (no
    // flags at all in a line without tabs).
    struct LineInfo {
        std::vector<std::size_t> rows;
        std::vector<std::pair<std::size_t, double>> marks;
        std::vector<bool> tabbed;
        double width = 0;
        std::size_t guessed = SIZE_MAX;
    };
    struct Row {
        std::size_t line = 0, k = 0;
    };

    // Bytes.
    int step(std::size_t p) const; // length of the character at p: 1 or 2
    std::size_t line_of(std::size_t pos) const;
    std::size_t line_content_end(std::size_t line) const; // before its "\r\n" / "\n"
    std::size_t char_start(std::size_t pos) const;        // the character holding pos
    std::size_t snap(std::size_t pos) const;
    std::size_t prev_char(std::size_t pos) const;
    std::size_t next_char(std::size_t pos) const;
    void edit(std::size_t from, std::size_t to, const Text& t, bool user);
    void text_replaced(); // after doc_ was given a new text

    // Measuring.
    void reset_metrics();
    double advance(std::size_t p, int n, double x) const;
    QChar char_at(std::size_t p, int n) const;
    double wrap_width() const;
    const LineInfo& info(std::size_t line) const;
    bool lay_out(LineInfo& li, std::size_t p, std::size_t e, std::size_t next_mark,
                 const std::function<bool(std::size_t)>& stop) const;
    // Without wrap every line's width is kept (widths_), so the horizontal range fits the widest.
    double measure(std::size_t p, std::size_t e, double x, bool* unknown = nullptr) const; // x after [p, e)
    void note_widths(std::size_t line, std::size_t removed, std::size_t added);
    void measure_lines(std::size_t first, std::size_t end);
    void note_widest_again();
    double widest() const;
    // After an edit of [from, to) by `added` bytes in line `line` (`removed` line breaks gone,
    // `added_lines` come): the layouts of the lines after it move, the edited line is laid out
    // again around the change only.
    void layouts_edited(std::size_t line, std::size_t removed, std::size_t added_lines, std::size_t from,
                        std::size_t to, std::size_t added);
    bool relayout(LineInfo& li, std::size_t line, std::size_t from, std::size_t to, std::size_t added) const;
    // Lays out a line's guessed rows until the row holding pos (SIZE_MAX: all) is known.
    const LineInfo& settle(std::size_t line, std::size_t pos) const;
    const LineInfo& settle(const Row& r) const; // until the end of row r is known
    void settle_for_edit(std::size_t line, std::size_t to) const;

    // Rows.
    Row row_of(std::size_t pos) const;
    bool next_row(Row& r) const;
    bool prev_row(Row& r) const;
    std::size_t row_start(const Row& r) const { return info(r.line).rows[r.k]; }
    std::size_t row_end(const Row& r) const;
    // The first character of a row at or left of x, with its x (x is the line's, before scrolling).
    std::pair<std::size_t, double> enter_row(const Row& r, double x) const;
    double x_of(std::size_t pos) const { return x_in_row(row_of(pos), pos); }
    double x_in_row(const Row& r, std::size_t pos) const;
    Row row_at(const QPoint& viewport_point) const;
    std::size_t pos_at(const QPoint& viewport_point) const;
    // A soft wrap's offset is the end of one row and the start of the next: the caret shows at
    // the end of the upper one after End, a click past that row's end, or Up/Down onto it.
    bool wraps_after(const Row& r) const { return r.k + 1 < settle(r).rows.size(); }
    Row row_of_caret() const;
    double caret_x() const { return x_in_row(row_of_caret(), caret_); }
    // move_caret() to pos in row r; at r's end before a soft wrap the caret stays on r.
    void move_caret_in_row(const Row& r, std::size_t pos, bool extend, bool keep_x = false);
    int visible_rows() const;
    std::size_t max_top() const;
    std::size_t max_top_guess() const;

    // View state.
    void move_caret(std::size_t pos, bool extend, bool keep_x = false);
    void ensure_caret_visible();
    void scroll_rows(int n);
    void later(); // scroll bars, the caret's visibility and a repaint, once per turn of the loop
    void update_scroll_bars();
    void copy() const;
    void paste();
    int char_class(std::size_t p) const;
    void select_word(std::size_t pos);
    std::size_t word_left(std::size_t pos) const;
    std::size_t word_right(std::size_t pos) const;
    // What an edit was, for undo: runs of typing, Backspace or Delete make one step each.
    enum class EditKind { typing, backspace, del, whole };
    void type(const Text& t, EditKind kind = EditKind::whole);
    void record_undo(std::size_t from, std::size_t to, const Text& t, EditKind kind);
    void undo();
    void drag_to(const QPoint& viewport_point);
    void drag_scroll();
    bool clipboard_has_text() const;

    Text doc_;
    std::vector<std::size_t> lines_{0}; // start offset of each line
    std::size_t anchor_ = 0, caret_ = 0;
    std::size_t top_ = 0; // the first row shown (a row start)
    int hscroll_ = 0;
    std::size_t vscale_ = 1; // bytes per step of the vertical bar
    double desired_x_ = -1;  // kept across up/down moves
    bool wrap_ = true, read_only_ = false, later_pending_ = false, follow_caret_ = false;
    bool caret_on_ = false;
    QTimer blink_;
    QString preedit_;                   // the input method's text being composed
    mutable double max_width_ = 0;      // the widest line, without wrap
    mutable bool widest_stale_ = false; // it shrank or went: found again when asked
    std::vector<float> widths_;         // each line's width, without wrap
    struct Undo {
        std::size_t at = 0;
        Text removed, inserted;
        EditKind kind = EditKind::whole;
        bool valid = false;
        bool open = false; // a run the next key of its kind extends; any caret move closes it
    } undo_;
    bool caret_at_row_end_ = false; // the caret at a soft wrap belongs to the upper row
    QTimer drag_timer_;             // scrolls while the left button is held outside the view
    QPoint drag_pt_;                // where the mouse was last seen in the drag
    int wheel_rest_ = 0;            // wheel units (or pixels) not yet scrolled
    bool wheel_pixels_ = false;     // ... counted in pixels

    // Metrics.
    double ascii_[128] = {};
    int ascii64_[128] = {}; // the same in 64ths of a pixel
    double other_ = 0, euro_ = 0, tab_ = 0;
    int line_h_ = 16, ascent_ = 12;
    mutable std::vector<float> dbcs_w_;       // per GBK double-byte code, -1 unmeasured
    mutable std::vector<char16_t> dbcs_char_; // its character
    mutable std::map<std::size_t, LineInfo> cache_;
    mutable double cached_wrap_width_ = -1;
};

} // namespace ui
