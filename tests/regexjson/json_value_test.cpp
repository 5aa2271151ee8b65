#include "regexjson/json_value.h"

#include <gtest/gtest.h>

namespace {

JsonValue long_value(std::int64_t n) {
    JsonValue v;
    v.set_long(n);
    return v;
}

TEST(JsonValue, KindsAndScalars) {
    JsonValue v;
    EXPECT_TRUE(v.is_null());
    EXPECT_EQ(v.as_text(), "");
    v.set_long(-12);
    EXPECT_EQ(v.kind(), "long");
    EXPECT_EQ(v.as_int(), -12);
    v.set_double(2.5);
    EXPECT_EQ(v.as_text(), "2.5");
    EXPECT_EQ(v.as_int(), 2);
    v.set_bool(false);
    EXPECT_EQ(v.as_text(), "false");
    EXPECT_FALSE(v.as_bool());
    v.set_string("true");
    EXPECT_TRUE(v.as_bool());
    v.set_raw("long", "7");
    EXPECT_EQ(v.as_int(), 7);
    v.set_null();
    EXPECT_TRUE(v.is_null());
    EXPECT_EQ(v.empty_text(), "");
}

TEST(JsonValue, ArraysHoldCopies) {
    JsonValue a;
    EXPECT_TRUE(a.append(long_value(1)));
    EXPECT_TRUE(a.append(long_value(2)));
    EXPECT_EQ(a.kind(), "array");
    EXPECT_EQ(a.array_size(), 2);
    EXPECT_TRUE(a.item(0).is_null());
    EXPECT_TRUE(a.item(3).is_null());
    JsonValue first = a.item(1);
    first.set_long(10);
    EXPECT_EQ(a.item(1).as_int(), 1); // the copy changed, not the array
    EXPECT_TRUE(a.set_item(1, first));
    EXPECT_EQ(a.item(1).as_int(), 10);
    EXPECT_FALSE(a.set_item(0, first));
    EXPECT_FALSE(a.set_item(3, first));
    EXPECT_EQ(a.items().size(), 2u);
    EXPECT_EQ(a.items()[1].as_int(), 2);
    EXPECT_TRUE(a.append_bytes(long_value(3).save_bytes()));
    EXPECT_EQ(a.item(3).as_int(), 3);

    JsonValue s;
    s.set_string("x");
    s.append(long_value(1)); // another kind becomes an array first
    EXPECT_EQ(s.array_size(), 1);
    EXPECT_EQ(s.as_text(), "");
}

TEST(JsonValue, ObjectsHoldCopies) {
    JsonValue o;
    EXPECT_FALSE(o.set_member("", long_value(1)));
    EXPECT_TRUE(o.set_member("a", long_value(1)));
    EXPECT_TRUE(o.set_member("a", long_value(2))); // replaces
    EXPECT_TRUE(o.set_member_bytes("b", long_value(3).save_bytes()));
    std::vector<Text> names;
    EXPECT_EQ(o.member_names(names), 2);
    EXPECT_EQ(o.member("a").as_int(), 2);
    EXPECT_TRUE(o.member("missing").is_null());
    EXPECT_TRUE(o.has_member("b"));
    EXPECT_FALSE(o.has_member(""));
    EXPECT_EQ(o.member_bytes("b"), long_value(3).save_bytes());
    EXPECT_TRUE(o.member_bytes("zz").empty());
    EXPECT_TRUE(o.remove_member("b"));
    EXPECT_FALSE(o.remove_member("b"));

    JsonValue a;
    a.append(long_value(1));
    a.set_member("k", long_value(1)); // an array becomes an empty object first
    EXPECT_EQ(a.kind(), "object");
    EXPECT_EQ(a.array_size(), 0);
    EXPECT_EQ(a.member_names(names), 1);
    EXPECT_FALSE(a.has_member("missing"));
    EXPECT_EQ(long_value(1).member_names(names), 0);
}

TEST(JsonValue, SerializedFormRoundTrips) {
    JsonValue inner;
    inner.set_member("s", [] {
        JsonValue v;
        v.set_string("a\0b");
        return v;
    }());
    JsonValue d;
    d.set_double(-0.125);
    inner.set_member("d", d);
    JsonValue root;
    root.append(inner);
    JsonValue b;
    b.set_bool(true);
    root.append(b);
    root.append(JsonValue());

    ByteSet bytes = root.save_bytes();
    // kind text "array", then the count 3
    EXPECT_EQ(ByteSet(bytes.begin(), bytes.begin() + 13),
              (ByteSet{5, 0, 0, 0, 'a', 'r', 'r', 'a', 'y', 3, 0, 0, 0}));
    JsonValue back;
    ASSERT_TRUE(back.load_bytes(bytes));
    EXPECT_EQ(back.save_bytes(), bytes);
    EXPECT_DOUBLE_EQ(back.item(1).member("d").as_double(), -0.125);
    EXPECT_TRUE(back.item(2).as_bool());
    EXPECT_TRUE(back.item(3).is_null());

    JsonValue copy = back; // slot 1: a deep copy
    back.clear();
    EXPECT_EQ(copy.array_size(), 3);

    ByteSet cut(bytes.begin(), bytes.begin() + 20);
    EXPECT_FALSE(back.load_bytes(cut));
    EXPECT_TRUE(back.is_null());
    EXPECT_FALSE(back.load_bytes(ByteSet{1, 2}));
}

} // namespace
