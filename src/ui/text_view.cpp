// The multi-line edit box's widget: see text_view.h.
#include "ui/text_view.h"

#include "platform/codepage.h"
#include "ui/element.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>

namespace ui {
namespace {

// Reaching this count makes info() drop the whole cache, which limits memory when a long text is
// scrolled through.
constexpr std::size_t kCachedLines = 4096;
constexpr std::size_t kNeedsBar = 256u << 10; // bytes no edit box shows without scrolling

bool is_lead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

} // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // paintEvent() fills the whole viewport itself, so a background fill by Qt would be wasted.
    viewport()->setAutoFillBackground(false);
    reset_metrics();
    blink_.setInterval(530);
    QObject::connect(&blink_, &QTimer::timeout, this, [this] {
        caret_on_ = !caret_on_;
        viewport()->update();
    });
    drag_timer_.setInterval(50);
    QObject::connect(&drag_timer_, &QTimer::timeout, this, [this] { drag_scroll(); });
    QScrollBar* v = verticalScrollBar();
    // This signal comes after the slider position has moved but before the value follows. The bar
    // counts bytes, so its own steps would land inside rows; top_ is worked out in rows here and
    // written back below.
    QObject::connect(v, &QAbstractSlider::actionTriggered, this, [this, v](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            scroll_rows(1);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            scroll_rows(-1);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            scroll_rows(visible_rows() - 1);
            // One row of the old page stays in view: with 20 visible rows the view moves by 19.
            break;
        case QAbstractSlider::SliderPageStepSub:
            scroll_rows(1 - visible_rows());
            break;
        case QAbstractSlider::SliderToMinimum:
            top_ = 0;
            break;
        case QAbstractSlider::SliderToMaximum:
            top_ = max_top();
            break;
        case QAbstractSlider::SliderMove: {
            // Turns the scaled slider position back into a byte offset, which is then pulled back
            // to the start of its row.
            std::size_t at = std::min(std::size_t(v->sliderPosition()) * vscale_, doc_.size());
            top_ = std::min(row_start(row_of(at)), max_top());
            break;
        }
        default:
            return;
        }
        // Overrides the position Qt chose, so the bar's value agrees with the row start in top_.
        v->setSliderPosition(int(top_ / vscale_));
        viewport()->update();
    });
    QObject::connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int x) {
        hscroll_ = x;
        viewport()->update();
    });
}

// ---- bytes ----

int TextView::step(std::size_t p) const {
    // Length of the character starting at p, which must be inside the text and on a boundary. C4
    // E3 gives 2; C4 followed by a newline gives 1, so a stray lead byte cannot swallow a line
    // end.
    if (is_lead(static_cast<unsigned char>(doc_[p])) && p + 1 < doc_.size()) {
        auto t = static_cast<unsigned char>(doc_[p + 1]);
        if (t >= 0x40 && t <= 0xFE) return 2;
    }
    return 1;
}

std::size_t TextView::line_of(std::size_t pos) const {
    return std::size_t(std::upper_bound(lines_.begin(), lines_.end(), pos) - lines_.begin()) - 1;
}

std::size_t TextView::line_content_end(std::size_t line) const {
    std::size_t s = lines_[line];
    std::size_t e = line + 1 < lines_.size() ? lines_[line + 1] : doc_.size();
    if (e > s && doc_[e - 1] == '\n') {
        --e;
        if (e > s && doc_[e - 1] == '\r') --e;
    }
    return e;
}

// GBK cannot be read backwards (trail bytes look like leads and letters), so the scan starts
// from a known boundary: after a byte below 0x40 nearby, else a checkpoint of the line.
std::size_t TextView::char_start(std::size_t pos) const {
    // Finds the start of the character that covers pos. For C4 E3 BA C3 and pos 3, the walk from 0
    // steps to 2, and the next step would pass 3, so the answer is 2.
    if (pos >= doc_.size()) return doc_.size();
    std::size_t line = line_of(pos), ls = lines_[line], sync = ls;
    std::size_t limit = pos > ls + 256 ? pos - 256 : ls;
    // A byte below 0x40 is neither a lead nor a trail in step(), so the byte after it must start a
    // character.
    for (std::size_t q = pos; q > limit; --q)
        if (static_cast<unsigned char>(doc_[q - 1]) < 0x40) {
            sync = q;
            break;
        }
    // Nothing was found within 256 bytes and the line start is farther off, so the last layout
    // mark at or before pos is used. lay_out() places marks on character boundaries, which makes
    // them valid starting points.
    if (sync == ls && pos - ls > 256) {
        const auto& m = info(line).marks;
        auto it = std::upper_bound(
            m.begin(), m.end(), pos,
            [](std::size_t v, const std::pair<std::size_t, double>& e) { return v < e.first; });
        if (it != m.begin()) sync = std::max(sync, std::prev(it)->first);
    }
    for (std::size_t p = sync;;) {
        int n = step(p);
        if (p + std::size_t(n) > pos) return p;
        p += std::size_t(n);
    }
}

// Moves forward to a position where a caret may stand. Inside a two-byte character it goes to the
// end: snap(1) on C4 E3 gives 2. Between "\r" and "\n" it goes past both.
std::size_t TextView::snap(std::size_t pos) const {
    if (pos >= doc_.size()) return doc_.size();
    std::size_t b = char_start(pos);
    if (b != pos) pos = b + std::size_t(step(b));
    if (pos > 0 && pos < doc_.size() && doc_[pos - 1] == '\r' && doc_[pos] == '\n') ++pos;
    return pos;
}

std::size_t TextView::prev_char(std::size_t pos) const {
    if (pos == 0) return 0;
    // "\r\n" is stepped over as one unit here and in next_char(), so the caret does not stop
    // between the two bytes.
    if (doc_[pos - 1] == '\n' && pos >= 2 && doc_[pos - 2] == '\r') return pos - 2;
    return char_start(pos - 1);
}

std::size_t TextView::next_char(std::size_t pos) const {
    if (pos >= doc_.size()) return doc_.size();
    if (doc_[pos] == '\r' && pos + 1 < doc_.size() && doc_[pos + 1] == '\n') return pos + 2;
    return pos + std::size_t(step(pos));
}

// The one place the text changes: bytes, line index, layouts, undo, positions, the event.
void TextView::edit(std::size_t from, std::size_t to, const Text& t, bool user) {
    from = std::min(from, doc_.size());
    to = std::clamp(to, from, doc_.size());
    if (!user) undo_ = Undo(); // the user's edits were recorded by record_undo() before
    std::size_t line = line_of(from);
    // Called while the text and the line index are still the old ones; to is an offset in the old
    // text.
    settle_for_edit(line, to);
    // The line starts in (from, to] disappear, since the newline before each is being removed. In
    // "ab\ncd\nef", with starts {0, 3, 6}, replacing [1, 4) by "X\n" drops 3, moves 6 to 5 and
    // adds a new 3, giving {0, 3, 5}.
    auto first = std::upper_bound(lines_.begin(), lines_.end(), from);
    auto last = std::upper_bound(first, lines_.end(), to);
    const std::size_t removed = std::size_t(last - first);
    const std::ptrdiff_t delta = std::ptrdiff_t(t.size()) - std::ptrdiff_t(to - from);
    // Done before the erase below, which invalidates these iterators. Delta is signed because an
    // edit can shorten the text.
    for (auto it = last; it != lines_.end(); ++it)
        *it = std::size_t(std::ptrdiff_t(*it) + delta);
    std::vector<std::size_t> fresh;
    for (const char* p = t.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', t.size() - std::size_t(p - t.data())))); ++p)
        fresh.push_back(from + std::size_t(p - t.data()) + 1);
    auto at = lines_.erase(first, last);
    lines_.insert(at, fresh.begin(), fresh.end());
    if (from == doc_.size())
        doc_ += t;
    else
        doc_.replace(from, to - from, t);
    layouts_edited(line, removed, fresh.size(), from, to, t.size());
    note_widths(line, removed, fresh.size());
    // Positions at or after the replaced range move with the text, and those inside it fall back
    // to its start. An insertion exactly at the caret pushes the caret behind the new text,
    // because from equals to.
    auto shift = [&](std::size_t& p) {
        if (p >= to)
            p = std::size_t(std::ptrdiff_t(p) + delta);
        else if (p > from)
            p = from;
    };
    shift(anchor_);
    shift(caret_);
    shift(top_);
    // Rows of the lines above the edit stay; the first row shown needs looking at only when the
    // edit is in its line or above it (a log growing below the view costs nothing here).
    if (line_of(top_) >= line) top_ = row_start(row_of(top_));
    later();
    // Called last, when text, line index and positions agree, so the callback can query the view.
    if (changed) changed();
}

void TextView::set_text(const Text& t) {
    Text().swap(doc_); // the old text goes before the new one comes: one text's memory at a time
    doc_ = t;
    text_replaced();
}

void TextView::set_text(Text&& t) {
    doc_ = std::move(t);
    text_replaced();
}

void TextView::text_replaced() {
    // An empty text still has one line, starting at 0. A newline at the very end adds an empty
    // last line that starts at the text's size.
    lines_.assign(1, 0);
    const char* b = doc_.data();
    const char* e = b + doc_.size();
    for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(e - p)))); ++p)
        lines_.push_back(std::size_t(p - b) + 1);
    anchor_ = caret_ = top_ = 0;
    caret_at_row_end_ = false;
    hscroll_ = 0;
    // Cached layouts hold byte positions of the old text, so none may survive the change.
    cache_.clear();
    undo_ = Undo();
    note_widest_again();
    later();
    if (changed) changed();
}

void TextView::append(const Text& t) {
    edit(doc_.size(), doc_.size(), t, false);
    anchor_ = caret_ = doc_.size();
    // Takes effect although edit() has already called later(): the queued call reads the flag when
    // it runs, not when it is posted.
    follow_caret_ = true;
}

void TextView::replace(std::size_t from, std::size_t to, const Text& t) {
    edit(from, to, t, false);
    anchor_ = caret_ = std::min(from, doc_.size()) + t.size();
    follow_caret_ = true;
}

void TextView::set_selection(std::size_t anchor, std::size_t caret) {
    // Both ends are snapped, so a selection given in raw offsets cannot split a two-byte character
    // or a "\r\n" pair.
    anchor_ = snap(anchor);
    caret_ = snap(caret);
    desired_x_ = -1;
    caret_at_row_end_ = false;
    undo_.open = false;
    follow_caret_ = true;
    later();
}

void TextView::set_wrap(bool wrap) {
    wrap_ = wrap;
    // Rows depend on the wrap mode. The horizontal offset goes back to 0 too, since wrapped rows
    // are drawn without one.
    cache_.clear();
    hscroll_ = 0;
    note_widest_again();
    later();
}

// ---- measuring ----

void TextView::reset_metrics() {
    QFontMetricsF fm(font());
    for (int c = 0; c < 128; ++c) {
        // Control characters get no width here; the tab, whose width depends on where it starts,
        // is handled in advance().
        ascii_[c] = c >= 0x20 && c < 0x7F ? fm.horizontalAdvance(QChar(c)) : 0;
        // The same widths in 64ths of a pixel for the fast path in lay_out(): 7.5 pixels are
        // stored as 480.
        ascii64_[c] = int(std::lround(ascii_[c] * 64));
    }
    other_ = fm.horizontalAdvance(QChar('?'));
    euro_ = fm.horizontalAdvance(QChar(0x20AC));
    // Eight blanks wide, but at least 1, because advance() takes a remainder by it. The line
    // height below has the same floor, as row counts divide by it.
    tab_ = std::max(1.0, fm.horizontalAdvance(QChar(' ')) * 8);
    line_h_ = std::max(1, int(std::ceil(fm.lineSpacing())));
    ascent_ = int(std::round(fm.ascent()));
    // One slot per lead byte 0x81 to 0xFE and trail byte. A negative width means not measured yet;
    // advance() fills the slot on first use.
    dbcs_w_.assign(std::size_t(126 * kDbcsTrails), -1.0f);
    dbcs_char_.assign(std::size_t(126 * kDbcsTrails), u'?');
    cache_.clear();
}

// Width of the n-byte character at p when drawn at x; x matters for tabs alone.
double TextView::advance(std::size_t p, int n, double x) const {
    auto c = static_cast<unsigned char>(doc_[p]);
    if (n == 2) {
        // The slot is lead minus 0x81 times kDbcsTrails, plus trail minus 0x40: C4 E3 is 67 *
        // kDbcsTrails + 163. char_at() uses the same formula, and the two must stay alike.
        std::size_t i =
            std::size_t(c - 0x81) * kDbcsTrails + (static_cast<unsigned char>(doc_[p + 1]) - 0x40);
        if (dbcs_w_[i] < 0) {
            // First sight of this character: its text and width, kept for the next million.
            QString s = qs_utf8(codepage::gbk_to_utf8(doc_.substr(p, 2)));
            // A conversion that does not yield exactly one UTF-16 unit is shown and measured as
            // '?'.
            QChar ch = s.size() == 1 ? s[0] : QChar('?');
            dbcs_char_[i] = ch.unicode();
            dbcs_w_[i] = float(QFontMetricsF(font()).horizontalAdvance(ch));
        }
        return dbcs_w_[i];
    }
    // A tab reaches to the next multiple of tab_. With tab_ 64 and x 70 it is 58 wide and ends at
    // 128; exactly on a stop it is a full 64.
    if (c == '\t') return tab_ - std::fmod(x, tab_);
    if (c < 0x80) return ascii_[c];
    return c == 0x80 ? euro_ : other_;
}

QChar TextView::char_at(std::size_t p, int n) const {
    auto c = static_cast<unsigned char>(doc_[p]);
    if (n == 2) {
        advance(p, 2, 0); // fills the character in
        return QChar(dbcs_char_[std::size_t(c - 0x81) * kDbcsTrails +
                                (static_cast<unsigned char>(doc_[p + 1]) - 0x40)]);
    }
    if (c < 0x80) return QChar(c);
    return c == 0x80 ? QChar(0x20AC) : QChar('?');
}

double TextView::wrap_width() const {
    int w = viewport()->width() - 2 * kMargin;
    // A text this long needs the vertical bar: wrapping it for the width the bar leaves from the
    // start saves laying it out again when the bar comes.
    if (doc_.size() > kNeedsBar && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
        !verticalScrollBar()->isVisible())
        w -= verticalScrollBar()->sizeHint().width();
    // Never narrower than two blanks, so a viewport smaller than its margins still gives a
    // positive width to wrap at.
    return std::max(2.0 * tab_ / 8, double(w));
}

// Lays a line out on first use and caches the result. A later call may clear the cache, for the
// wrap width or the size limit, so the returned reference must not be kept across calls for other
// lines.
const TextView::LineInfo& TextView::info(std::size_t line) const {
    const double ww = wrap_ ? wrap_width() : 0;
    if (ww != cached_wrap_width_) {
        cache_.clear();
        cached_wrap_width_ = ww;
    }
    if (auto it = cache_.find(line); it != cache_.end()) return it->second;
    if (cache_.size() >= kCachedLines) cache_.clear();
    LineInfo li;
    const std::size_t s = lines_[line];
    // The line start is both the first row and the first mark, so searches for the last entry at
    // or before a position in the line find one.
    li.rows.push_back(s);
    li.marks.emplace_back(s, 0.0);
    lay_out(li, s, line_content_end(line), s + kMarkEvery, nullptr);
    return cache_.emplace(line, std::move(li)).first->second;
}

// Lays out [p, e) of a line from p, a row start (x 0) when wrapping, adding rows and, until
// next_mark is SIZE_MAX, marks. `stop` sees each row start that comes; true ends the layout there.
bool TextView::lay_out(LineInfo& li, std::size_t p, std::size_t e, std::size_t next_mark,
                       const std::function<bool(std::size_t)>& stop) const {
    const double ww = cached_wrap_width_; // info() saw to it
    double x = 0;
    // row is where the current row starts; space is the position after its last blank, or npos
    // while there is none.
    std::size_t row = p, space = Text::npos;
    const unsigned char* d = reinterpret_cast<const unsigned char*>(doc_.data());
    while (p < e) {
        // Printable ASCII, the bulk of long lines, takes the short way.
        // Font advances are whole 64ths of a pixel, so integers add them exactly, and faster.
        std::size_t run_end = std::min(e, next_mark);
        std::int64_t xf = std::llround(x * 64);
        const std::int64_t wwf = wrap_ ? std::int64_t(ww * 64) : INT64_MAX;
        while (p < run_end && d[p] >= 0x20 && d[p] < 0x7F) {
            const int wf = ascii64_[d[p]];
            // The p > row test lets at least one character onto a row, however narrow. Without it
            // a character wider than the row would never be passed. An overflowing character is
            // left to the general path below, which breaks the row.
            if (xf + wf > wwf && p > row) break;
            xf += wf;
            if (d[p] == ' ') space = p + 1;
            ++p;
        }
        x = double(xf) / 64;
        li.width = std::max(li.width, x);
        if (p >= next_mark) {
            li.marks.emplace_back(p, x);
            // tabbed stays empty until the line's first tab; from then on it must grow together
            // with marks, one flag per mark.
            if (!li.tabbed.empty()) li.tabbed.push_back(false);
            next_mark = p + kMarkEvery;
        }
        if (p >= e) break;
        int n = step(p);
        double w = advance(p, n, x);
        if (wrap_ && x + w > ww && p > row) {
            // Break after the row's last blank, or inside a word longer than the row; the next
            // row is laid out from its start, as any row is.
            std::size_t b = space != Text::npos && space > row ? space : p;
            li.rows.push_back(b);
            // The new row start is already in li.rows when stop sees it. Ending here leaves the
            // rest of the line without rows.
            if (stop && stop(b)) return true;
            row = p = b;
            space = Text::npos;
            x = 0;
            continue;
        }
        x += w;
        li.width = std::max(li.width, x);
        char c = doc_[p];
        p += std::size_t(n);
        if (c == ' ' || c == '\t') space = p;
        if (c == '\t') {
            // Earlier marks are filled in as false, and the last one is flagged: the stretch that
            // follows it contains a tab.
            li.tabbed.resize(li.marks.size());
            li.tabbed.back() = true;
        }
        // A two-byte character can step past next_mark, so the mark goes to the character's end,
        // which keeps marks on boundaries.
        if (p >= next_mark) {
            li.marks.emplace_back(p, x);
            if (!li.tabbed.empty()) li.tabbed.push_back(false);
            next_mark = p + kMarkEvery;
        }
    }
    return false;
}

// ---- rows ----

TextView::Row TextView::row_of(std::size_t pos) const {
    pos = std::min(pos, doc_.size());
    Row r{line_of(pos), 0};
    const auto& rows = settle(r.line, pos).rows;
    // A position where a row breaks belongs to the row below: with rows {0, 4}, position 4 gives
    // row 1. The search finds the first start beyond pos, and the row is the one before it.
    r.k = std::size_t(std::upper_bound(rows.begin(), rows.end(), pos) - rows.begin()) - 1;
    return r;
}

// Steps to the next row, going on to the next line after the last row of this one. At the end of
// the text it returns false and leaves r alone.
bool TextView::next_row(Row& r) const {
    if (r.k + 1 < settle(r).rows.size()) {
        ++r.k;
        return true;
    }
    if (r.line + 1 >= lines_.size()) return false;
    r = {r.line + 1, 0};
    return true;
}

bool TextView::prev_row(Row& r) const {
    if (r.k > 0) {
        --r.k;
        return true;
    }
    if (r.line == 0) return false;
    r.line -= 1;
    // SIZE_MAX asks for the line's layout to its end, because the number of its last row is
    // needed.
    r.k = settle(r.line, SIZE_MAX).rows.size() - 1;
    return true;
}

std::size_t TextView::row_end(const Row& r) const {
    const auto& rows = settle(r).rows;
    // The last row of a line ends before the line break, so the newline bytes are in no row's
    // drawn range.
    return r.k + 1 < rows.size() ? rows[r.k + 1] : line_content_end(r.line);
}

// Finds the character lying under x and where it starts. With characters 10 wide, x 25 gives the
// third one, at 20. Past the end it returns the row's end and its width.
std::pair<std::size_t, double> TextView::enter_row(const Row& r, double x) const {
    std::size_t p = row_start(r);
    double px = 0;
    // An unwrapped line is a single row of possibly great length, so the walk starts at the last
    // mark not beyond x instead of the line start.
    if (!wrap_) {
        const auto& m = info(r.line).marks;
        auto it =
            std::upper_bound(m.begin(), m.end(), x,
                             [](double v, const std::pair<std::size_t, double>& e) { return v < e.second; });
        if (it != m.begin()) std::tie(p, px) = *std::prev(it);
    }
    for (std::size_t e = row_end(r); p < e;) {
        int n = step(p);
        double w = advance(p, n, px);
        if (px + w > x) break;
        px += w;
        p += std::size_t(n);
    }
    return {p, px};
}

double TextView::x_in_row(const Row& r, std::size_t pos) const {
    std::size_t p = row_start(r);
    double px = 0;
    if (!wrap_) {
        const auto& m = info(r.line).marks;
        auto it = std::upper_bound(
            m.begin(), m.end(), pos,
            [](std::size_t v, const std::pair<std::size_t, double>& e) { return v < e.first; });
        if (it != m.begin()) std::tie(p, px) = *std::prev(it);
    }
    // Widths are added up in order because a tab's width depends on the x reached so far. A
    // position beyond the row gives the row's full width.
    for (std::size_t e = std::min(pos, row_end(r)); p < e;) {
        int n = step(p);
        px += advance(p, n, px);
        p += std::size_t(n);
    }
    return px;
}

TextView::Row TextView::row_at(const QPoint& pt) const {
    Row r = row_of(top_);
    // floor() makes a point just above the first row count as row -1, where plain truncation would
    // give 0. Points beyond the text end up on its first or last row.
    int rows = int(std::floor(double(pt.y() - kMargin) / line_h_));
    for (; rows > 0 && next_row(r); --rows) {
    }
    for (; rows < 0 && prev_row(r); ++rows) {
    }
    return r;
}

std::size_t TextView::pos_at(const QPoint& pt) const {
    const Row r = row_at(pt);
    double x = pt.x() - kMargin + (wrap_ ? 0 : hscroll_);
    auto [p, px] = enter_row(r, x);
    if (p < row_end(r)) {
        int n = step(p);
        // Past the middle of a character the position goes behind it: for one 10 wide starting at
        // 20, x 24 stays before it and x 26 goes after.
        if (x - px > advance(p, n, px) / 2) p += std::size_t(n);
    }
    return p;
}

int TextView::visible_rows() const {
    // Counts whole rows only, and at least one, so a very low viewport still shows and scrolls
    // something.
    return std::max(1, (viewport()->height() - kMargin) / line_h_);
}

// The top position that puts the last row at the bottom of the view: of 100 rows with 20 visible,
// row 80 counted from 0. A text that fits gives the start of its first row.
std::size_t TextView::max_top() const {
    Row r = row_of(doc_.size());
    for (int i = 1; i < visible_rows() && prev_row(r); ++i) {
    }
    return row_start(r);
}

// ---- view state ----

void TextView::move_caret(std::size_t pos, bool extend, bool keep_x) {
    caret_ = std::min(pos, doc_.size());
    // With extend the anchor stays, so the selection reaches from it to the new caret.
    if (!extend) anchor_ = caret_;
    if (!keep_x) desired_x_ = -1;
    caret_at_row_end_ = false;
    undo_.open = false;
    caret_on_ = true;
    // Starting the timer again gives the caret a full interval of being visible after each move.
    if (hasFocus()) blink_.start();
    ensure_caret_visible();
    later();
}

void TextView::ensure_caret_visible() {
    Row c = row_of_caret();
    std::size_t cs = row_start(c);
    if (cs < top_) {
        top_ = cs;
    } else {
        Row r = c;
        // Scrolls no further than needed: with 10 visible rows and the caret in row 25, the top
        // becomes row 16 unless it is already lower.
        for (int i = 1; i < visible_rows() && prev_row(r); ++i) {
        }
        top_ = std::max(top_, row_start(r));
    }
    if (!wrap_) {
        const double x = x_of(caret_), room = viewport()->width() - 2 * kMargin - 2;
        // Scrolls past the caret, to a third of the room from the left or two thirds when going
        // right, so that typing does not scroll at each character. With room 300 and x 700 the
        // offset becomes 500, leaving the caret 200 from the left.
        if (x < hscroll_)
            hscroll_ = int(std::max(0.0, x - room / 3));
        else if (x > hscroll_ + room)
            hscroll_ = int(x - room * 2 / 3);
    }
    update_scroll_bars();
}

void TextView::scroll_rows(int n) {
    Row r = row_of(top_);
    for (; n > 0 && next_row(r); --n) {
    }
    for (; n < 0 && prev_row(r); ++n) {
    }
    // The walk down can go as far as the last row; max_top() keeps the view from running past the
    // end.
    top_ = std::min(row_start(r), max_top());
    verticalScrollBar()->setValue(int(top_ / vscale_));
    viewport()->update();
}

void TextView::scroll_to_end() {
    top_ = max_top();
    update_scroll_bars();
    viewport()->update();
}

void TextView::later() {
    // However many changes come before the event loop runs, one queued call does the scroll bar
    // and caret work for them together.
    if (later_pending_) return;
    later_pending_ = true;
    // With this as the context object, Qt drops the queued call if the widget is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so a later() called during the work below queues a new pass instead
            // of being lost.
            later_pending_ = false;
            if (follow_caret_) {
                follow_caret_ = false;
                // Updates the scroll bars itself, which is why the other branch does so
                // separately.
                ensure_caret_visible();
            } else {
                update_scroll_bars();
            }
            viewport()->update();
        },
        Qt::QueuedConnection);
}

// The vertical bar counts bytes (scaled into its int range), so its thumb needs no layout of
// the rows that are not shown.
void TextView::update_scroll_bars() {
    const std::size_t mt = max_top_guess();
    top_ = std::min(top_, mt);
    // Keeps the range within an int: below 1000000000 the scale is 1, while 3500000000 gives 4 and
    // a range of 875000000.
    vscale_ = mt / 1000000000 + 1;
    Row r = row_of(top_);
    for (int i = 1; i < visible_rows() && next_row(r); ++i) {
    }
    // Bytes from the top to the end of the last row shown; as the page step they set the thumb's
    // size in proportion to the text.
    const std::size_t shown = row_end(r) - top_;
    // No signal blocking: the area shows or hides a bar on its range signal.
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, int(mt / vscale_));
    v->setPageStep(std::max(1, int(shown / vscale_)));
    v->setValue(int(top_ / vscale_));
    QScrollBar* h = horizontalScrollBar();
    const int hmax =
        wrap_ ? 0 : std::max(0, int(std::ceil(widest())) + 2 * kMargin + 2 - viewport()->width());
    h->setRange(0, hmax);
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(20);
    // Limited here as well, since setValue() sends no signal when the bar's value is already
    // right.
    hscroll_ = std::min(hscroll_, hmax);
    h->setValue(hscroll_);
}

void TextView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QPalette::ColorGroup g =
        !isEnabled() ? QPalette::Disabled : (hasFocus() ? QPalette::Active : QPalette::Inactive);
    const QPalette& pal = palette();
    p.fillRect(viewport()->rect(), pal.color(g, QPalette::Base));
    p.setFont(font());
    const QColor fore = pal.color(g, QPalette::Text), high = pal.color(g, QPalette::Highlight),
                 high_text = pal.color(g, QPalette::HighlightedText);
    const std::size_t a = sel_start(), b = sel_end();
    const int vw = viewport()->width(), vh = viewport()->height();
    const double left = wrap_ ? 0 : hscroll_, x0 = kMargin - left;
    const Row caret_row = row_of_caret();
    Row r = row_of(top_);
    bool more = true;
    QString one(1, QChar());
    for (int y = kMargin; more && y < vh; y += line_h_) {
        const std::size_t e = row_end(r);
        // Starts at the character under the left edge, so what is scrolled off to the left of a
        // long line is not drawn.
        auto [q, qx] = enter_row(r, left);
        bool selected = false;
        p.setPen(fore);
        while (q < e) {
            int n = step(q);
            double w = advance(q, n, qx);
            double sx = x0 + qx;
            if (sx > vw) break;
            bool sel = q >= a && q < b;
            if (sel) p.fillRect(QRectF(sx, y, w, line_h_), high);
            // The pen is changed where the selection starts or ends in the row, not for each
            // character.
            if (sel != selected) {
                selected = sel;
                p.setPen(sel ? high_text : fore);
            }
            QChar ch = char_at(q, n);
            // Blanks and control characters get their selection background but no glyph.
            if (ch.unicode() > ' ') {
                one[0] = ch;
                p.drawText(QPointF(sx, y + ascent_), one);
            }
            qx += w;
            q += std::size_t(n);
        }
        if (hasFocus() && r.line == caret_row.line && r.k == caret_row.k) {
            double cx = x0 + caret_x();
            if (!preedit_.isEmpty()) {
                // The input method's unfinished text, over the text at the caret until committed.
                QFont under = font();
                under.setUnderline(true);
                const double pw = QFontMetricsF(under).horizontalAdvance(preedit_);
                p.fillRect(QRectF(cx, y, pw, line_h_), pal.color(g, QPalette::Base));
                p.setFont(under);
                p.setPen(fore);
                p.drawText(QPointF(cx, y + ascent_), preedit_);
                p.setFont(font());
                // The caret is drawn behind the unfinished text, although caret_ itself has not
                // moved.
                cx += pw;
            }
            if (caret_on_) p.fillRect(QRectF(std::floor(cx), y, 1, line_h_), fore);
        }
        more = next_row(r);
    }
}

void TextView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // A bar that comes or goes re-wraps the rows; a log read at its end stays at its end.
    if (caret_ == doc_.size()) follow_caret_ = true;
    later();
}

void TextView::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Must come before the widest line is worked out again: it refills the width tables and
        // drops layouts measured with the old font.
        reset_metrics();
        note_widest_again();
        later();
    }
}

} // namespace ui
