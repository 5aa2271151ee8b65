#include "script/page/js_callgen.h"

#include "codec/escapes.h"
#include "platform/codepage.h"
#include "platform/embedded.h"
#include "platform/settings.h"
#include "regexjson/regex_object.h"
#include "script/js_globals.h"
#include "ui/runtime.h"

#include <string_view>

namespace {

// The templates are kept with LF line ends; the generated text has CR LF.
Text call_template(int k) {
    std::string_view utf8[] = {TOOLBOX_EMBEDDED(js_call_0), TOOLBOX_EMBEDDED(js_call_1),
                               TOOLBOX_EMBEDDED(js_call_2), TOOLBOX_EMBEDDED(js_call_3),
                               TOOLBOX_EMBEDDED(js_call_4), TOOLBOX_EMBEDDED(js_call_5)};
    std::string crlf;
    for (char c : utf8[k]) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return codepage::utf8_to_gbk(crlf);
}

} // namespace

Text js_call_code_for(const Text& expression, const Text& function_name) {
    RegexObject regex;
    regex.execute(",", expression, true, true, true);
    int commas = regex.match_count();
    int k = 0;
    if (expression.find('"') != Text::npos) {
        if (commas > 4) return "生成代码失败！"_gbk;
        k = commas + 1;
    }
    // The forum address goes in last so that no "getpwd" in it is taken for the name.
    Text code = text_replace_pairs(call_template(k), 0, 0, true, "getpwd", function_name);
    return text_replace_pairs(code, 0, 0, true, "{论坛地址}"_gbk, settings::get("maker_site"));
}

Text js_generate_call_code() {
    return js_call_code_for(ui::ctl("编辑框_函数编辑").text(), g_js_function_name);
}

void on_js_generate_code_clicked() {
    Text code = js_generate_call_code();
    ui::set_clipboard_text(code);
    if (ui::clipboard_text() == code) ui::message_box("成功生成易格式代码！"_gbk, "代码生成"_gbk, 0);
}
