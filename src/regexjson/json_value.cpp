/*
 * Holds one JSON value as a kind name plus content and converts it to and from a compact byte
 * form. Scalars are kept as text, while a container keeps the serialized bytes of its children.
 * member and item therefore decode a fresh copy on request, and a changed child must be stored
 * again with set_member or set_item. save_bytes and load_bytes mirror each other through Writer
 * and Reader.
 */
#include "regexjson/json_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace json_serial {

// Low byte first whatever the machine's own order: 258 goes out as 02 01 00 00.
void Writer::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
void Writer::i64(std::int64_t v) {
    auto u = std::uint64_t(v);
    for (int i = 0; i < 8; ++i)
        out.push_back(std::uint8_t(u >> (8 * i)));
}
// Stores the bit pattern rather than a converted number, so fractions, infinities and the sign of
// zero survive.
void Writer::f64(double v) {
    std::uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    i64(std::int64_t(u));
}
void Writer::text(std::string_view t) {
    u32(std::uint32_t(t.size()));
    out.insert(out.end(), t.begin(), t.end());
}
// The same layout as text, which is why Reader::text can take a nested child as one block.
void Writer::bytes(std::string_view b) {
    text(b);
}

// pos never passes in.size(), so the subtraction cannot wrap. Once ok is false every later read
// fails too, which lets callers make several reads and test once.
std::uint32_t Reader::u32() {
    if (!ok || in.size() - pos < 4) {
        ok = false;
        return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 4;
    return v;
}
std::int64_t Reader::i64() {
    if (!ok || in.size() - pos < 8) {
        ok = false;
        return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 8;
    return std::int64_t(v);
}
double Reader::f64() {
    auto u = std::uint64_t(i64());
    double v = 0;
    std::memcpy(&v, &u, 8);
    return v;
}
// The result is a view into the input and lasts only as long as those bytes. The length is checked
// against what is left before pos moves.
std::string_view Reader::text() {
    std::uint32_t n = u32();
    if (!ok || in.size() - pos < n) {
        ok = false;
        return {};
    }
    std::string_view t = in.substr(pos, n);
    pos += n;
    return t;
}

} // namespace json_serial

namespace {

ByteSet to_byte_set(std::string_view v) {
    return ByteSet(v.begin(), v.end());
}

} // namespace

JsonValue::JsonValue() {
    clear();
}

void JsonValue::clear() {
    kind_ = "null";
    value_.clear();
    items_.clear();
    members_.clear();
}

// Leaves items_ and members_ alone, so a value that is being reused needs clear first, as
// parse_own_value does.
void JsonValue::set_raw(const Text& kind, const Text& value) {
    kind_ = kind;
    value_ = value;
}

int JsonValue::array_size() const {
    return kind_ == "array" ? int(items_.size()) : 0;
}

JsonValue JsonValue::member(const Text& name) const {
    JsonValue v;
    auto it = members_.find(name);
    if (it != members_.end()) v.load_bytes(it->second);
    return v;
}

JsonValue JsonValue::item(int index) const {
    JsonValue v;
    // array_size is 0 for other kinds, so the range test also turns away values that are not
    // arrays; the result is then null.
    if (index >= 1 && index <= array_size()) v.load_bytes(items_[std::size_t(index - 1)]);
    return v;
}

// The child is serialized before this value changes, so even a value stored into itself goes in as
// it was before the call.
bool JsonValue::set_member(const Text& name, const JsonValue& value) {
    return set_member_bytes(name, value.save_bytes());
}

bool JsonValue::set_member_bytes(const Text& name, const ByteSet& bytes) {
    if (name.empty()) return false;
    // Any other kind is dropped and replaced by an empty object; the empty name was refused
    // earlier, before anything could be lost.
    if (kind_ != "object") {
        clear();
        kind_ = "object";
    }
    members_[name] = bytes;
    return true;
}

bool JsonValue::append(const JsonValue& value) {
    return append_bytes(value.save_bytes());
}

bool JsonValue::append_bytes(const ByteSet& bytes) {
    if (kind_ != "array") {
        clear();
        kind_ = "array";
    }
    items_.push_back(bytes);
    return true;
}

bool JsonValue::remove_member(const Text& name) {
    return members_.erase(name) > 0;
}

bool JsonValue::set_item(int index, const JsonValue& value) {
    if (index < 1 || index > array_size()) return false;
    items_[std::size_t(index - 1)] = value.save_bytes();
    return true;
}

bool JsonValue::has_member(const Text& name) const {
    if (name.empty() || kind_ != "object") return false;
    return members_.count(name) > 0;
}

int JsonValue::member_names(std::vector<Text>& names) const {
    names.clear();
    if (kind_ != "object") return 0;
    for (const auto& m : members_)
        names.push_back(m.first);
    return int(names.size());
}

std::int64_t JsonValue::as_int() const {
    std::int64_t v = 0;
    auto r = std::from_chars(value_.data(), value_.data() + value_.size(), v);
    // The integer reading counts only if it uses up the whole text. "1.9" stops at the point,
    // falls through to as_double and is cut to 1.
    if (r.ec == std::errc() && r.ptr == value_.data() + value_.size()) return v;
    double d = as_double();
    if (std::isnan(d)) return 0;
    // Converting a double outside the 64-bit range is undefined, so such values are clamped first.
    // The bound reads as 2^63, which itself does not fit, hence >=.
    if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(d);
}

// from_chars accepts no leading blanks, so they are skipped here. Text after the number is
// ignored, and text that gives no number reads as 0.
double JsonValue::as_double() const {
    std::size_t i = 0;
    while (i < value_.size() && value_[i] == ' ')
        ++i;
    double v = 0;
    auto r = std::from_chars(value_.data() + i, value_.data() + value_.size(), v, std::chars_format::general);
    return r.ec == std::errc() ? v : 0;
}

Text JsonValue::number_text(double x) {
    char buf[64];
    // Two bytes of the buffer are held back for the ".0" that may be inserted below.
    char* end = std::to_chars(buf, buf + sizeof buf - 2, x).ptr;
    if (!std::isfinite(x)) return Text(buf, end);
    // The shortest digits that read back to the same bits, always with a "." in the mantissa:
    // the document reader takes a literal without one ("1e-07", "100") as a whole number.
    char* e = std::find(buf, end, 'e');
    // For "1e-07" the tail "e-07" moves two places right and the result is "1.0e-07". For "100"
    // there is no exponent, nothing moves, and ".0" lands at the end.
    if (std::find(buf, e, '.') == e) {
        std::memmove(e + 2, e, std::size_t(end - e));
        e[0] = '.';
        e[1] = '0';
        end += 2;
    }
    return Text(buf, end);
}

void JsonValue::set_long(std::int64_t n) {
    clear();
    kind_ = "long";
    value_ = std::to_string(n);
}

void JsonValue::set_double(double x) {
    clear();
    kind_ = "double";
    value_ = number_text(x);
}

void JsonValue::set_string(const Text& s) {
    clear();
    kind_ = "string";
    value_ = s;
}

void JsonValue::set_bool(bool b) {
    clear();
    kind_ = "bool";
    value_ = b ? "true" : "false";
}

std::vector<JsonValue> JsonValue::items() const {
    std::vector<JsonValue> out;
    out.reserve(std::size_t(array_size()));
    for (int i = 1; i <= array_size(); ++i)
        out.push_back(item(i));
    return out;
}

// An empty result means the name is absent; a stored null is not empty, since save_bytes writes at
// least the kind.
ByteSet JsonValue::member_bytes(const Text& name) const {
    auto it = members_.find(name);
    return it == members_.end() ? ByteSet() : it->second;
}

ByteSet JsonValue::save_bytes() const {
    ByteSet out;
    json_serial::Writer w{out};
    w.text(kind_);
    if (kind_ == "null") {
    } else if (kind_ == "long") {
        w.i64(as_int());
    } else if (kind_ == "double") {
        w.f64(as_double());
    } else if (kind_ == "array") {
        w.u32(std::uint32_t(items_.size()));
        for (const auto& b : items_)
            w.bytes(json_serial::view(b));
    } else if (kind_ == "object") {
        w.u32(std::uint32_t(members_.size()));
        for (const auto& m : members_) {
            w.text(m.first);
            w.bytes(json_serial::view(m.second));
        }
    } else {
        w.text(value_); // "string", "bool", and kinds of our own readers ("unknow") keep their text
    }
    return out;
}

bool JsonValue::load_bytes(const ByteSet& bytes) {
    return load_bytes(json_serial::view(bytes));
}

// The bytes must not lie inside this value's own storage, because clear runs before they are read.
// Children are copied without being decoded, so a damaged child shows only when it is loaded
// itself.
bool JsonValue::load_bytes(std::string_view bytes) {
    clear();
    json_serial::Reader r{bytes};
    Text kind(r.text());
    if (!r.ok) return false;
    Text value;
    std::vector<ByteSet> items;
    std::map<Text, ByteSet> members;
    if (kind == "null") {
    } else if (kind == "long") {
        value = std::to_string(r.i64());
    } else if (kind == "double") {
        value = number_text(r.f64());
    } else if (kind == "array") {
        std::uint32_t n = r.u32();
        for (std::uint32_t i = 0; i < n && r.ok; ++i)
            items.push_back(to_byte_set(r.text()));
    } else if (kind == "object") {
        std::uint32_t n = r.u32();
        for (std::uint32_t i = 0; i < n && r.ok; ++i) {
            Text name(r.text());
            std::string_view b = r.text();
            if (r.ok) members[name] = to_byte_set(b);
        }
    } else {
        value = Text(r.text());
    }
    // The parts were built in locals, so a short input leaves the value at the null set by clear
    // and never half filled.
    if (!r.ok) return false;
    kind_ = std::move(kind);
    value_ = std::move(value);
    items_ = std::move(items);
    members_ = std::move(members);
    return true;
}
