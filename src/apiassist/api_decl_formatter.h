// Draws a DLL-command or data-type declaration into a grid laid out like the development
// environment's own declaration table.
#pragma once
#include "apiassist/api_data.h"

#include <cstdint>
#include <functional>
#include <utility>

// The grid operations the formatter needs; the page implements them over its grid control and
// the tests over a table in memory. Rows and columns count from 0.
class DeclGrid {
  public:
    virtual ~DeclGrid() = default;
    virtual int row_count() const = 0;
    virtual int column_count() const = 0;
    virtual void set_size(int rows, int columns) = 0;
    virtual void set_cell(int row, int column, const Text& t) = 0;
    // A span of 1 by 1 splits a merged cell again.
    virtual void merge(int row, int column, int row_span, int column_span) = 0;
    virtual void set_text_colour(int row, int column, std::uint32_t colour) = 0;
    virtual void set_back_colour(int row, int column, std::uint32_t colour) = 0;
    virtual void reset_cell(int row, int column) = 0; // empty text, default colours
    virtual int row_height(int row) const = 0;
    virtual void set_row_height(int row, int height) = 0;
    virtual int column_width(int column) const = 0;
    virtual void set_column_width(int column, int width) = 0;
    virtual void redraw() = 0;
};

// Width and height in pixels of a text as the grid draws it (the measuring canvas).
using TextMeasure = std::function<std::pair<int, int>(const Text&)>;

constexpr std::uint32_t kDeclHeaderBack = 0xE4EDE6;
constexpr std::uint32_t kDeclNameColour = 0x800000;
constexpr std::uint32_t kDeclTypeColour = 0xFF0000;
constexpr std::uint32_t kDeclCommentColour = 0x8000;
constexpr std::uint32_t kDeclValueColour = 0x80;
constexpr std::uint32_t kDeclWhite = 0xFFFFFF;

// Holds no state of its own: every method works on the grid it is given.
class ApiDeclFormatter {
  public:
    explicit ApiDeclFormatter(TextMeasure measure = {}) : measure_(std::move(measure)) {}
    void set_measure(TextMeasure m) { measure_ = std::move(m); }

    std::pair<int, int> measure_text(const Text& t) const;
    void fit_cell(DeclGrid& g, const Text& t, int row, int column) const;
    // row -1 = the last row; merge_from/merge_to < 0 and colours < 0 mean "not given".
    void write_cell(DeclGrid& g, int row, int column, const Text& t, int merge_from = -1, int merge_to = -1,
                    std::int64_t text_colour = -1, std::int64_t back_colour = -1) const;
    int total_row_height(const DeclGrid& g) const;
    int total_column_width(const DeclGrid& g) const;
    void init_grid(DeclGrid& g, int columns) const;
    void draw_struct_decl(DeclGrid& g, const DataTypeDecl& d) const;
    void draw_dll_decl(DeclGrid& g, const DllCommandDecl& d) const;

  private:
    void add_row(DeclGrid& g) const;
    void settle_widths(DeclGrid& g, int comment_column, const Text& w2, const Text& w3) const;
    TextMeasure measure_;
};

// The one formatter of the page.
extern ApiDeclFormatter g_api_decl_formatter;
