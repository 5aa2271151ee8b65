// The multi-line edit box's widget: line widths and layout after an edit (see text_view.h).
//
// An edit lays out again only what it changes: the edited line from the row (or checkpoint)
// before the change until its rows (or checkpoints) meet the old ones again, whose offsets then
// move by the change's length; the layouts of the lines after it only move. Where the rows do
// not meet again soon (one long word wrapped, or a long line of Chinese), the old rows stand in
// as guesses and are laid out when asked for.
#include "ui/text_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>

namespace ui {
namespace {

constexpr int kRowsPast = 3; // rows laid out past a change before guesses stand in
constexpr std::size_t kSettleBatch = 16u << 10;
constexpr std::size_t kThreadedBytes = 8u << 20; // texts measured on several threads
constexpr std::size_t kSeenFirst = 64u << 10;    // bytes measured here before the threads start

using Mark = std::pair<std::size_t, double>;

std::size_t mark_index(const std::vector<Mark>& m, std::size_t pos) { // the last at or before pos
    return std::size_t(std::upper_bound(m.begin(), m.end(), pos,
                                        [](std::size_t v, const Mark& e) { return v < e.first; }) -
                       m.begin()) -
           1;
}

// v[a, b) gives way to `with`, in place.
template <class V> void splice(V& v, std::size_t a, std::size_t b, const V& with) {
    const std::size_t n = with.size();
    if (n > b - a)
        v.insert(v.begin() + std::ptrdiff_t(b), n - (b - a), typename V::value_type{});
    else
        v.erase(v.begin() + std::ptrdiff_t(a + n), v.begin() + std::ptrdiff_t(b));
    std::copy(with.begin(), with.end(), v.begin() + std::ptrdiff_t(a));
}

} // namespace

// Printable ASCII eight bytes at a time, the rest through advance(). With `unknown` given (a
// worker thread) a double-byte character not measured yet stops it and sets *unknown.
double TextView::measure(std::size_t p, std::size_t e, double x, bool* unknown) const {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(doc_.data());
    std::int64_t xf = std::llround(x * 64);
    while (p < e) {
        std::int64_t a = 0, b = 0;
        while (p + 8 <= e) {
            std::uint64_t v;
            std::memcpy(&v, d + p, 8);
            // A byte of 0x80 or more, or below 0x20 (tabs, CR), leaves the short way.
            if ((v | ((v - 0x2020202020202020ull) & ~v)) & 0x8080808080808080ull) break;
            a += ascii64_[d[p]] + ascii64_[d[p + 2]] + ascii64_[d[p + 4]] + ascii64_[d[p + 6]];
            b += ascii64_[d[p + 1]] + ascii64_[d[p + 3]] + ascii64_[d[p + 5]] + ascii64_[d[p + 7]];
            p += 8;
        }
        xf += a + b;
        if (p >= e) break;
        if (d[p] >= 0x20 && d[p] < 0x80) {
            xf += ascii64_[d[p++]];
            continue;
        }
        const int n = step(p);
        if (unknown && n == 2 &&
            dbcs_w_[std::size_t(d[p] - 0x81) * kDbcsTrails + std::size_t(d[p + 1] - 0x40)] < 0) {
            *unknown = true;
            return 0;
        }
        const double at = double(xf) / 64;
        xf = std::llround((at + advance(p, n, at)) * 64);
        p += std::size_t(n);
    }
    return double(xf) / 64;
}

void TextView::note_widest_again() {
    widths_.clear();
    max_width_ = 0;
    widest_stale_ = false;
    if (wrap_) return;
    widths_.resize(lines_.size());
    measure_lines(0, lines_.size());
    max_width_ = double(*std::max_element(widths_.begin(), widths_.end()));
}

// Widths of lines [a, b) from their bytes: many lines on a few threads at once, which only read
// the width table; the lines where they met a character never measured before are measured here
// after them.
void TextView::measure_lines(std::size_t a, std::size_t b) {
    auto run = [this](std::size_t from, std::size_t to, bool worker) {
        for (std::size_t l = from; l < to; ++l) {
            bool unknown = false;
            const double w = measure(lines_[l], line_content_end(l), 0, worker ? &unknown : nullptr);
            widths_[l] = unknown ? -1.0f : float(w);
        }
    };
    const std::size_t s = lines_[a], e = b < lines_.size() ? lines_[b] : doc_.size();
    const std::size_t threads =
        e - s < kThreadedBytes ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    if (threads == 1) return run(a, b, false);
    measure(s, std::min(e, s + kSeenFirst), 0); // the characters of the start, seen here
    std::vector<std::thread> workers;
    for (std::size_t i = 1, from = a; i <= threads; ++i) {
        const std::size_t to = i == threads ? b : std::clamp(line_of(s + (e - s) / threads * i), from, b);
        workers.emplace_back(run, from, to, true);
        from = to;
    }
    for (auto& w : workers)
        w.join();
    for (std::size_t l = a; l < b; ++l)
        if (widths_[l] < 0) run(l, l + 1, false);
}

// Lines [line, line + removed] gave way to [line, line + added]: their widths, from the layout
// where the line has one (it is exact after an edit), else from the bytes.
void TextView::note_widths(std::size_t line, std::size_t removed, std::size_t added) {
    if (wrap_) return;
    bool lost = false;
    for (std::size_t l = line; l <= line + removed; ++l)
        lost = lost || double(widths_[l]) >= max_width_;
    widths_.erase(widths_.begin() + std::ptrdiff_t(line) + 1,
                  widths_.begin() + std::ptrdiff_t(line + removed) + 1);
    widths_.insert(widths_.begin() + std::ptrdiff_t(line) + 1, added, 0.0f);
    if (auto it = cache_.find(line); it != cache_.end() && added == 0)
        widths_[line] = float(it->second.width); // laid out again around the edit
    else
        measure_lines(line, line + added + 1);
    const double wide = double(*std::max_element(widths_.begin() + std::ptrdiff_t(line),
                                                 widths_.begin() + std::ptrdiff_t(line + added) + 1));
    if (wide >= max_width_)
        max_width_ = wide;
    else if (lost)
        widest_stale_ = true;
}

double TextView::widest() const {
    if (widest_stale_) {
        max_width_ = widths_.empty() ? 0 : double(*std::max_element(widths_.begin(), widths_.end()));
        widest_stale_ = false;
    }
    return max_width_;
}

void TextView::layouts_edited(std::size_t line, std::size_t removed, std::size_t added_lines,
                              std::size_t from, std::size_t to, std::size_t added) {
    const std::ptrdiff_t delta = std::ptrdiff_t(added) - std::ptrdiff_t(to - from);
    auto it = cache_.lower_bound(line);
    // (Layouts for another wrap width go at the next info() anyway.)
    if (it != cache_.end() && it->first == line) {
        if (removed == 0 && added_lines == 0 && (wrap_ ? wrap_width() : 0) == cached_wrap_width_ &&
            relayout(it->second, line, from, to, added))
            ++it;
        else
            it = cache_.erase(it);
    }
    if (line + added_lines + 1 == lines_.size()) { // the last line: nothing follows (a log's appends)
        cache_.erase(it, cache_.end());
        return;
    }
    while (it != cache_.end() && it->first <= line + removed)
        it = cache_.erase(it);
    // The lines after: their layouts move with the text.
    auto move = [delta](LineInfo& li) {
        for (auto& r : li.rows)
            r = std::size_t(std::ptrdiff_t(r) + delta);
        for (auto& m : li.marks)
            m.first = std::size_t(std::ptrdiff_t(m.first) + delta);
    };
    if (removed == added_lines) {
        for (; delta != 0 && it != cache_.end(); ++it)
            move(it->second);
        return;
    }
    std::vector<std::map<std::size_t, LineInfo>::node_type> after;
    while (it != cache_.end())
        after.push_back(cache_.extract(it++));
    for (auto& n : after) {
        n.key() = n.key() - removed + added_lines;
        move(n.mapped());
        cache_.insert(std::move(n));
    }
}

// li is the line's layout before the edit of [from, to) by `added` bytes, doc_ is after it.
// False when the line is better laid out afresh.
bool TextView::relayout(LineInfo& li, std::size_t line, std::size_t from, std::size_t to,
                        std::size_t added) const {
    const std::ptrdiff_t delta = std::ptrdiff_t(added) - std::ptrdiff_t(to - from);
    const std::size_t new_to = from + added, e = line_content_end(line);
    auto moved = [&](std::size_t p) { return std::size_t(std::ptrdiff_t(p) + delta); };
    auto& m = li.marks;
    auto& tb = li.tabbed;
    tb.resize(m.size());

    if (wrap_) {
        // Rows from the one before the change's row, until a row starts where an old one did.
        auto& r = li.rows;
        const std::size_t known = std::min(li.guessed, r.size());
        const std::size_t k =
            std::size_t(std::upper_bound(r.begin(), r.begin() + std::ptrdiff_t(known), from) - r.begin()) - 1;
        const std::size_t k0 = k ? k - 1 : 0, start = r[k0];
        LineInfo t;
        t.rows.push_back(start);
        const std::size_t mi = mark_index(m, start);
        t.marks.push_back(m[mi]);
        t.tabbed.push_back(tb[mi]);
        std::size_t gi = k + 1, met = SIZE_MAX;
        int past = 0;
        const bool stopped = lay_out(t, start, e, m[mi].first + kMarkEvery, [&](std::size_t q) {
            if (q < new_to) return false;
            while (gi < r.size() && (r[gi] < to || moved(r[gi]) < q))
                ++gi;
            if (gi < known && moved(r[gi]) == q) {
                met = gi;
                return true;
            }
            return ++past >= kRowsPast && e - q > kSettleBatch;
        });
        std::size_t q = t.rows.back(), mj = m.size();
        if (stopped && met == SIZE_MAX)
            while (gi < r.size() && moved(r[gi]) <= q)
                ++gi;
        if (stopped) {
            // Marks after q stay where they move to, once the characters are seen to line up.
            mj = std::size_t(std::lower_bound(m.begin(), m.end(), to,
                                              [](const Mark& a, std::size_t v) { return a.first < v; }) -
                             m.begin());
            while (mj < m.size() && moved(m[mj].first) <= t.marks.back().first)
                ++mj;
            if (met == SIZE_MAX) {
                std::size_t p = q;
                while (mj < m.size() && p != moved(m[mj].first)) {
                    if (p > moved(m[mj].first))
                        ++mj;
                    else
                        p += std::size_t(step(p));
                }
            }
        }
        // The new rows and marks in place of the old ones they cover.
        std::size_t tail = stopped ? gi + (met != SIZE_MAX) : r.size();
        std::size_t guessed = SIZE_MAX;
        if (stopped && met == SIZE_MAX)
            guessed = k0 + t.rows.size();
        else if (stopped && li.guessed < r.size())
            guessed = k0 + t.rows.size() + (li.guessed - tail);
        splice(r, k0, tail, t.rows);
        for (std::size_t i = k0 + t.rows.size(); i < r.size(); ++i)
            r[i] = moved(r[i]);
        splice(m, mi, mj, t.marks);
        splice(tb, mi, mj, t.tabbed);
        for (std::size_t i = mi + t.marks.size(); i < m.size(); ++i)
            m[i].first = moved(m[i].first);
        li.guessed = guessed;
        return true;
    }

    // Without wrap: marks from the last one before the change, stepped over the new bytes until
    // one lands where an old mark moves to; the x of the marks after it moves by the same amount,
    // and past the first tab after it by whole tab widths.
    const std::size_t i0 = mark_index(m, from);
    std::vector<Mark> marks(m.begin(), m.begin() + std::ptrdiff_t(i0) + 1);
    std::vector<bool> tabbed(tb.begin(), tb.begin() + std::ptrdiff_t(i0) + 1);
    tabbed.back() = false;
    std::size_t p = m[i0].first, next_mark = p + kMarkEvery;
    double x = m[i0].second;
    std::size_t j = std::size_t(std::lower_bound(m.begin() + std::ptrdiff_t(i0) + 1, m.end(), to,
                                                 [](const Mark& a, std::size_t v) { return a.first < v; }) -
                                m.begin());
    while (p < e) {
        while (j < m.size() && moved(m[j].first) < p)
            ++j;
        if (p >= new_to && j < m.size() && moved(m[j].first) == p) break;
        const int n = step(p);
        if (doc_[p] == '\t') tabbed.back() = true;
        x += advance(p, n, x);
        p += std::size_t(n);
        if (p >= next_mark && p < e) {
            marks.emplace_back(p, x);
            tabbed.push_back(false);
            next_mark = p + kMarkEvery;
        }
    }
    double width = x;
    if (p < e) {
        if (marks.back().first == p) {
            marks.pop_back(); // the old mark stands here
            tabbed.pop_back();
        }
        double d = x - m[j].second;
        bool whole = false; // past a tab the difference stays
        for (std::size_t i = j; i < m.size(); ++i) {
            marks.emplace_back(moved(m[i].first), m[i].second + d);
            tabbed.push_back(tb[i]);
            if (tb[i] && !whole && d != 0) {
                const std::size_t end = i + 1 < m.size() ? moved(m[i + 1].first) : e;
                const double old_end = i + 1 < m.size() ? m[i + 1].second : li.width;
                d = measure(marks.back().first, end, marks.back().second) - old_end;
                whole = true;
            }
        }
        width = li.width + d;
    }
    m = std::move(marks);
    tb = std::move(tabbed);
    li.width = width;
    return true;
}

// An edit in a line lays out from rows laid out already, not from guesses (which only lines
// longer than a batch have).
void TextView::settle_for_edit(std::size_t line, std::size_t to) const {
    if (line_content_end(line) - lines_[line] <= kSettleBatch) return;
    if (auto it = cache_.find(line); it != cache_.end() && it->second.guessed < it->second.rows.size() &&
                                     (line + 1 == lines_.size() || to < lines_[line + 1]))
        settle(line, to);
}

const TextView::LineInfo& TextView::settle(const Row& r) const {
    const LineInfo& li = info(r.line);
    return li.guessed < li.rows.size() ? settle(r.line, li.rows[r.k]) : li;
}

const TextView::LineInfo& TextView::settle(std::size_t line, std::size_t pos) const {
    if (const LineInfo& known = info(line); known.guessed >= known.rows.size()) return known;
    LineInfo& li = cache_.find(line)->second;
    const std::size_t e = line_content_end(line);
    while (li.guessed < li.rows.size() && (pos == SIZE_MAX || pos >= li.rows[li.guessed - 1])) {
        auto& r = li.rows;
        const std::size_t g = li.guessed, start = r[g - 1];
        const std::size_t want = pos == SIZE_MAX ? SIZE_MAX : std::max(pos, start) + kSettleBatch;
        LineInfo t;
        t.rows.push_back(start);
        t.marks.emplace_back(start, 0.0);
        t.tabbed.push_back(false);
        const bool stopped = lay_out(t, start, e, SIZE_MAX, [&](std::size_t q) { return q > want; });
        std::size_t gi = g;
        if (stopped)
            while (gi < r.size() && r[gi] <= t.rows.back())
                ++gi;
        else
            gi = r.size();
        t.rows.erase(t.rows.begin()); // start, known already
        splice(r, g, gi, t.rows);
        li.guessed = stopped ? g + t.rows.size() : SIZE_MAX;
    }
    return li;
}

// The last line's guessed rows stand in for the bar's range, so that a key in a long wrapped
// line needs no layout of its end; the first row shown is a laid-out one all the same.
std::size_t TextView::max_top_guess() const {
    auto it = cache_.find(lines_.size() - 1);
    const std::size_t v = std::size_t(visible_rows());
    if (wrap_ && it != cache_.end() && it->second.guessed < it->second.rows.size() &&
        it->second.rows.size() - it->second.guessed >= v) {
        const std::size_t mt = it->second.rows[it->second.rows.size() - v];
        if (mt >= top_) return mt;
    }
    return max_top();
}

} // namespace ui
