// The declaration tables: rows, merges, colours and the settling of the column widths.
#include "apiassist/api_decl_formatter.h"
#include "fake_grid.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

DllCommandDecl command(std::vector<Text> params, Text comment = "short") {
    DllCommandDecl d;
    d.name = "取值_"_gbk;
    d.return_type = "整数型"_gbk;
    d.comment = std::move(comment);
    d.dll_file = "user32.dll";
    d.exported_name = "GetA";
    for (auto& p : params) {
        d.param_names.push_back(p);
        d.param_types.push_back("整数型"_gbk);
        d.param_by_ref.push_back(p == "byref");
        d.param_array.push_back(p == "array");
        d.param_comments.push_back("c");
    }
    return d;
}

TEST(ApiDeclFormatter, DllCommandTableRowsMergesAndColours) {
    FakeGrid g;
    ApiDeclFormatter f(fake_measure);
    f.draw_dll_decl(g, command({"byref", "array"}));
    ASSERT_EQ(g.row_count(), 9);
    ASSERT_EQ(g.column_count(), 5);
    const char* heads[] = {"DLL命令名", "返回值类型", "公开", "备注"};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(g.at(0, c).text, codepage::utf8_to_gbk(heads[c]));
        EXPECT_EQ(g.at(0, c).back, kDeclHeaderBack);
    }
    EXPECT_EQ(g.at(0, 3).span, 2);
    EXPECT_EQ(g.at(1, 0).fore, kDeclNameColour);
    EXPECT_EQ(g.at(1, 1).fore, kDeclTypeColour);
    EXPECT_EQ(g.at(1, 3).fore, kDeclCommentColour);
    EXPECT_EQ(g.at(1, 3).span, 2);
    EXPECT_EQ(g.at(2, 0).text, "Dll库文件名："_gbk);
    EXPECT_EQ(g.at(3, 0).text, "user32.dll");
    EXPECT_EQ(g.at(4, 0).text, "在Dll库中对应命令名："_gbk);
    EXPECT_EQ(g.at(5, 0).text, "GetA");
    for (int r = 2; r <= 5; ++r)
        EXPECT_EQ(g.at(r, 0).span, 5) << r;
    EXPECT_EQ(g.at(3, 0).fore, kDeclValueColour);
    EXPECT_EQ(g.at(6, 3).text, "数组"_gbk);
    EXPECT_EQ(g.at(6, 4).text, "备注"_gbk);
    EXPECT_EQ(g.at(6, 3).span, 1);
    EXPECT_EQ(g.at(7, 2).text, "√"_gbk);
    EXPECT_EQ(g.at(7, 3).text, "");
    EXPECT_EQ(g.at(8, 2).text, "");
    EXPECT_EQ(g.at(8, 3).text, "√"_gbk);
    EXPECT_EQ(g.at(8, 4).fore, kDeclCommentColour);
    EXPECT_EQ(g.redraws, 1);
}

TEST(ApiDeclFormatter, CommandWithoutParametersEndsWithTheHeaderRow) {
    FakeGrid g;
    ApiDeclFormatter f(fake_measure);
    f.draw_dll_decl(g, command({}));
    EXPECT_EQ(g.row_count(), 7);
    EXPECT_EQ(g.at(6, 0).text, "参数名"_gbk);
}

TEST(ApiDeclFormatter, ColumnWidthsAfterTheMergedComment) {
    const int tick2 = 2 * 6 * 4; // 2 × width of a two-character word
    struct Case {
        const char* what;
        size_t comment_bytes;
        int want_col4;
    } cases[] = {
        // W = 40 (the default) and N = 48: W − N < N, column 4 takes W.
        {"short comment", 2, 40},
        // W = 600 widened by the comment: column 4 gets W − N so 3 + 4 show it whole.
        {"long comment", 100, 600 - tick2},
        // W − N == N exactly counts as wide enough.
        {"boundary", 16, 96 - tick2},
    };
    for (const auto& c : cases) {
        FakeGrid g;
        ApiDeclFormatter f(fake_measure);
        f.draw_dll_decl(g, command({"a"}, Text(c.comment_bytes, 'x')));
        EXPECT_EQ(g.column_width(2), tick2) << c.what;
        EXPECT_EQ(g.column_width(3), tick2) << c.what;
        EXPECT_EQ(g.column_width(4), c.want_col4) << c.what;
    }
}

TEST(ApiDeclFormatter, StructureTable) {
    DataTypeDecl d;
    d.name = "矩形_"_gbk;
    d.comment = Text(80, 'c');
    d.member_names = {"left", "buf"};
    d.member_types = {"整数型"_gbk, "字节型"_gbk};
    d.member_by_ref = {true, false};
    d.member_dims = {"", "32"};
    d.member_comments = {"左边"_gbk, ""};
    FakeGrid g;
    ApiDeclFormatter f(fake_measure);
    f.draw_struct_decl(g, d);
    ASSERT_EQ(g.row_count(), 5);
    EXPECT_EQ(g.at(0, 0).text, "数据类型名"_gbk);
    EXPECT_EQ(g.at(0, 2).span, 3);
    EXPECT_EQ(g.at(1, 2).span, 3);
    EXPECT_EQ(g.at(1, 2).fore, kDeclCommentColour);
    EXPECT_EQ(g.at(2, 2).text, "传址"_gbk);
    EXPECT_EQ(g.at(3, 2).text, "√"_gbk);
    EXPECT_EQ(g.at(4, 3).text, "32");
    EXPECT_EQ(g.at(4, 3).fore, kDeclValueColour);
    EXPECT_EQ(g.column_width(2), 48);
    EXPECT_EQ(g.column_width(4), 480 - 48);
}

TEST(ApiDeclFormatter, RedrawStartsFromAnEmptyFirstRow) {
    FakeGrid g;
    ApiDeclFormatter f(fake_measure);
    f.draw_dll_decl(g, command({"a", "b", "c"}));
    DataTypeDecl empty;
    f.draw_struct_decl(g, empty);
    EXPECT_EQ(g.row_count(), 3);
    EXPECT_EQ(g.at(1, 0).text, "");
    EXPECT_EQ(g.at(0, 3).span, 1) << "the old merge of row 0 is split again";
    // Taller text raises the row; totals add up.
    f.write_cell(g, 0, 0, "x", -1, -1);
    EXPECT_EQ(g.row_height(0), 20);
    EXPECT_EQ(f.total_row_height(g), 60);
    EXPECT_EQ(f.total_column_width(g), g.column_width(0) + g.column_width(1) + 48 + 48 + g.column_width(4));
}

} // namespace
