// What the JavaScript page makes of a load and an evaluation, apart from the controls.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <vector>

// The function list's entry for a procedure: name("","") for two arguments, name() for none.
Text js_call_template(const Text& name, int argument_count);

// The text evaluated for a typed call: the expression as typed when what follows the function's
// name holds no comma, else the name joined to that rest (both trimmed of blanks).
Text js_call_text(const Text& expression);

// The type code of an evaluated value from its variant type: 0 empty, 1 number, 2 text,
// 3 boolean, 4 date, 5 object, 6 error value, -1 anything else; arrays 13 (of variants) or
// the element's code plus 6.
int js_variant_type_code(std::uint16_t vt);

// The log messages (without "->>：") of an evaluated value with the given type code and text, on
// editor page `page` (0 to 5): the type line where the code has one, then the result line.
std::vector<Text> js_result_messages(int type_code, const Text& text, int page);

// Load repairs of scripts copied from web pages. navigator: defines it before the code; empty
// when the code already starts with that definition (reloading could not help).
Text js_repair_navigator(const Text& code);
// Whether the code may get the ASN1 repair: it holds neither "=window.ASN1 =" nor "= window.ASN1 =".
bool js_asn1_repair_wanted(const Text& code);
