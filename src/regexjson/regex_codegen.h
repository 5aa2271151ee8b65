// Easy Language source text that performs a tested pattern: four templates (module class or
// support library, all matches or one) with placeholders filled from the pattern and options.
#pragma once
#include "platform/text.h"

#include <utility>
#include <vector>

// 组合框_生成类型 and 组合框_匹配类型 items.
constexpr int kRegexGenModule = 0, kRegexGenSupportLibrary = 1;
constexpr int kRegexMatchAll = 0, kRegexMatchOne = 1;

// Template 1 to 4 as GBK text with CR LF line ends, its download address filled in from the
// settings; "" for any other number.
Text regex_code_template(int number);
// The template of a 生成类型 / 匹配类型 pair; 0 when the pair names none.
int regex_code_template_number(int generate_type, int match_type);

// Replaces every occurrence of each `from` by its `to` in one pass over the GBK text, so that
// a replacement is never searched again (a pattern holding "【是否全局匹配】" stays as it is).
Text regex_fill_placeholders(const Text& text, const std::vector<std::pair<Text, Text>>& values);

// The two ways of putting a pattern's double quotes into a text constant: "#引号" (the class
// turns it back at run time) or `split` (closing quote, ＋ #引号 ＋, opening quote).
Text regex_quote_mode_pattern(const Text& pattern);
Text regex_split_mode_pattern(const Text& pattern, const Text& split);
// The split texts of the two buttons: curly text quotes (超级按钮_生成), plain ones (生成代码).
Text regex_split_text_curly();
Text regex_split_text_plain();

// 超级按钮_生成: template 1 with all five placeholders; `quote_mode` is the answer Yes.
Text regex_generate_module_batch(const Text& pattern, bool quote_mode, bool case_sensitive, bool multiline,
                                 bool global);
// 超级按钮_生成代码: the template of the two choice boxes; Multiline and Global are "真".
// "生成代码失败" when the pair names no template.
Text regex_generate_code(int generate_type, int match_type, const Text& pattern, bool replace_quotes,
                         bool case_sensitive);
