/*
 * Turns the pattern and options on the page into source code through two generator buttons. Both
 * pass their result to regex_show_generated_code, which shows it and holds it for the copy button.
 */
#include "regexjson/page/regex_codegen_page.h"

#include "platform/codepage.h"
#include "regexjson/regex_codegen.h"

Text g_regex_copy_text;

int on_regex_generate_clicked(ui::Event&) {
    static const Text question = "是否智能处理引号(只支持恒达模块3.15版以上的), 说明如下：\r\n"
                                 "\r\n"
                                 "有时正则表达式带有引号,如：【formhash\" value=\"121007124】\r\n"
                                 "这里的引号处理起来很麻烦，这里将会把\"换成#引号，\r\n"
                                 "如： 【formhash#引号 value=#引号121007124】"_gbk;
    // Any answer other than Yes generates without the quote handling.
    bool quote_mode =
        ui::message_box(question, "友情提醒"_gbk, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
    regex_show_generated_code(regex_generate_module_batch(
        ui::ctl("编辑框_正则文本").text(), quote_mode, ui::ctl("选择框_区分大小写").checked(),
        ui::ctl("选择框_多行模式").checked(), ui::ctl("选择框_全局").checked()));
    ui::ctl("选择夹3").set_current(4);
    return 1;
}

int on_regex_generate_code_clicked(ui::Event&) {
    regex_show_generated_code(
        regex_generate_code(ui::ctl("组合框_生成类型").current(), ui::ctl("组合框_匹配类型").current(),
                            ui::ctl("编辑框_正则文本").text(), ui::ctl("选择框_替换引号").checked(),
                            ui::ctl("选择框_区分大小写").checked()));
    return 1;
}

void regex_show_generated_code(const Text& code) {
    ui::ctl("编辑框2").set_text(code);
    g_regex_copy_text = code;
}

int on_regex_copy_code_clicked(ui::Event&) {
    // Copies the held text and not the content of 编辑框2, so changes typed into that box do not
    // reach the clipboard. Before the first generation the held text is empty.
    ui::set_clipboard_text(g_regex_copy_text);
    ui::message_box("复制成功"_gbk, Text(), ui::MB_ICONINFORMATION);
    return 1;
}
