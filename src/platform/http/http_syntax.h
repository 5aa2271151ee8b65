// The pieces of HTTP syntax checked before anything goes out, so that a verb, a header name or a
// header value can never end its line early and start a line of its own.
#pragma once
#include <string_view>

namespace http_syntax {

// A token: one or more visible ASCII characters other than the delimiters "(),/:;<=>?@[\]{}.
bool is_token(std::string_view s);
// A header value that stays on its line: no CR, LF or NUL.
bool is_field_value(std::string_view s);

} // namespace http_syntax
