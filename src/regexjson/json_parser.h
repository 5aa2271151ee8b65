// JsonParser: makes JsonValue objects, turns JSON text into a value tree (through a temporary
// JsonDocument) and prints a tree as indented text. It keeps no state between calls but its
// indent text. parse_own is a second, self-contained reader of its own.
#pragma once
#include "platform/text.h"
#include "regexjson/json_value.h"

#include <cstdint>
#include <string_view>
#include <vector>

class JsonDocument;

class JsonParser {
  public:
    JsonParser(); // construct: indent text of four blanks

    // 1-20, in slot order.
    void set_indent_text(const Text& text) { indent_ = text; }
    JsonValue new_long(std::int64_t n) const;
    JsonValue new_double(double x) const;
    JsonValue new_string(const Text& text) const;
    JsonValue new_bool(bool b) const;
    JsonValue new_null() const;
    // The error text, with line and column, goes to `error` on failure; the value is then null.
    JsonValue parse(std::string_view text, Text* error = nullptr, bool decode_unicode = true) const;
    // The node at `path` (from the root, or from node `start` when given); false when there is none.
    bool to_values(const JsonDocument& document, std::string_view path, JsonValue& value,
                   int start = 0) const;

    // The self-contained reader: tokens are "{", "}", "[", "]", ",", ":", quoted strings and bare
    // words (ended by white space, a structural byte or a quote).
    struct OwnCursor {
        std::string_view text;
        std::size_t pos = 0;
        Text error = {};
    };
    JsonValue parse_own(const Text& text, Text* error = nullptr) const;
    bool parse_own_value(OwnCursor& cursor, const Text& token, JsonValue& value, int depth) const;
    void scan_bytes(OwnCursor& cursor, std::string_view set) const; // skips the bytes of `set`
    Text read_quoted(OwnCursor& cursor) const;                      // at a quote; the token keeps its quotes
    Text read_token(OwnCursor& cursor) const;                       // "" at the end

    Text to_text(const JsonValue& value, bool pretty = true, bool sort_keys = true, int level = 0) const;
    void write_value(const JsonValue& value, bool pretty, bool sort_keys, int level, Text& file) const;
    static void sort_names(std::vector<Text>& names, bool descending = false, bool case_sensitive = true);
    static Text escape_text(std::string_view text);
    static Text unescape_text(std::string_view text);
    Text set_indent(bool pretty, int level) const;
    static Text line_end(bool pretty) { return pretty ? "\r\n" : ""; }

  private:
    static void append_escaped(std::string_view text, Text& out);
    void append_indent(bool pretty, int level, Text& out) const;
    void write_serialized(std::string_view bytes, bool pretty, bool sort_keys, int level, Text& file) const;

    Text structural_ = "{[]},:";
    Text number_bytes_ = "-0123456789.";
    Text white_ = {8, 9, 10, 12, 13, 32};
    Text indent_ = "    ";
};
