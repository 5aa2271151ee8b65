// Stand-ins for the COM pieces the script control sits on: the per-thread apartment, HRESULTs,
// variants and the automation layer's text of the last failed call on this thread.
#pragma once
#include "platform/text.h"

#include <cstdint>

namespace script_control {

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000F);

// CoInitialize(nullptr): S_OK when this thread enters its apartment, S_FALSE when it was in one
// already (the use count rises either way). CoUninitialize lowers the count, never below zero.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
int co_apartment_count(); // this thread's use count

// Why an automation call failed, as the automation layer tells it.
enum class AutomationFailure {
    none,
    empty_object,        // 对象为空
    no_dispatch,         // 指定对象没有调用接口
    name_not_found,      // 未找到指定属性或方法
    no_type_info,        // 指定对象没有类型信息
    too_many_arguments,  // 提供了过多的参数
    not_font_object,     // 该对象不是字体对象
    argument_type_wrong, // 参数数据类型错误
    result_type_wrong,   // 执行成功，但返回值类型不匹配
    hresult,             // a failed HRESULT; see automation_failure_text
};

// The failure text of an HRESULT returned by IDispatch::Invoke ("发现异常" for a script error).
Text hresult_failure_text(HRESULT hr);
// Records the outcome of the automation call just made on this thread.
void set_last_automation_failure(AutomationFailure f, HRESULT hr = S_OK);
inline void set_last_automation_result(HRESULT hr) {
    set_last_automation_failure(hr < 0 ? AutomationFailure::hresult : AutomationFailure::none, hr);
}
// Empty after a successful call, else the failure text of the last call on this thread.
Text last_automation_failure_text();

// Variant types (VARENUM values).
enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_FILETIME = 64,
    VT_ARRAY = 0x2000,
};

// An untyped value as it comes back from the script. Objects carry their text form (their
// default value), which is all the system ever reads of them.
struct Variant {
    std::uint16_t vt = VT_EMPTY;
    double number = 0;    // VT_I4, VT_R8
    bool boolean = false; // VT_BOOL
    Text text;            // VT_BSTR, and the text form of VT_DISPATCH
};

// The value as text, as VariantChangeType to VT_BSTR gives it: booleans "-1"/"0", numbers with
// up to 15 significant digits, empty and null as empty text.
Text variant_to_text(const Variant& v);

} // namespace script_control
