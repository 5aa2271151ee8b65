// JsonValue: one JSON value as a small object: its kind, its scalar in text form and its
// children. Children are held serialized, so a parent owns copies: reading a child gives a new
// value, and changing it changes the parent only when it is stored back.
#pragma once
#include "platform/text.h"

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

class JsonValue {
  public:
    JsonValue(); // construct: clear
    // Slot 0 destroys, slot 1 copies deeply: the defaults do both.

    void clear();
    void set_raw(const Text& kind, const Text& value);
    int array_size() const;
    JsonValue member(const Text& name) const;
    bool load_bytes(std::string_view bytes); // false (and a null value) when the bytes are not a value
    bool load_bytes(const ByteSet& bytes);
    JsonValue item(int index) const; // 1-based
    bool set_member(const Text& name, const JsonValue& value);
    ByteSet save_bytes() const;
    bool append(const JsonValue& value);
    bool remove_member(const Text& name);
    bool set_item(int index, const JsonValue& value);
    bool has_member(const Text& name) const;
    int member_names(std::vector<Text>& names) const;
    bool is_null() const { return kind_ == "null"; }
    std::int64_t as_int() const;
    double as_double() const;
    Text as_text() const { return value_; }
    bool as_bool() const { return value_ == "true"; }
    void set_long(std::int64_t n);
    void set_double(double x);
    void set_string(const Text& s);
    void set_bool(bool b);
    void set_null() { clear(); }
    Text empty_text() const { return {}; }
    std::vector<JsonValue> items() const;
    ByteSet member_bytes(const Text& name) const;
    bool append_bytes(const ByteSet& bytes);
    bool set_member_bytes(const Text& name, const ByteSet& bytes);

    const Text& kind() const { return kind_; }
    const Text& value() const { return value_; }
    // Serialized children as they are stored; members in the table's key order (byte order).
    const std::vector<ByteSet>& item_bytes() const { return items_; }
    const std::map<Text, ByteSet>& member_table() const { return members_; }

    // A double as the printer and the value text write it: the shortest digits that read back to
    // the same bits, with a "." in the mantissa so that both readers take it as a double again
    // ("1.0e-07", "100.0", "-0.0"); "inf", "-inf" or "nan" when not finite.
    static Text number_text(double x);

  private:
    Text kind_;
    Text value_;
    std::vector<ByteSet> items_;
    std::map<Text, ByteSet> members_;
};

// Reading and writing the serialized form (little-endian; text = 4-byte length, then the bytes).
namespace json_serial {

struct Writer {
    ByteSet& out;
    void u32(std::uint32_t v);
    void i64(std::int64_t v);
    void f64(double v);
    void text(std::string_view t);
    void bytes(std::string_view b); // 4-byte length, then the bytes
};

struct Reader {
    std::string_view in;
    std::size_t pos = 0;
    bool ok = true;
    std::uint32_t u32();
    std::int64_t i64();
    double f64();
    std::string_view text(); // also a length-prefixed block of bytes
    bool at_end() const { return pos == in.size(); }
};

inline std::string_view view(const ByteSet& b) {
    return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

} // namespace json_serial
