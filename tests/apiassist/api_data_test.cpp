// The embedded reference data: formats, counts and cross-references; and the declaration builders.
#include "apiassist/api_data.h"
#include "api_sources.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

bool ends(const Text& s, const Text& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

class ApiData : public ::testing::Test {
  protected:
    void SetUp() override { api_load_catalogue(); }
};

TEST_F(ApiData, CatalogueHasTheCategoriesInOrderWithTheirCounts) {
    ASSERT_EQ(g_api_catalogue.size(), 857u);
    const std::vector<std::pair<const char*, int>> want = {
        {"Windows消息函数", 8}, {"菜单函数", 33},
        {"打印函数", 38},       {"多媒体", 43},
        {"绘图函数", 89},       {"进程与线程函数", 46},
        {"控件与消息函数", 97}, {"设备场景函数", 58},
        {"网络函数", 68},       {"位图、图标和光栅运算函数", 27},
        {"文本和字体函数", 59}, {"文件处理函数", 107},
        {"硬件与系统函数", 184}};
    std::vector<std::pair<Text, int>> runs;
    for (const auto& line : g_api_catalogue) {
        const auto f = api_split(line, ",");
        ASSERT_GE(f.size(), 3u) << line;
        if (runs.empty() || runs.back().first != f[1]) runs.push_back({f[1], 0});
        ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), want.size()) << "each category is one contiguous run";
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(runs[i].first, codepage::utf8_to_gbk(want[i].first));
        EXPECT_EQ(runs[i].second, want[i].second) << want[i].first;
    }
}

TEST_F(ApiData, CatalogueNamesAliasesAndStructureFields) {
    std::set<Text> english, aliases, structs;
    int one = 0, two = 0, more = 0, copies = 0;
    for (const auto& line : g_api_catalogue) {
        EXPECT_EQ(line.find(' '), Text::npos) << "no blanks around the commas: " << line;
        const auto f = api_split(line, ",");
        english.insert(f[0]);
        EXPECT_TRUE(aliases.insert(f[2]).second) << "alias twice: " << f[2];
        EXPECT_TRUE(ends(f[2], "_")) << f[2];
        if (f[0] == "RtlMoveMemory") ++copies;
        if (f.size() == 4) ++one;
        if (f.size() == 5) ++two;
        if (f.size() > 5) ++more;
        for (size_t i = 3; i < f.size(); ++i)
            if (!f[i].empty()) structs.insert(f[i]);
    }
    EXPECT_EQ(english.size(), 831u);
    EXPECT_EQ(copies, 13);
    EXPECT_EQ(one, 200);
    EXPECT_EQ(two, 9);
    EXPECT_EQ(more, 0);
    EXPECT_EQ(structs.size(), 77u);
    const std::set<Text> want_copies = [] {
        std::set<Text> s{"拷贝内存_"_gbk};
        for (int i = 1; i <= 12; ++i)
            s.insert("拷贝内存"_gbk + (i < 10 ? "0" : "") + std::to_string(i) + "_");
        return s;
    }();
    for (const auto& a : want_copies)
        EXPECT_TRUE(aliases.count(a)) << "missing copy alias";
    // The lines with an empty structure field.
    EXPECT_NE(
        std::find(g_api_catalogue.begin(), g_api_catalogue.end(), "InsertMenuA,菜单函数,插入菜单条目_,"_gbk),
        g_api_catalogue.end());
    bool enum_enh = false;
    for (const auto& line : g_api_catalogue) {
        const auto f = api_split(line, ",");
        if (f[0] == "EnumEnhMetaFile") enum_enh = f.size() == 5 && f[3].empty() && !f[4].empty();
    }
    EXPECT_TRUE(enum_enh);
}

TEST_F(ApiData, DllSourceDeclaresEveryAliasOnceWithItsParameters) {
    const auto src = api_dll_source();
    const auto lines = lines_of(src);
    EXPECT_EQ(lines[0], ".版本 2"_gbk);
    EXPECT_EQ(lines[1], "");
    const auto names = declared(src, ".DLL命令 "_gbk);
    ASSERT_EQ(names.size(), 857u);
    std::map<Text, int> count;
    for (const auto& n : names)
        ++count[n];
    for (const auto& line : g_api_catalogue)
        EXPECT_EQ(count[api_split(line, ",")[2]], 1) << line;
    int params = 0, long_comment = 0;
    const std::set<Text> returns = {"",           "整数型"_gbk, "逻辑型"_gbk, "短整数型"_gbk,
                                    "字节型"_gbk, "文本型"_gbk};
    for (const auto& l : lines) {
        if (starts(l, "    .参数 "_gbk)) {
            ++params;
            const auto f = api_split(l, ",");
            EXPECT_GE(f.size(), 2u);
            EXPECT_NE(f[0], "    .参数 param"_gbk)
                << "a placeholder name for a parameter the headers leave unnamed";
            if (f.size() > 4) ++long_comment;
        }
        if (starts(l, ".DLL命令 "_gbk)) {
            const auto f = api_split(l, ", ");
            ASSERT_GE(f.size(), 6u) << l;
            EXPECT_TRUE(returns.count(f[1])) << l;
            EXPECT_TRUE(f[2].size() > 2 && f[2].front() == '"' && f[2].back() == '"') << l;
            EXPECT_TRUE(f[3].size() > 2 && f[3].front() == '"' && f[3].back() == '"') << l;
            EXPECT_EQ(f[4], "") << l;
        }
    }
    EXPECT_EQ(params, 2209);
    EXPECT_EQ(long_comment, 1) << "one parameter comment holds a comma";
}

TEST_F(ApiData, TypeSourceDeclaresEveryNamedStructureWithBasicMembers) {
    const auto src = api_type_source();
    EXPECT_EQ(lines_of(src)[0], ".版本 2"_gbk);
    const auto names = declared(src, ".数据类型 "_gbk);
    ASSERT_EQ(names.size(), 93u);
    const std::set<Text> declared_set(names.begin(), names.end());
    EXPECT_EQ(declared_set.size(), 93u);
    for (const auto& n : names)
        EXPECT_TRUE(ends(n, "_")) << n;
    for (const auto& line : g_api_catalogue) {
        const auto f = api_split(line, ",");
        for (size_t i = 3; i < f.size(); ++i) {
            if (!f[i].empty()) {
                EXPECT_TRUE(declared_set.count(f[i])) << f[i];
            }
        }
    }
    const std::set<Text> member_types = {"整数型"_gbk,   "短整数型"_gbk, "字节型"_gbk, "文本型"_gbk,
                                         "长整数型"_gbk, "小数型"_gbk,   "字节集"_gbk};
    int members = 0, empty_comments = 0;
    for (const auto& l : lines_of(src)) {
        if (starts(l, ".数据类型 "_gbk) && api_split(l, ",").size() < 3) ++empty_comments;
        if (!starts(l, "    .成员 "_gbk)) continue;
        ++members;
        EXPECT_TRUE(member_types.count(api_trim(api_split(l, ",")[1]))) << l;
    }
    EXPECT_EQ(members, 821);
    EXPECT_EQ(empty_comments, 4);
    // The transfer hands over commands and types by name alone.
    for (const auto& n : declared(api_dll_source(), ".DLL命令 "_gbk))
        EXPECT_FALSE(declared_set.count(n)) << "a command and a type named " << codepage::gbk_to_utf8(n);
}

TEST_F(ApiData, EveryCatalogueLineBuildsAndItsStructureFieldsAreTheTypesItUses) {
    for (size_t i = 0; i < g_api_catalogue.size(); ++i) {
        const auto& line = g_api_catalogue[i];
        DllCommandDecl d;
        Text text;
        api_build_dll_decl(line, true, {}, d, text);
        const auto f = api_split(line, ",");
        ASSERT_EQ(d.name, f[2]);
        EXPECT_EQ(d.exported_name, f[0]) << line;
        std::vector<Text> fields;
        for (size_t k = 3; k < f.size(); ++k)
            if (!f[k].empty()) fields.push_back(f[k]);
        EXPECT_EQ(fields, g_api_used_type_names) << line;
        for (const auto& t : g_api_used_type_texts)
            EXPECT_FALSE(t.empty());
    }
}

TEST(ApiProjectImage, StartsWithTheProjectMagic) {
    EXPECT_EQ(api_project_image().substr(0, 8), "CNWTEPRG");
}

TEST(ApiBasicType, TheTwelveNamesAndTheEmptyName) {
    for (const char* t : {"", "逻辑型", "字节型", "短整数型", "整数型", "长整数型", "双精度小数", "小数型",
                          "文本型", "字节集", "日期时间型", "子程序指针", "备注型"})
        EXPECT_TRUE(api_is_basic_type(codepage::utf8_to_gbk(t))) << t;
    for (const char* t : {"矩形_", "整数", "整数型 ", "int"})
        EXPECT_FALSE(api_is_basic_type(codepage::utf8_to_gbk(t))) << t;
}

// Small sources for the builders' edge cases.
const Text kDll =
    codepage::utf8_to_gbk(".版本 2\r\n\r\n"
                          ".DLL命令 取值甲_, 整数型, \"user32.dll\", \"GetA\", , 取值,含逗号, 的注释\r\n"
                          "    .参数 hWnd, 整数型\r\n"
                          "    .参数 lpRect, 矩形_, 传址, 矩形\r\n"
                          "    .参数 lpRect2, 矩形_, 传址 数组, 又一个矩形\r\n"
                          "    .参数 pt, 坐标_, , 注释,带逗号\r\n"
                          "\r\n"
                          ".DLL命令 取值_, , \"kernel32.dll\", \"Get\", , \r\n"
                          "\r\n"
                          ".DLL命令 末尾_, 逻辑型, \"gdi32.dll\", \"Last\", , 最后一个\r\n"
                          "    .参数 a, 文本型, 数组\r\n");
const Text kTypes = codepage::utf8_to_gbk(".版本 2\r\n\r\n"
                                          ".数据类型 矩形_, , RECT\r\n"
                                          "    .成员 left, 整数型, , , 左边\r\n"
                                          "    .成员 top, 整数型\r\n"
                                          "\r\n"
                                          ".数据类型 坐标_, , POINT,含逗号\r\n"
                                          "    .成员 xy, 整数型, 传址, \"2\", 横,纵\r\n");

TEST(ApiBuildDllDecl, RecordAndTextOfADeclaration) {
    DllCommandDecl d;
    Text text;
    api_build_dll_decl_in(kDll, kTypes, "取值甲_"_gbk, d, text);
    EXPECT_EQ(d.name, "取值甲_"_gbk);
    EXPECT_EQ(d.return_type, "整数型"_gbk);
    EXPECT_EQ(d.dll_file, "user32.dll");
    EXPECT_EQ(d.exported_name, "GetA");
    EXPECT_EQ(d.comment, "取值,含逗号,的注释"_gbk) << "later fields join back with \",\"";
    ASSERT_EQ(d.param_names.size(), 4u);
    EXPECT_EQ(d.param_names, (std::vector<Text>{"hWnd", "lpRect", "lpRect2", "pt"}));
    EXPECT_EQ(d.param_types[0], "整数型"_gbk);
    EXPECT_EQ(d.param_by_ref, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(d.param_array, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(d.param_comments[0], "") << "a short line has no comment";
    EXPECT_EQ(d.param_comments[3], "注释,带逗号"_gbk);
    // The text runs to the next declaration, with the head without a blank.
    EXPECT_EQ(text.substr(0, 10), ".版本2\r\n\r\n"_gbk);
    EXPECT_NE(text.find("    .参数 pt"_gbk), Text::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    // A structure used twice is listed once, in order of first use.
    EXPECT_EQ(g_api_used_type_names, (std::vector<Text>{"矩形_"_gbk, "坐标_"_gbk}));
    ASSERT_EQ(g_api_used_type_decls.size(), 2u);
    EXPECT_EQ(g_api_used_type_decls[0].member_names, (std::vector<Text>{"left", "top"}));
    EXPECT_EQ(g_api_used_type_texts[1].substr(0, 10), ".版本2\r\n\r\n"_gbk);
}

TEST(ApiBuildDllDecl, EdgeCasesOfTheSearch) {
    struct Case {
        const char* name;
        const char* want_export; // "" = not found
        size_t params;
    } cases[] = {
        {"取值_", "Get", 0},  // no parameters
        {"末尾_", "Last", 1}, // the last declaration runs to the end of the source
        {"取值", "GetA", 4},  // a prefix finds the first declaration that begins with it
        {"不存在_", "", 0},   // undeclared: everything empty
        {"", "", 0},          // an empty name finds nothing
    };
    for (const auto& c : cases) {
        DllCommandDecl d;
        Text text = "old";
        g_api_used_type_names = {"stale"};
        api_build_dll_decl_in(kDll, kTypes, codepage::utf8_to_gbk(c.name), d, text);
        EXPECT_EQ(d.exported_name, c.want_export) << c.name;
        EXPECT_EQ(d.param_names.size(), c.params) << c.name;
        EXPECT_EQ(text.empty(), *c.want_export == 0) << c.name;
        if (*c.want_export == 0) {
            EXPECT_TRUE(g_api_used_type_names.empty()) << c.name;
            EXPECT_TRUE(d.name.empty());
            EXPECT_TRUE(d.comment.empty());
        }
    }
    DllCommandDecl d;
    Text text;
    api_build_dll_decl_in(kDll, kTypes, "末尾_"_gbk, d, text);
    EXPECT_TRUE(ends(text, "    .参数 a, 文本型, 数组\r\n"_gbk));
    EXPECT_TRUE(d.param_array[0]);
    EXPECT_FALSE(d.param_by_ref[0]);
}

TEST(ApiBuildStructDecl, MembersDimensionsAndComments) {
    DataTypeDecl d;
    Text text;
    api_build_struct_decl_in(kTypes, "坐标_"_gbk, d, text);
    EXPECT_EQ(d.name, "坐标_"_gbk);
    EXPECT_EQ(d.public_flag, "");
    EXPECT_EQ(d.comment, "POINT,含逗号"_gbk);
    EXPECT_EQ(d.member_dims, (std::vector<Text>{"2"}));
    EXPECT_EQ(d.member_by_ref, (std::vector<bool>{true}));
    EXPECT_EQ(d.member_comments, (std::vector<Text>{"横,纵"_gbk}));
    api_build_struct_decl_in(kTypes, "矩形_"_gbk, d, text);
    EXPECT_EQ(d.member_types, (std::vector<Text>{"整数型"_gbk, "整数型"_gbk}));
    EXPECT_EQ(d.member_dims, (std::vector<Text>{"", ""}));
    EXPECT_EQ(d.member_comments, (std::vector<Text>{"左边"_gbk, ""}));
    api_build_struct_decl_in(kTypes, "圆_"_gbk, d, text);
    EXPECT_TRUE(d.name.empty());
    EXPECT_TRUE(text.empty());
}

TEST(ApiBuildDllDecl, TakesTheNameFromTheCatalogueLine) {
    DllCommandDecl d;
    Text text;
    api_build_dll_decl("CallWindowProcA,Windows消息函数,呼叫窗口函数地址_"_gbk, true, "ignored", d, text);
    EXPECT_EQ(d.exported_name, "CallWindowProcA");
    EXPECT_EQ(d.dll_file, "user32.dll");
    EXPECT_EQ(d.param_names.size(), 5u);
    api_build_dll_decl("", false, "拷贝内存12_"_gbk, d, text);
    EXPECT_EQ(d.exported_name, "RtlMoveMemory");
    EXPECT_EQ(g_api_used_type_names, (std::vector<Text>{"矩形_"_gbk}));
}

} // namespace
