/*
 * Turns an error number, an error kind and a message from SpiderMonkey into the number and Chinese
 * text that JScript gives for that error. The lookup goes from the narrowest rule to the widest:
 * first the undefined name, which has to be cut out of the message, then a table scanned from top
 * to bottom, then a number picked by the error's kind. It keeps no state between calls and needs
 * no JSContext, so it can run after the exception has been taken off the context. Some rules
 * search the message for English fragments, so they depend on the engine's wording as well as on
 * its error numbers.
 */
#include "platform/script_control/jscript_errors.h"

#include <js/friend/ErrorMessages.h>

namespace script_control {

namespace {

// The head of `message` before `tail`: "x is not defined" less " is not defined" gives "x".
bool strip_tail(std::string_view message, std::string_view tail, std::string& head) {
    // The size test has to come first: the subtraction is unsigned, so with a message shorter than
    // the tail it would wrap to a huge offset and substr would throw. When the result is false,
    // `head` is left as it was.
    if (message.size() < tail.size() || message.substr(message.size() - tail.size()) != tail) return false;
    // "total is not defined" has 20 characters and the tail 15, so the first 5, "total", are kept.
    // A message equal to the tail gives an empty head and still counts as a match.
    head = std::string(message.substr(0, message.size() - tail.size()));
    return true;
}

// JScript's words for the engine's errors. Where one engine error stands for several of
// JScript's, `part` tells them apart by a text the engine's message holds; the first entry that
// fits wins, and an entry without a part takes the rest of its error.
struct Entry {
    // Compared for equality with the engine's number. Several rows may share one value, as the
    // JSMSG_NOT_FUNCTION rows do.
    unsigned js;
    // Null accepts whatever the message says; otherwise this is a case-sensitive substring that
    // may stand anywhere in it.
    const char* part;
    // Not unique: many engine errors lead to the same number, so it cannot be mapped back to `js`.
    int number;
    const char* text;
};

// Among rows with the same engine number, those with a part must stand above the one without, or
// they are never reached. For JSMSG_NOT_FUNCTION, "o.f is not a function" holds a "." and gives
// 438, while "f is not a function" falls through to 5002. An error that has only rows with a part,
// such as JSMSG_UNICODE_OVERFLOW, goes on to the choice by kind when its message lacks that text.
constexpr Entry kErrors[] = {
    // Syntax errors; every other one is 1002.
    {JSMSG_COLON_AFTER_CASE, nullptr, 1003, "缺少 ':'"},
    {JSMSG_COLON_AFTER_ID, nullptr, 1003, "缺少 ':'"},
    {JSMSG_COLON_IN_COND, nullptr, 1003, "缺少 ':'"},
    {JSMSG_UNEXPECTED_TOKEN_NO_EXPECT, nullptr, 1004, "缺少 ';'"}, // a token where a statement should end
    {JSMSG_SEMI_AFTER_FOR_COND, nullptr, 1004, "缺少 ';'"},
    {JSMSG_SEMI_AFTER_FOR_INIT, nullptr, 1004, "缺少 ';'"},
    {JSMSG_PAREN_BEFORE_CATCH, nullptr, 1005, "缺少 '('"},
    {JSMSG_PAREN_BEFORE_COND, nullptr, 1005, "缺少 '('"},
    {JSMSG_PAREN_BEFORE_FORMAL, nullptr, 1005, "缺少 '('"},
    {JSMSG_PAREN_BEFORE_SWITCH, nullptr, 1005, "缺少 '('"},
    {JSMSG_PAREN_BEFORE_WITH, nullptr, 1005, "缺少 '('"},
    {JSMSG_PAREN_AFTER_FOR, nullptr, 1005, "缺少 '('"},
    {JSMSG_PAREN_AFTER_ARGS, nullptr, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_CATCH, nullptr, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_COND, nullptr, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_FORMAL, nullptr, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_FOR_CTRL, nullptr, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_FOR_OF_ITERABLE, nullptr, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_SWITCH, nullptr, 1006, "缺少 ')'"},
    {JSMSG_PAREN_AFTER_WITH, nullptr, 1006, "缺少 ')'"},
    {JSMSG_PAREN_IN_PAREN, nullptr, 1006, "缺少 ')'"},
    {JSMSG_BRACKET_AFTER_LIST, nullptr, 1007, "缺少 ']'"},
    {JSMSG_BRACKET_IN_INDEX, nullptr, 1007, "缺少 ']'"},
    {JSMSG_COMP_PROP_UNTERM_EXPR, nullptr, 1007, "缺少 ']'"},
    {JSMSG_CURLY_BEFORE_BODY, nullptr, 1008, "缺少 '{'"},
    {JSMSG_CURLY_BEFORE_CATCH, nullptr, 1008, "缺少 '{'"},
    {JSMSG_CURLY_BEFORE_CLASS, nullptr, 1008, "缺少 '{'"},
    {JSMSG_CURLY_BEFORE_FINALLY, nullptr, 1008, "缺少 '{'"},
    {JSMSG_CURLY_BEFORE_SWITCH, nullptr, 1008, "缺少 '{'"},
    {JSMSG_CURLY_BEFORE_TRY, nullptr, 1008, "缺少 '{'"},
    {JSMSG_CURLY_AFTER_BODY, nullptr, 1009, "缺少 '}'"},
    {JSMSG_CURLY_AFTER_CATCH, nullptr, 1009, "缺少 '}'"},
    {JSMSG_CURLY_AFTER_FINALLY, nullptr, 1009, "缺少 '}'"},
    {JSMSG_CURLY_AFTER_LIST, nullptr, 1009, "缺少 '}'"},
    {JSMSG_CURLY_AFTER_TRY, nullptr, 1009, "缺少 '}'"},
    {JSMSG_CURLY_IN_COMPOUND, nullptr, 1009, "缺少 '}'"},
    {JSMSG_NO_VARIABLE_NAME, nullptr, 1010, "缺少标识符"},
    {JSMSG_NO_BINDING_NAME, nullptr, 1010, "缺少标识符"},
    {JSMSG_UNNAMED_FUNCTION_STMT, nullptr, 1010, "缺少标识符"},
    {JSMSG_MISSING_FORMAL, nullptr, 1010, "缺少标识符"},
    {JSMSG_NAME_AFTER_DOT, nullptr, 1010, "缺少标识符"},
    {JSMSG_CATCH_IDENTIFIER, nullptr, 1010, "缺少标识符"},
    {JSMSG_BAD_CONST_DECL, nullptr, 1011, "缺少 '='"},
    {JSMSG_UNTERMINATED_REGEXP, nullptr, 1012, "缺少 '/'"},
    {JSMSG_ILLEGAL_CHARACTER, nullptr, 1014, "无效字符"},
    {JSMSG_MISSING_PRIVATE_NAME, nullptr, 1014, "无效字符"}, // a stray '#'
    {JSMSG_IDSTART_AFTER_NUMBER, nullptr, 1014, "无效字符"}, // also a full-width sign after a digit
    {JSMSG_EOL_BEFORE_END_OF_STRING, nullptr, 1015, "未结束的字符串常量"},
    {JSMSG_EOF_BEFORE_END_OF_LITERAL, "'' literal", 1015, "未结束的字符串常量"},
    {JSMSG_EOF_BEFORE_END_OF_LITERAL, "\"\" literal", 1015, "未结束的字符串常量"},
    {JSMSG_UNTERMINATED_COMMENT, nullptr, 1016, "未结束的注释"},
    {JSMSG_BAD_RETURN_OR_YIELD, nullptr, 1018, "'return' 语句在函数之外"},
    {JSMSG_TOUGH_BREAK, nullptr, 1019, "循环外不能有 'break'"},
    {JSMSG_BAD_CONTINUE, nullptr, 1020, "循环外不能有 'continue'"},
    {JSMSG_MISSING_HEXDIGITS, nullptr, 1023, "缺少十六进制数字"},
    {JSMSG_WHILE_AFTER_DO, nullptr, 1024, "缺少 'while'"},
    {JSMSG_UNEXPECTED_TOKEN, "expected property name", 1028, "缺少标识符、字符串或数字"},
    {JSMSG_CATCH_OR_FINALLY, nullptr, 1033, "缺少 'catch'"},

    // Regular expressions, from literals and from the RegExp constructor alike.
    {JSMSG_MISSING_PAREN, nullptr, 5020, "正则表达式中缺少 ')'"},
    {JSMSG_UNTERM_CLASS, nullptr, 5019, "正则表达式中缺少 ']'"},
    {JSMSG_NOTHING_TO_REPEAT, nullptr, 5018, "意外的量词"},
    {JSMSG_NUMBERS_OUT_OF_ORDER, nullptr, 5018, "意外的量词"},
    {JSMSG_BAD_CLASS_RANGE, nullptr, 5021, "字符集中的范围无效"},
    {JSMSG_BAD_REGEXP_FLAG, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_ESCAPE_AT_END_OF_REGEXP, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_UNMATCHED_RIGHT_PAREN, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_INVALID_GROUP, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_INVALID_DECIMAL_ESCAPE, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_INVALID_IDENTITY_ESCAPE, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_INVALID_UNICODE_ESCAPE, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_UNICODE_OVERFLOW, "regular expression", 5017, "正则表达式中的语法错误"},
    {JSMSG_RANGE_WITH_CLASS_ESCAPE, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_RAW_BRACKET_IN_REGEXP, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_INVALID_PROPERTY_NAME, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_INVALID_CLASS_PROPERTY_NAME, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_INCOMPLETE_QUANTIFIER, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_INVALID_QUANTIFIER, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_INVALID_CAPTURE_NAME, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_DUPLICATE_CAPTURE_NAME, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_INVALID_NAMED_REF, nullptr, 5017, "正则表达式中的语法错误"},
    {JSMSG_INVALID_NAMED_CAPTURE_REF, nullptr, 5017, "正则表达式中的语法错误"},

    // JSON: JScript's own parser calls most faults an invalid character.
    {JSMSG_JSON_BAD_PARSE, "unterminated string", 1015, "未结束的字符串常量"},
    {JSMSG_JSON_BAD_PARSE, "end of data", 1002, "语法错误"},
    {JSMSG_JSON_BAD_PARSE, nullptr, 1014, "无效字符"},
    {JSMSG_JSON_CYCLIC_VALUE, nullptr, 5034, "值参数中的循环引用不受支持"},

    // Run-time errors.
    {JSMSG_OUT_OF_MEMORY, nullptr, 7, "内存不够"},
    {JSMSG_ALLOC_OVERFLOW, nullptr, 7, "内存不够"},
    {JSMSG_RESULTING_STRING_TOO_LARGE, nullptr, 7, "内存不够"},
    {JSMSG_OVER_RECURSED, nullptr, 28, "堆栈溢出"},
    // A missing method of an object is 438; a plain value that is called, 5002.
    {JSMSG_NOT_FUNCTION, ".", 438, "对象不支持此属性或方法"},
    {JSMSG_NOT_FUNCTION, "[", 438, "对象不支持此属性或方法"},
    {JSMSG_NOT_FUNCTION, nullptr, 5002, "缺少函数"},
    {JSMSG_BAD_INSTANCEOF_RHS, nullptr, 5002, "缺少函数"},
    {JSMSG_NOT_CONSTRUCTOR, nullptr, 445, "对象不支持此操作"},
    {JSMSG_NO_PROPERTIES, nullptr, 5007, "缺少对象"}, // null.x
    {JSMSG_UNEXPECTED_TYPE, nullptr, 5007, "缺少对象"}, // var n = null; n.x
    {JSMSG_PROPERTY_FAIL, nullptr, 5007, "缺少对象"},
    {JSMSG_PROPERTY_FAIL_EXPR, nullptr, 5007, "缺少对象"},
    {JSMSG_IN_NOT_OBJECT, nullptr, 5007, "缺少对象"},
    {JSMSG_OBJECT_REQUIRED, nullptr, 5007, "缺少对象"},
    {JSMSG_CANT_CONVERT_TO, "to object", 5007, "缺少对象"},
    {JSMSG_CANT_CONVERT_TO, nullptr, 13, "类型不匹配"},
    {JSMSG_SYMBOL_TO_STRING, nullptr, 13, "类型不匹配"},
    {JSMSG_SYMBOL_TO_NUMBER, nullptr, 13, "类型不匹配"},
    {JSMSG_BIGINT_TO_NUMBER, nullptr, 13, "类型不匹配"},
    // A built-in method called on a value of the wrong kind.
    {JSMSG_INCOMPATIBLE_PROTO, "Date.prototype", 5006, "缺少日期对象"},
    {JSMSG_INCOMPATIBLE_PROTO, "Number.prototype", 5001, "缺少数字"},
    {JSMSG_INCOMPATIBLE_PROTO, "RegExp.prototype", 5016, "缺少正则表达式对象"},
    {JSMSG_INCOMPATIBLE_PROTO, "Function.prototype", 5002, "缺少函数"},
    {JSMSG_INCOMPATIBLE_PROTO, nullptr, 13, "类型不匹配"},
    {JSMSG_BAD_RADIX, nullptr, 5, "无效的过程调用或参数"},
    {JSMSG_NEGATIVE_REPETITION_COUNT, nullptr, 5, "无效的过程调用或参数"},
    {JSMSG_NOT_A_CODEPOINT, nullptr, 5, "无效的过程调用或参数"},
    {JSMSG_INVALID_NORMALIZE_FORM, nullptr, 5, "无效的过程调用或参数"},
    {JSMSG_PRECISION_RANGE, nullptr, 5027, "精度超出了范围"},
    {JSMSG_BAD_URI, nullptr, 5025, "要解码的 URI 不是有效的编码"},
    {JSMSG_BAD_APPLY_ARGS, nullptr, 5028, "缺少 Array 或 arguments 对象"},
    {JSMSG_BAD_ARRAY_LENGTH, nullptr, 5029, "数组长度必须为一有限正整数"},
    {JSMSG_TOO_MANY_ARGUMENTS, nullptr, 5038, "参数列表太大，无法应用"},
    {JSMSG_UNDECLARED_VAR, nullptr, 5042, "严格模式下未定义变量"},
};

} // namespace

// The first stage that fits returns. A TypeError without a matching row, for example, passes the
// name test and the table and ends as number 13 with the engine's own English text.
JScriptErrorText jscript_error(unsigned error_number, std::string_view kind, std::string_view message) {
    std::string name;
    // The text contains a name, so a fixed table row cannot hold it. The number is tested as well,
    // so that a string thrown by the script that happens to end in the same words is not
    // rewritten. If the number fits but the wording does not, no row matches either, and a
    // ReferenceError still gets 5009 further down, with the engine's message.
    if (error_number == JSMSG_NOT_DEFINED && strip_tail(message, " is not defined", name))
        return {5009, "'" + name + "' 未定义"};
    // The null test must precede the search, because find cannot take a null pointer. A
    // JSMSG_JSON_BAD_PARSE message with "end of data" stops at 1002; one with neither listed
    // fragment reaches the row without a part and gives 1014.
    for (const Entry& e : kErrors)
        if (e.js == error_number && (!e.part || message.find(e.part) != std::string_view::npos))
            return {e.number, e.text};
    // Errors JScript has no words of its own for keep the engine's message.
    int number = 5022; // a value thrown by the script
    // Both values mean that the script made the error itself, so the kind is not consulted: `throw
    // new TypeError("x")` stays 5022 and does not become 13.
    if (error_number != 0 && error_number != JSMSG_USER_DEFINED_ERROR) {
        // Only this branch replaces the text too; the ones after it change the number and keep the
        // message. A kind that is not listed, such as "URIError", or an empty one, stays at 5022.
        if (kind == "SyntaxError")
            return {1002, "语法错误"};
        else if (kind == "ReferenceError")
            number = 5009;
        else if (kind == "TypeError")
            number = 13;
        else if (kind == "RangeError")
            number = 5;
    }
    // `message` is a view of the caller's characters, so the result takes its own copy.
    return {number, std::string(message)};
}

} // namespace script_control
