#include "platform/http/http_syntax.h"

namespace http_syntax {

bool is_token(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c <= 0x20 || c >= 0x7F ||
            std::string_view("\"(),/:;<=>?@[\\]{}").find(char(c)) != std::string_view::npos)
            return false;
    return true;
}

bool is_field_value(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

} // namespace http_syntax
