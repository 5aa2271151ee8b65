/*
 * Fills a grid from a declaration record, row by row from the top, through the abstract grid
 * operations only. Each draw shrinks the grid to one clean row, then alternates between writing
 * cells into the last row and adding a new one. Writing a cell also widens its column and row to
 * the measured text. When all rows are in, the surplus last row is removed and the widths of
 * columns 2 to 4 are set afresh, so that step has to come last.
 */
#include "apiassist/api_decl_formatter.h"

#include "platform/codepage.h"

// Starts without a measuring function; the page sets one during its start-up, before it draws.
ApiDeclFormatter g_api_decl_formatter;

// Without a measuring function every text counts as 0 by 0, so cells are written but nothing grows
// to fit them.
std::pair<int, int> ApiDeclFormatter::measure_text(const Text& t) const {
    return measure_ ? measure_(t) : std::pair<int, int>{0, 0};
}

// Sizes only grow here, so a column ends up as wide as its widest text. A merged cell charges its
// whole width to its first column; settle_widths later shares out the width of the header comment.
void ApiDeclFormatter::fit_cell(DeclGrid& g, const Text& t, int row, int column) const {
    const auto [w, h] = measure_text(t);
    if (h > g.row_height(row)) g.set_row_height(row, h);
    if (w > g.column_width(column)) g.set_column_width(column, w);
}

void ApiDeclFormatter::write_cell(DeclGrid& g, int row, int column, const Text& t, int merge_from,
                                  int merge_to, std::int64_t text_colour, std::int64_t back_colour) const {
    // Settled first, because every call below needs the real row number.
    if (row < 0) row = g.row_count() - 1;
    g.set_cell(row, column, t);
    fit_cell(g, t, row, column);
    if (merge_from >= 0 && merge_to >= 0) g.merge(row, merge_from, 1, merge_to - merge_from + 1);
    // The colours arrive as 64-bit values so that -1 lies outside the 32-bit range and black, 0,
    // can still be given.
    if (text_colour >= 0) g.set_text_colour(row, column, std::uint32_t(text_colour));
    if (back_colour >= 0) g.set_back_colour(row, column, std::uint32_t(back_colour));
}

int ApiDeclFormatter::total_row_height(const DeclGrid& g) const {
    int sum = 0;
    for (int r = 0; r < g.row_count(); ++r)
        sum += g.row_height(r);
    return sum;
}

int ApiDeclFormatter::total_column_width(const DeclGrid& g) const {
    int sum = 0;
    for (int c = 0; c < g.column_count(); ++c)
        sum += g.column_width(c);
    return sum;
}

// The earlier drawing may have left merged cells in row 0, so all of them are split before any is
// cleared. Going down to one row first drops the remaining rows.
void ApiDeclFormatter::init_grid(DeclGrid& g, int columns) const {
    g.set_size(1, columns);
    for (int c = 0; c < columns; ++c)
        g.merge(0, c, 1, 1);
    for (int c = 0; c < columns; ++c)
        g.reset_cell(0, c);
}

void ApiDeclFormatter::add_row(DeclGrid& g) const {
    g.set_size(g.row_count() + 1, g.column_count());
}

void ApiDeclFormatter::settle_widths(DeclGrid& g, int comment_column, const Text& w2, const Text& w3) const {
    // Read before the widths are set, because the comment column is itself column 2 or 3 and is
    // about to be overwritten.
    const int w = g.column_width(comment_column);
    g.set_column_width(2, 2 * measure_text(w2).first);
    g.set_column_width(3, 2 * measure_text(w3).first);
    const int n = g.column_width(comment_column);
    // Column 4 takes what the comment column gave up, if that is at least the column's new width.
    // With 300 before and 80 after, it gets 220; with 100 before and 80 after, only 20 would be
    // left, so it gets the full 100.
    if (double(w - n) - double(n) >= -1e-07)
        g.set_column_width(4, w - n);
    else
        g.set_column_width(4, w);
    g.redraw();
}

// Rows 0 and 1 hold the titles and values of the command, 2 to 5 the library file and exported
// name, row 6 the parameter titles, and parameters start at row 7. The page's cell handler tests
// row 6 by number, so moving the rows means changing it too. The parameter arrays must be equally
// long.
void ApiDeclFormatter::draw_dll_decl(DeclGrid& g, const DllCommandDecl& d) const {
    const auto H = std::int64_t(kDeclHeaderBack);
    init_grid(g, 5);
    write_cell(g, -1, 0, "DLL命令名"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 1, "返回值类型"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 2, "公开"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 3, "备注"_gbk, 3, 4, -1, H);
    add_row(g);
    write_cell(g, -1, 0, d.name, -1, -1, kDeclNameColour);
    write_cell(g, -1, 1, d.return_type, -1, -1, kDeclTypeColour);
    write_cell(g, -1, 2, Text());
    write_cell(g, -1, 3, d.comment, 3, 4, kDeclCommentColour);
    add_row(g);
    write_cell(g, -1, 0, "Dll库文件名："_gbk, 0, 4, -1, H);
    add_row(g);
    write_cell(g, -1, 0, d.dll_file, 0, 4, kDeclValueColour);
    add_row(g);
    write_cell(g, -1, 0, "在Dll库中对应命令名："_gbk, 0, 4, -1, H);
    add_row(g);
    write_cell(g, -1, 0, d.exported_name, 0, 4, kDeclValueColour);
    add_row(g);
    write_cell(g, -1, 0, "参数名"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 1, "类型"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 2, "传址"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 3, "数组"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 4, "备注"_gbk, -1, -1, -1, H);
    add_row(g);
    const Text tick = "√"_gbk;
    for (size_t i = 0; i < d.param_names.size(); ++i) {
        write_cell(g, -1, 0, d.param_names[i]);
        write_cell(g, -1, 1, d.param_types[i], -1, -1, kDeclTypeColour);
        write_cell(g, -1, 2, d.param_by_ref[i] ? tick : Text(), -1, -1, kDeclValueColour);
        write_cell(g, -1, 3, d.param_array[i] ? tick : Text(), -1, -1, kDeclValueColour);
        write_cell(g, -1, 4, d.param_comments[i], -1, -1, kDeclCommentColour);
        add_row(g);
    }
    // A row is added after the titles and after each parameter, so one empty row is always left
    // over. Two parameters end with 9 rows, none with 7.
    g.set_size(g.row_count() - 1, g.column_count());
    settle_widths(g, 3, "公开"_gbk, "数组"_gbk);
}

// The member titles stand in row 2 and members start at row 3. The header comment begins in column
// 2 here, not 3, which is why settle_widths gets a different column.
void ApiDeclFormatter::draw_struct_decl(DeclGrid& g, const DataTypeDecl& d) const {
    const auto H = std::int64_t(kDeclHeaderBack);
    init_grid(g, 5);
    write_cell(g, -1, 0, "数据类型名"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 1, "公开"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 2, "备注"_gbk, 2, 4, -1, H);
    add_row(g);
    write_cell(g, -1, 0, d.name, -1, -1, kDeclNameColour);
    write_cell(g, -1, 1, Text());
    write_cell(g, -1, 2, d.comment, 2, 4, kDeclCommentColour);
    add_row(g);
    write_cell(g, -1, 0, "成员名"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 1, "类型"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 2, "传址"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 3, "数组"_gbk, -1, -1, -1, H);
    write_cell(g, -1, 4, "备注"_gbk, -1, -1, -1, H);
    add_row(g);
    const Text tick = "√"_gbk;
    for (size_t i = 0; i < d.member_names.size(); ++i) {
        write_cell(g, -1, 0, d.member_names[i]);
        write_cell(g, -1, 1, d.member_types[i], -1, -1, kDeclTypeColour);
        write_cell(g, -1, 2, d.member_by_ref[i] ? tick : Text(), -1, -1, kDeclValueColour);
        // Shows the dimension text itself, such as 32, where the DLL table has only a tick.
        write_cell(g, -1, 3, d.member_dims[i], -1, -1, kDeclValueColour);
        write_cell(g, -1, 4, d.member_comments[i], -1, -1, kDeclCommentColour);
        add_row(g);
    }
    g.set_size(g.row_count() - 1, g.column_count());
    settle_widths(g, 2, "传址"_gbk, "数组"_gbk);
}
