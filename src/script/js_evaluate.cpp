/*
 * Helpers around script evaluation, none of which keeps state: they build call expressions, reduce
 * variant types to small codes, word a result for display by such a code, and prepare or check
 * script code before a repair.
 */
#include "script/js_evaluate.h"

#include "platform/codepage.h"
#include "platform/script_control/automation.h"
#include "script/js_text.h"

using namespace script_control;

// The name f with 3 arguments gives f("","",""); a count of 0 or less gives f().
Text js_call_template(const Text& name, int argument_count) {
    Text entry = name + "(";
    for (int i = 0; i < argument_count; ++i)
        entry += i ? ",\"\"" : "\"\"";
    return entry + ")";
}

Text js_call_text(const Text& expression) {
    Text name = js_trim_blanks(js_text_before(expression, "("));
    Text rest = js_trim_blanks(js_text_after_last(expression, name));
    // Without a comma the expression goes back exactly as it came, blanks included; otherwise the
    // trimmed name and rest are joined.
    if (rest.find(',') == Text::npos) return expression;
    // Splitting the rest at its commas and joining it again gives the rest itself.
    return name + rest;
}

int js_variant_type_code(std::uint16_t vt) {
    if (vt & VT_ARRAY) {
        std::uint16_t element = vt & 0x0FFF;
        // The mask drops the array flag. Element codes 1 to 6 become 7 to 12, so an array of
        // VT_BSTR gives 2 + 6 = 8. VT_VARIANT has no scalar code and is given 13 directly.
        return element == VT_VARIANT ? 13 : js_variant_type_code(element) + 6;
    }
    switch (vt) {
    case VT_EMPTY:
        return 0;
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return 1;
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR:
        return 2;
    case VT_BOOL:
        return 3;
    case VT_DATE:
    case VT_FILETIME:
        return 4;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return 5;
    case VT_ERROR:
        return 6;
    default:
        return -1;
    }
}

std::vector<Text> js_result_messages(int type_code, const Text& text, int page) {
    std::vector<Text> lines;
    switch (type_code) {
    case 0:
        lines.push_back("返回类型：空"_gbk);
        break;
    case 1:
        lines.push_back("返回类型：数值型"_gbk);
        break;
    case 2:
        lines.push_back("返回类型：文本型"_gbk);
        break;
    case 3:
        lines.push_back("返回类型：逻辑型"_gbk);
        break;
    case 5:
        lines.push_back("返回类型：对象型"_gbk);
        break;
    // Dates, errors and arrays get no type line, just the result line from the second switch.
    default:
        break;
    }
    Text result = "计算结果："_gbk;
    switch (type_code) {
    case 3:
        // Only the exact text "0" counts as false; any other text, even an empty one, shows as
        // true.
        lines.push_back(result + (text == "0" ? "假"_gbk : "真"_gbk));
        break;
    case 0:
        lines.push_back(result + "此版本不支持！"_gbk);
        break;
    case 5:
        // On page 0 an object yields its type line alone.
        if (page != 0) lines.push_back(result + "此版本不支持！"_gbk);
        break;
    default:
        lines.push_back(result + text);
        break;
    }
    return lines;
}

Text js_repair_navigator(const Text& code) {
    const Text prefix = "navigator={};\r\n";
    // "" means the code already starts with the prefix and needs no change, so repeated repairs do
    // not stack it. The comparison includes the CR LF.
    if (code.compare(0, prefix.size(), prefix) == 0) return {};
    return prefix + code + "\r\n";
}

bool js_asn1_repair_wanted(const Text& code) {
    // The two spellings differ in the blank after the equals sign; finding either one makes the
    // answer false.
    return code.find("=window.ASN1 =") == Text::npos && code.find("= window.ASN1 =") == Text::npos;
}
