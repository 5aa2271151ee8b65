// A grid in memory: cells, merges, colours, row heights and column widths.
#pragma once
#include "apiassist/api_decl_formatter.h"

#include <map>
#include <tuple>

// Keeps in memory what is drawn through the DeclGrid interface, so that a test can read it back.
// set_size must come before the cell, height and width calls, because those use at(), which throws
// std::out_of_range for an index outside the grid, negative ones included. Growing the grid keeps
// what was set before.
struct FakeCell {
    Text text;
    // -1 means that no colour was set; 64 bits keep it apart from every 32-bit colour, 0xFFFFFFFF
    // included.
    std::int64_t fore = -1, back = -1;
    int span = 1; // columns merged from here
};

class FakeGrid : public DeclGrid {
  public:
    static constexpr int kDefaultRow = 20, kDefaultColumn = 40;
    std::vector<std::vector<FakeCell>> cells;
    std::vector<int> heights, widths;
    int redraws = 0;

    int row_count() const override { return int(cells.size()); }
    int column_count() const override { return int(widths.size()); }
    void set_size(int rows, int columns) override {
        widths.resize(size_t(columns), kDefaultColumn);
        cells.resize(size_t(rows));
        heights.resize(size_t(rows), kDefaultRow);
        // Runs over old and new rows alike, so each row has the same number of cells.
        for (auto& r : cells)
            r.resize(size_t(columns));
    }
    void set_cell(int r, int c, const Text& t) override { cells.at(size_t(r)).at(size_t(c)).text = t; }
    // Only the column span is kept, on the starting cell; the row span is ignored and the covered
    // cells keep their contents.
    void merge(int r, int c, int rs, int cs) override { cells.at(size_t(r)).at(size_t(c)).span = cs; }
    void set_text_colour(int r, int c, std::uint32_t v) override {
        cells.at(size_t(r)).at(size_t(c)).fore = v;
    }
    void set_back_colour(int r, int c, std::uint32_t v) override {
        cells.at(size_t(r)).at(size_t(c)).back = v;
    }
    void reset_cell(int r, int c) override { cells.at(size_t(r)).at(size_t(c)) = FakeCell{}; }
    int row_height(int r) const override { return heights.at(size_t(r)); }
    void set_row_height(int r, int h) override { heights.at(size_t(r)) = h; }
    int column_width(int c) const override { return widths.at(size_t(c)); }
    void set_column_width(int c, int w) override { widths.at(size_t(c)) = w; }
    void redraw() override { ++redraws; }
    const FakeCell& at(int r, int c) const { return cells.at(size_t(r)).at(size_t(c)); }
};

// 6 px per byte (a GBK character is 12), 18 px high.
inline std::pair<int, int> fake_measure(const Text& t) {
    // "矩形_" is 2 + 2 + 1 = 5 bytes in GBK and so measures 30 by 18.
    return {int(t.size()) * 6, 18};
}
