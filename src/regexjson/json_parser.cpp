/*
 * Converts between JSON text, parsed documents and JsonValue trees, with the serialized bytes of a
 * value as the meeting point. parse runs a temporary JsonDocument, to_values writes the wanted
 * node as bytes through serialize_node, and JsonValue::load_bytes takes them in. Printing goes the
 * other way: write_value saves the value to bytes and write_serialized walks them without building
 * child values. parse_own does without a document and builds values straight from tokens. The
 * layouts used by serialize_node and write_serialized must stay in step with JsonValue::save_bytes
 * and load_bytes.
 */
#include "regexjson/json_parser.h"

#include "platform/codepage.h"
#include "regexjson/json_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace {

using json_serial::Reader;
using json_serial::Writer;

// Length-prefixed child: reserve the length, write the child, then fill the length in.
template <class F> void write_block(Writer& w, F&& body) {
    // Kept as an index, not a pointer, because the body grows the vector and may move its storage.
    std::size_t at = w.out.size();
    w.u32(0);
    body();
    // The four length bytes are not counted themselves. A null child is 8 bytes (a length of 4 and
    // the four letters), so 08 00 00 00 is filled in, low byte first as Writer::u32 does it, and
    // Reader::text can later take the whole child as one block.
    auto n = std::uint32_t(w.out.size() - at - 4);
    for (int i = 0; i < 4; ++i)
        w.out[at + std::size_t(i)] = std::uint8_t(n >> (8 * i));
}

// Whether an integer literal's value survives as a 64-bit whole number: a plain literal in range,
// or one with an exponent whose value is whole and in range ("1e+2"). The rest ("1e-7", "1e+30",
// "9223372036854775808") is kept as the double it reads as rather than truncated or clamped.
bool long_keeps_value(const JsonDocument& d, int n, const JsonNode& nd) {
    if (nd.extra == 4) {
        std::int64_t v = 0;
        std::string_view t = d.node_bytes(n);
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole literal has to be consumed. A value out of range sets ec and leftover
        // characters leave ptr short; either way the node is written as a double.
        return r.ec == std::errc() && r.ptr == t.data() + t.size();
    }
    double x = d.get_number("", n);
    // The upper bound is strict because 2^63 is exact as a double yet one more than the largest
    // 64-bit integer. Infinity equals its own trunc, so the range test is what turns it away.
    // "15e-1" reads as 1.5, trunc gives 1, and the node stays a double.
    return x == std::trunc(x) && x >= -0x1p63 && x < 0x1p63;
}

// The serialized form of document node n, as to_values would build it with JsonValue calls:
// members keep the first of equal names and come in the member table's order (byte order).
void serialize_node(const JsonDocument& d, int n, Writer& w) {
    const JsonNode& nd = d.node(n);
    switch (nd.type) {
    case JsonDocument::kLong:
        if (long_keeps_value(d, n, nd)) {
            w.text("long");
            w.i64(d.get_int("", n));
        } else {
            w.text("double");
            w.f64(d.get_number("", n));
        }
        break;
    case JsonDocument::kDouble:
        w.text("double");
        w.f64(d.get_number("", n));
        break;
    case JsonDocument::kBool:
        w.text("bool");
        w.text(d.get_bool("", n) ? "true" : "false");
        break;
    case JsonDocument::kString:
        w.text("string");
        w.text(d.get_text("", n));
        break;
    case JsonDocument::kArray: {
        const auto& list = d.element_list(nd.extra).nodes();
        w.text("array");
        w.u32(std::uint32_t(list.size()));
        for (int child : list)
            write_block(w, [&] { serialize_node(d, child, w); });
        break;
    }
    case JsonDocument::kObject: {
        const JsonKeyIndex& k = d.key_index(nd.extra);
        std::vector<const JsonKeyEntry*> members;
        members.reserve(k.entries().size());
        // An entry whose node differs from what lookup returns is a later repeat: for
        // {"a":1,"a":2} the second entry finds the first one's node and is left out. This has to
        // happen before the member count is written below.
        for (const auto& e : k.entries())
            if (k.lookup(e.name) == e.node) members.push_back(&e); // a repeated name reads the first
        // Names are unique by now, so an unstable sort is enough. string_view compares bytes as
        // unsigned, which puts GBK lead bytes after ASCII.
        std::sort(members.begin(), members.end(),
                  [](const JsonKeyEntry* a, const JsonKeyEntry* b) { return a->name < b->name; });
        w.text("object");
        w.u32(std::uint32_t(members.size()));
        for (const JsonKeyEntry* e : members) {
            w.text(e->name);
            int child = k.lookup(e->name);
            write_block(w, [&] { serialize_node(d, child, w); });
        }
        break;
    }
    default:
        w.text("null");
        break;
    }
}

// Without case sensitivity only A to Z are folded, and names that differ just in that compare as
// equal; the stable sort in sort_names then keeps them in their given order.
bool less_name(const Text& a, const Text& b, bool case_sensitive) {
    if (case_sensitive) return a < b;
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

} // namespace

JsonParser::JsonParser() = default;

JsonValue JsonParser::new_long(std::int64_t n) const {
    JsonValue v;
    v.set_long(n);
    return v;
}
JsonValue JsonParser::new_double(double x) const {
    JsonValue v;
    v.set_double(x);
    return v;
}
JsonValue JsonParser::new_string(const Text& text) const {
    JsonValue v;
    v.set_string(text);
    return v;
}
JsonValue JsonParser::new_bool(bool b) const {
    JsonValue v;
    v.set_bool(b);
    return v;
}
JsonValue JsonParser::new_null() const {
    return JsonValue();
}

JsonValue JsonParser::parse(std::string_view text, Text* error, bool decode_unicode) const {
    JsonDocument document;
    JsonValue value;
    // On failure the value is still the null it was constructed as. On success the document may go
    // away at the end of this call, because to_values leaves the value with bytes of its own.
    if (!document.parse_text(text, 0, error, decode_unicode)) return value;
    to_values(document, "", value);
    return value;
}

// When nothing is found the value is left null, so only the return value tells a missing node from
// one that is null. load_bytes splits just the top level; nested containers stay serialized inside
// the value until they are asked for.
bool JsonParser::to_values(const JsonDocument& document, std::string_view path, JsonValue& value,
                           int start) const {
    value.clear();
    int n = document.find_node(path, start);
    if (n == 0) return false;
    ByteSet bytes;
    Writer w{bytes};
    serialize_node(document, n, w);
    return value.load_bytes(bytes);
}

// ---- the self-contained reader ----

void JsonParser::scan_bytes(OwnCursor& c, std::string_view set) const {
    while (c.pos < c.text.size() && set.find(c.text[c.pos]) != std::string_view::npos)
        ++c.pos;
}

// Expects pos on the opening quote and steps over it first, so it is not taken for the closing
// one. In "a\"b" the backslash takes the quote after it along, and the scan ends at the last
// quote.
Text JsonParser::read_quoted(OwnCursor& c) const {
    std::size_t from = c.pos++;
    while (c.pos < c.text.size()) {
        unsigned char b = static_cast<unsigned char>(c.text[c.pos]);
        if (b == '"') {
            ++c.pos;
            break;
        }
        c.pos += (b == '\\' || b > 0x80) ? 2 : 1; // an escape or a GBK pair is taken whole
    }
    // A two-byte step at the end of the text can leave pos one past it; the clamp keeps the token
    // length right and pos valid for the next scan.
    c.pos = std::min(c.pos, c.text.size());
    return Text(c.text.substr(from, c.pos - from));
}

// An empty token can only mean the end of the text, since a structural byte, a quote or the first
// byte of a bare word gives at least one byte. parse_own_value relies on this to detect input that
// stops early.
Text JsonParser::read_token(OwnCursor& c) const {
    scan_bytes(c, white_);
    if (c.pos >= c.text.size()) return {};
    char b = c.text[c.pos];
    if (structural_.find(b) != Text::npos) {
        ++c.pos;
        return Text(1, b);
    }
    if (b == '"') return read_quoted(c);
    std::size_t from = c.pos;
    while (c.pos < c.text.size()) {
        char x = c.text[c.pos];
        if (x == '"' || structural_.find(x) != Text::npos || white_.find(x) != Text::npos) break;
        // A GBK trail byte can have the value of a bracket or brace, so the pair is stepped over
        // together and cannot end the word halfway through a character.
        c.pos += static_cast<unsigned char>(x) > 0x80 ? 2 : 1;
    }
    c.pos = std::min(c.pos, c.text.size());
    return Text(c.text.substr(from, c.pos - from));
}

// Recursive descent in which the caller has already read the first token; the array loop needs
// that to test for "]" before treating the token as an item. An error set in a nested call passes
// up unchanged. After a failure the value may be partly filled, and parse_own clears it.
bool JsonParser::parse_own_value(OwnCursor& c, const Text& token, JsonValue& value, int depth) const {
    value.clear();
    if (token.empty()) {
        c.error = "JSON文本格式不正确"_gbk;
        return false;
    }
    // The root has depth 0, so kMaxDepth containers may nest and the next one is refused before
    // any further recursion.
    if ((token == "{" || token == "[") && depth >= JsonDocument::kMaxDepth) {
        c.error = "嵌套层次过深"_gbk;
        return false;
    }
    if (token == "{") {
        // The kind is set at once so that "{}", which never reaches set_member, still becomes an
        // object.
        value.set_raw("object", "");
        for (;;) {
            Text name = read_token(c);
            // Reached for an empty object and again after each comma, so a "}" directly after a
            // comma also closes the object.
            if (name == "}") return true;
            if (name.empty() || name[0] != '"') {
                c.error = "解析出错，对象名称必须带引号"_gbk;
                return false;
            }
            std::string_view inner(name);
            inner.remove_prefix(1);
            if (!inner.empty() && inner.back() == '"') inner.remove_suffix(1);
            if (read_token(c) != ":") {
                c.error = "解析出错，未找到分割符 \":\""_gbk;
                return false;
            }
            JsonValue member;
            if (!parse_own_value(c, read_token(c), member, depth + 1)) return false;
            // The member must be complete before it is stored, because set_member keeps a
            // serialized snapshot of it. A repeated name replaces the earlier value here, whereas
            // serialize_node keeps the first.
            value.set_member(unescape_text(inner), member);
            Text next = read_token(c);
            if (next == "}") return true;
            if (next != ",") {
                c.error = "解析出错，JSON格式不正确"_gbk;
                return false;
            }
        }
    }
    if (token == "[") {
        value.set_raw("array", "");
        for (;;) {
            Text t = read_token(c);
            if (t == "]") return true;
            if (t.empty()) {
                c.error = "解析出错，JSON格式不正确"_gbk;
                return false;
            }
            JsonValue item;
            if (!parse_own_value(c, t, item, depth + 1)) return false;
            value.append(item);
            Text next = read_token(c);
            if (next == "]") return true;
            if (next == ",") continue;
            if (next.empty()) {
                c.error = "解析出错，JSON格式不正确"_gbk;
            } else {
                c.error = "未知的符号“"_gbk + next + "”"_gbk;
            }
            return false;
        }
    }
    if (token.size() == 1 && structural_.find(token[0]) != Text::npos) {
        c.error = "JSON文本格式不正确"_gbk; // "}", "]", "," or ":" where a value belongs
        return false;
    }
    // Nothing to set: the value was cleared to null on entry.
    if (token == "null") return true;
    if (token == "true" || token == "false") {
        value.set_bool(token == "true");
        return true;
    }
    if (token[0] == '"') {
        std::string_view inner(token);
        inner.remove_prefix(1);
        if (!inner.empty() && inner.back() == '"') inner.remove_suffix(1);
        value.set_string(unescape_text(inner));
        return true;
    }
    // The probe lets as_double and as_int read the token, so their number rules apply here too. A
    // "." decides the kind: "2.50" becomes the double 2.5, while "1e3" has none, goes through the
    // floating-point fallback of as_int and becomes the long 1000.
    if (number_bytes_.find(token[0]) != Text::npos) {
        JsonValue probe;
        probe.set_raw("double", token);
        if (token.find('.') != Text::npos)
            value.set_double(probe.as_double());
        else
            value.set_long(probe.as_int());
        return true;
    }
    // Any other bare word keeps its text under a kind of its own, which save_bytes and load_bytes
    // carry as text and write_serialized prints without quotes.
    value.set_raw("unknow", token);
    return true;
}

JsonValue JsonParser::parse_own(const Text& text, Text* error) const {
    // Only blanks are trimmed. A text of nothing but tabs or line breaks passes this test and
    // fails on the empty token in parse_own_value.
    std::size_t b = text.find_first_not_of(' ');
    std::size_t e = text.find_last_not_of(' ');
    JsonValue value;
    if (b == Text::npos) {
        if (error) *error = "要解析的JSON内容为空"_gbk;
        return value;
    }
    Text copy = text.substr(b, e - b + 1); // the reader works on its own copy
    // The cursor holds a view of the copy, so the copy has to live as long as the cursor.
    OwnCursor c{copy};
    if (!parse_own_value(c, read_token(c), value, 0)) {
        value.clear();
        if (error) *error = c.error;
    }
    return value;
}

// ---- the printer ----

Text JsonParser::to_text(const JsonValue& value, bool pretty, bool sort_keys, int level) const {
    Text file;
    write_value(value, pretty, sort_keys, level, file);
    return file;
}

void JsonParser::write_value(const JsonValue& value, bool pretty, bool sort_keys, int level,
                             Text& file) const {
    // These bytes must stay alive for the whole walk, since write_serialized recurses on views
    // into them.
    ByteSet bytes = value.save_bytes();
    write_serialized(json_serial::view(bytes), pretty, sort_keys, level, file);
}

// Appends one value at the current end of the output. The caller has already written any indent,
// so an opening bracket goes out as it is, children are indented at level + 1 and the closing
// bracket at level. With the default indent, pretty [1,2] at level 0 gives "[", "    1,", "    2"
// and "]" on four lines; an empty array gives its brackets with two line ends between them.
void JsonParser::write_serialized(std::string_view bytes, bool pretty, bool sort_keys, int level,
                                  Text& file) const {
    Reader r{bytes};
    // A failed read returns an empty kind and turns r.ok off, so empty bytes match none of the
    // named kinds and print as null.
    std::string_view kind = r.text();
    if (kind == "long") {
        file += std::to_string(r.i64());
    } else if (kind == "double") {
        // A number past the double range ("1e999") reads as infinity, which JSON has no text for.
        const double x = r.f64();
        file += std::isfinite(x) ? JsonValue::number_text(x) : Text("null");
    } else if (kind == "string") {
        append_escaped(r.text(), file);
    } else if (kind == "bool") {
        file += r.text();
    } else if (kind == "array") {
        std::uint32_t n = r.u32();
        file += "[";
        file += line_end(pretty);
        // The r.ok test ends the loop when the bytes run out before the stated count is reached.
        for (std::uint32_t i = 0; i < n && r.ok; ++i) {
            std::string_view item = r.text();
            if (i > 0) {
                file += ",";
                file += line_end(pretty);
            }
            append_indent(pretty, level + 1, file);
            write_serialized(item, pretty, sort_keys, level + 1, file);
        }
        file += line_end(pretty);
        append_indent(pretty, level, file);
        file += "]";
    } else if (kind == "object") {
        std::uint32_t n = r.u32();
        // Members are gathered before anything is printed because sorting needs them all. Their
        // values stay views into the input, so no child is copied.
        std::vector<std::pair<Text, std::string_view>> members;
        for (std::uint32_t i = 0; i < n && r.ok; ++i) {
            Text name(r.text());
            std::string_view member = r.text();
            if (r.ok) members.emplace_back(std::move(name), member);
        }
        if (sort_keys) {
            // ascending and case-sensitive, as sort_names orders them
            std::stable_sort(members.begin(), members.end(),
                             [](const auto& a, const auto& b) { return less_name(a.first, b.first, true); });
        }
        file += "{";
        file += line_end(pretty);
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i > 0) {
                file += ",";
                file += line_end(pretty);
            }
            append_indent(pretty, level + 1, file);
            append_escaped(members[i].first, file);
            file += pretty ? " : " : ":";
            write_serialized(members[i].second, pretty, sort_keys, level + 1, file);
        }
        file += line_end(pretty);
        append_indent(pretty, level, file);
        file += "}";
    } else if (kind == "null" || !r.ok) {
        file += "null";
    } else {
        file += r.text(); // a bare word of the own reader, as it was read
    }
}

// Descending order swaps the arguments instead of reversing a sorted list, so equal names keep
// their given order in both directions: with case ignored, "b", "B" stays as it is either way.
void JsonParser::sort_names(std::vector<Text>& names, bool descending, bool case_sensitive) {
    std::stable_sort(names.begin(), names.end(), [&](const Text& a, const Text& b) {
        return descending ? less_name(b, a, case_sensitive) : less_name(a, b, case_sensitive);
    });
}

Text JsonParser::escape_text(std::string_view text) {
    Text out;
    append_escaped(text, out);
    return out;
}

// Adds to what the output already holds. The reserve covers the text and its two quotes; each
// escape needs one byte more and may still grow the string.
void JsonParser::append_escaped(std::string_view text, Text& out) {
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The trail byte can be 0x5C, the value of a backslash, and escaping it would break the
        // character. A lead byte with nothing after it goes on to the switch and is copied alone.
        if (c > 0x80 && i + 1 < text.size()) { // a GBK pair stays as it is, trail byte included
            out += char(c);
            out += text[++i];
            continue;
        }
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '/':
            out += "\\/";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case 8:
            out += "\\b";
            break;
        case 12:
            out += "\\f";
            break;
        default:
            out += char(c);
        }
    }
    out += '"';
}

Text JsonParser::unescape_text(std::string_view text) {
    // One pass, so an escaped backslash never joins the letter after it ("\\n" stays "\n").
    Text out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c > 0x80 && i + 1 < text.size()) {
            out += char(c);
            out += text[++i];
            continue;
        }
        // A backslash that ends the text has no letter to pair with, so it is kept as an ordinary
        // byte.
        if (c != '\\' || i + 1 >= text.size()) {
            out += char(c);
            continue;
        }
        int plain = json_escape_byte(text[i + 1]);
        if (plain < 0) { // not an escape of ours: both bytes stay
            out += char(c);
            continue;
        }
        out += char(plain);
        ++i;
    }
    return out;
}

Text JsonParser::set_indent(bool pretty, int level) const {
    Text out;
    append_indent(pretty, level, out);
    return out;
}

// Compact output gets no indent, and neither does a level of zero or below.
void JsonParser::append_indent(bool pretty, int level, Text& out) const {
    if (!pretty) return;
    for (int i = 0; i < level; ++i)
        out += indent_;
}
