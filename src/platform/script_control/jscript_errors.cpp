#include "platform/script_control/jscript_errors.h"

#include <js/friend/ErrorMessages.h>

namespace script_control {

namespace {

// The head of `message` before `tail`: "x is not defined" less " is not defined" gives "x".
bool strip_tail(std::string_view message, std::string_view tail, std::string& head) {
    if (message.size() < tail.size() || message.substr(message.size() - tail.size()) != tail) return false;
    head = std::string(message.substr(0, message.size() - tail.size()));
    return true;
}

struct Fixed {
    unsigned js;
    int number;
    const char* text;
};

// Compile errors with a JScript number of their own; every other syntax error is 1002.
constexpr Fixed kSyntax[] = {
    {JSMSG_COLON_AFTER_CASE, 1003, "缺少 ':'"},
    {JSMSG_COLON_AFTER_ID, 1003, "缺少 ':'"},
    {JSMSG_COLON_IN_COND, 1003, "缺少 ':'"},
    {JSMSG_SEMI_AFTER_FOR_COND, 1004, "缺少 ';'"},
    {JSMSG_SEMI_AFTER_FOR_INIT, 1004, "缺少 ';'"},
    {JSMSG_PAREN_BEFORE_CATCH, 1005, "缺少 '('"},
    {JSMSG_PAREN_BEFORE_COND, 1005, "缺少 '('"},
    {JSMSG_PAREN_BEFORE_FORMAL, 1005, "缺少 '('"},
    {JSMSG_PAREN_BEFORE_SWITCH, 1005, "缺少 '('"},
    {JSMSG_PAREN_BEFORE_WITH, 1005, "缺少 '('"},
    {JSMSG_PAREN_AFTER_FOR, 1005, "缺少 '('"},
    {JSMSG_PAREN_AFTER_ARGS, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_CATCH, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_COND, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_FORMAL, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_FOR_CTRL, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_SWITCH, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_WITH, 1006, "缺少 ')'"},
    {JSMSG_PAREN_IN_PAREN, 1006, "缺少 ')'"},
    {JSMSG_BRACKET_AFTER_LIST, 1007, "缺少 ']'"},
    {JSMSG_BRACKET_IN_INDEX, 1007, "缺少 ']'"},
    {JSMSG_CURLY_BEFORE_BODY, 1008, "缺少 '{'"},
    {JSMSG_CURLY_BEFORE_CATCH, 1008, "缺少 '{'"},
    {JSMSG_CURLY_BEFORE_FINALLY, 1008, "缺少 '{'"},
    {JSMSG_CURLY_BEFORE_SWITCH, 1008, "缺少 '{'"},
    {JSMSG_CURLY_BEFORE_TRY, 1008, "缺少 '{'"},
    {JSMSG_CURLY_AFTER_BODY, 1009, "缺少 '}'"},
    {JSMSG_CURLY_AFTER_CATCH, 1009, "缺少 '}'"},
    {JSMSG_CURLY_AFTER_FINALLY, 1009, "缺少 '}'"},
    {JSMSG_CURLY_AFTER_LIST, 1009, "缺少 '}'"},
    {JSMSG_CURLY_AFTER_TRY, 1009, "缺少 '}'"},
    {JSMSG_CURLY_IN_COMPOUND, 1009, "缺少 '}'"},
    {JSMSG_ILLEGAL_CHARACTER, 1014, "无效字符"},
    {JSMSG_EOL_BEFORE_END_OF_STRING, 1015, "未结束的字符串常量"},
    {JSMSG_UNTERMINATED_COMMENT, 1016, "未结束的注释"},
    {JSMSG_BAD_RETURN_OR_YIELD, 1018, "'return' 语句在函数之外"},
    {JSMSG_TOUGH_BREAK, 1019, "循环外不能有 'break'"},
    {JSMSG_BAD_CONTINUE, 1020, "循环外不能有 'continue'"},
    {JSMSG_OUT_OF_MEMORY, 7, "内存不够"},
    {JSMSG_OVER_RECURSED, 28, "堆栈溢出"},
    {JSMSG_BAD_ARRAY_LENGTH, 5029, "数组长度必须为一有限正整数"},
};

} // namespace

JScriptErrorText jscript_error(unsigned error_number, std::string_view kind, std::string_view message) {
    for (const Fixed& f : kSyntax)
        if (f.js == error_number) return {f.number, f.text};
    std::string name;
    switch (error_number) {
    case JSMSG_NOT_DEFINED:
        if (strip_tail(message, " is not defined", name)) return {5009, "'" + name + "' 未定义"};
        break;
    case JSMSG_NOT_FUNCTION:
        // A missing method of an object is JScript's 438; a plain value that is called, 5002.
        if (strip_tail(message, " is not a function", name))
            return name.find_first_of(".[") != std::string::npos
                       ? JScriptErrorText{438, "对象不支持此属性或方法"}
                       : JScriptErrorText{5002, "缺少函数"};
        break;
    case JSMSG_PROPERTY_FAIL:
    case JSMSG_PROPERTY_FAIL_EXPR:
    case JSMSG_UNEXPECTED_TYPE:
        return {5007, "缺少对象"};
    default:
        break;
    }
    if (kind == "SyntaxError") return {1002, "语法错误"};
    // Errors JScript has no words of its own for keep the engine's message.
    int number = 5022; // a value thrown by the script
    if (error_number != 0 && error_number != JSMSG_USER_DEFINED_ERROR) {
        if (kind == "ReferenceError")
            number = 5009;
        else if (kind == "TypeError")
            number = 13;
        else if (kind == "RangeError")
            number = 5;
    }
    return {number, std::string(message)};
}

} // namespace script_control
