/*
 * Keeps two things for each thread, the apartment's use count and the outcome of the last
 * automation call, and turns outcomes and variants into text. Outcomes come in through
 * set_last_automation_failure, and last_automation_failure_text words the latest one, going
 * through hresult_failure_text when the cause is an HRESULT.
 */
#include "platform/script_control/automation.h"

#include "platform/codepage.h"

#include <cmath>
#include <cstdio>

namespace script_control {

namespace {
thread_local int t_apartment_count = 0;
thread_local AutomationFailure t_last_failure = AutomationFailure::none;
thread_local HRESULT t_last_hresult = S_OK;
} // namespace

HRESULT CoInitialize(void*) {
    // The test sees the count before the increment: a first call returns S_OK and leaves 1, a
    // second returns S_FALSE and leaves 2.
    return t_apartment_count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_apartment_count > 0) --t_apartment_count;
}

int co_apartment_count() {
    return t_apartment_count;
}

Text hresult_failure_text(HRESULT hr) {
    switch (hr) {
    case DISP_E_BADPARAMCOUNT:
        return "参数数目错误"_gbk;
    case DISP_E_BADVARTYPE:
        return "参数类型值无效"_gbk;
    case DISP_E_EXCEPTION:
        return "发现异常"_gbk;
    case DISP_E_MEMBERNOTFOUND:
        return "未找到指定成员"_gbk;
    case DISP_E_NONAMEDARGS:
        return "不支持命名参数"_gbk;
    case DISP_E_OVERFLOW:
        return "溢出"_gbk;
    case DISP_E_PARAMNOTFOUND:
        return "未找到指定参数"_gbk;
    case DISP_E_TYPEMISMATCH:
        return "类型不匹配"_gbk;
    case DISP_E_PARAMNOTOPTIONAL:
        return "必需的参数数据被省略"_gbk;
    case DISP_E_UNKNOWNNAME:
        return "未找到指定属性或方法"_gbk;
    default:
        return "其他原因调用失败"_gbk;
    }
}

void set_last_automation_failure(AutomationFailure f, HRESULT hr) {
    // Both are replaced together, and reading the text clears neither, so a success must be
    // recorded too or the old failure text would come back.
    t_last_failure = f;
    t_last_hresult = hr;
}

Text last_automation_failure_text() {
    switch (t_last_failure) {
    case AutomationFailure::none:
        return {};
    case AutomationFailure::empty_object:
        return "对象为空"_gbk;
    case AutomationFailure::no_dispatch:
        return "指定对象没有调用接口"_gbk;
    case AutomationFailure::name_not_found:
        return "未找到指定属性或方法"_gbk;
    case AutomationFailure::no_type_info:
        return "指定对象没有类型信息"_gbk;
    case AutomationFailure::too_many_arguments:
        return "提供了过多的参数"_gbk;
    case AutomationFailure::not_font_object:
        return "该对象不是字体对象"_gbk;
    case AutomationFailure::argument_type_wrong:
        return "参数数据类型错误"_gbk;
    case AutomationFailure::result_type_wrong:
        return "执行成功，但返回值类型不匹配"_gbk;
    case AutomationFailure::hresult:
        return hresult_failure_text(t_last_hresult);
    }
    return {};
}

namespace {
// VarBstrFromR8: 15 significant digits, exponent form as "1E+21" / "1E-07".
Text number_text(double d) {
    // These cases come first because printf would write NAN, INF and, for a negative zero, "-0".
    // Below, the exponent form starts at 1E+15.
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
    if (d == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", d);
    return buf;
}
} // namespace

Text variant_to_text(const Variant& v) {
    switch (v.vt) {
    case VT_BOOL:
        return v.boolean ? "-1" : "0";
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
        return number_text(v.number);
    case VT_BSTR:
    case VT_DISPATCH:
        return v.text;
    // Types not listed, a date or a currency value among them, give empty text just as VT_EMPTY
    // does.
    default:
        return {};
    }
}

} // namespace script_control
