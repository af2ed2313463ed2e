/*
 * Exercises the JSON parser through JsonValue::Parse and ParseValue, then inspects the resulting
 * tree with Kind, Child, ItemValues, MemberValues, ObjectKeys and the typed value getters. The
 * cases cover surrounding whitespace, nested containers, string escapes, malformed text that must
 * give nullptr, a 64-level nesting cap, out-of-range exponents, byte and length limits, cursor
 * advancement and deep copying. Parse returns an owning pointer that is null on any failure, so
 * each test asserts non-null before dereferencing it.
 */
#include "dal/core/json/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qvtr {
namespace {

TEST(JsonValueTest, ParsesObjectWithArrayAndNullAmidBlanks) {
    // Space, tab, CR and LF around the top-level value are skipped, and -3e2 combines a negative
    // mantissa with an exponent, which must come out as -300.
    auto value = JsonValue::Parse(" \t\r\n{\"a\": [1, 2.5, -3e2], \"b\" : null}\n ");
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(value->Kind(), JSON_OBJECT);
    const JsonValue* a = value->Child("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Kind(), JSON_ARRAY);
    // ASSERT rather than EXPECT, so the indexing below never reads past a shorter array.
    ASSERT_EQ(a->ItemValues().size(), 3u);
    EXPECT_EQ(a->ItemValues()[0].NumberValue(), 1.0);
    EXPECT_EQ(a->ItemValues()[1].NumberValue(), 2.5);
    EXPECT_EQ(a->ItemValues()[2].NumberValue(), -300.0);
    for (const JsonValue& item : a->ItemValues()) EXPECT_EQ(item.Kind(), JSON_NUMBER);
    const JsonValue* b = value->Child("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Kind(), JSON_NULL);
}

TEST(JsonValueTest, ParsesBoolsAndNullInArraysAndObjects) {
    auto array = JsonValue::Parse("[true,false,null]");
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->ItemValues().size(), 3u);
    EXPECT_EQ(array->ItemValues()[0].Kind(), JSON_BOOL);
    EXPECT_TRUE(array->ItemValues()[0].BoolValue());
    EXPECT_EQ(array->ItemValues()[1].Kind(), JSON_BOOL);
    EXPECT_FALSE(array->ItemValues()[1].BoolValue());
    EXPECT_EQ(array->ItemValues()[2].Kind(), JSON_NULL);

    auto object = JsonValue::Parse("{\"t\":true,\"f\":false,\"n\":null}");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->Child("t")->BoolValue());
    EXPECT_EQ(object->Child("f")->Kind(), JSON_BOOL);
    EXPECT_FALSE(object->Child("f")->BoolValue());
    EXPECT_EQ(object->Child("n")->Kind(), JSON_NULL);
}

TEST(JsonValueTest, KeysAreInByteOrderAndARepeatedNameReplaces) {
    // Keys come back sorted by byte value, so B (0x42) precedes a (0x61) and b (0x62). The second
    // "a" overwrites 2 with 4 instead of adding a fourth key.
    auto value = JsonValue::Parse("{\"b\":1,\"a\":2,\"B\":3,\"a\":4}");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->ObjectKeys(), (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_EQ(value->Child("a")->NumberValue(), 4.0);
    EXPECT_EQ(value->Child("missing"), nullptr);

    auto array = JsonValue::Parse("[1]");
    ASSERT_NE(array, nullptr);
    EXPECT_TRUE(array->ObjectKeys().empty());
    // On a non-object, ObjectKeys gives an empty list and Child gives null rather than failing.
    EXPECT_EQ(array->Child("a"), nullptr);
}

struct StringCase {
    const char* json;
    std::string expected;
};

TEST(JsonValueTest, DecodesStringEscapes) {
    const StringCase cases[] = {
        {"\"\\u0041\"", "A"},
        {"\"\\u0141\"", "A"},  // only the low byte is kept
        {"\"\\uffE9\"", "\xE9"},
        {"\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", "\"/\\\b\f\n\r\t"},
        {"\"a\tb\"", "a\tb"},  // a raw tab is accepted
        {"\"\"", ""},
    };
    for (const StringCase& c : cases) {
        auto value = JsonValue::Parse(c.json);
        ASSERT_NE(value, nullptr) << c.json;
        EXPECT_EQ(value->Kind(), JSON_STRING) << c.json;
        EXPECT_EQ(value->StringValue(), c.expected) << c.json;
    }
}

TEST(JsonValueTest, ParsesEmptyContainers) {
    auto object = JsonValue::Parse("{ }");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Kind(), JSON_OBJECT);
    EXPECT_TRUE(object->MemberValues().empty());
    auto array = JsonValue::Parse("[ ]");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->Kind(), JSON_ARRAY);
    EXPECT_TRUE(array->ItemValues().empty());
}

TEST(JsonValueTest, RefusesMalformedText) {
    const char* cases[] = {
        "",          "   ",      "[1,]",     "{\"a\":1,}", "{a:1}", "{\"a\" 1}", "{\"a\":}", "{\"a\":1",
        "[1 2]",     "[1",       "truex",    "[truex]",    "nul",   "1.",        "1.e5",     "01",
        "-",         "-a",       "1e",       "1e+",        ".5",    "\"abc",     "\"\\x\"",  "\"\\u12G4\"",
        "\"\\u12\"", "\"a\nb\"", "\"\x80\"", "\"\x1f\"",   "1 2",   "{} x",      "'a'",
    };
    // Each text breaks a different rule: a trailing comma, an unquoted or valueless key, an
    // unclosed container, a literal with trailing letters, or a number missing digits after the
    // point or exponent. Others have a leading zero, a bad escape, a raw newline, control or high
    // byte, or content after the value.
    for (const char* text : cases) EXPECT_EQ(JsonValue::Parse(text), nullptr) << text;
}

TEST(JsonValueTest, NestingIsLimitedTo64Levels) {
    // 64 opening brackets are the deepest nesting accepted; 65 fails whether the levels are arrays
    // or objects.
    std::string ok = std::string(64, '[') + std::string(64, ']');
    EXPECT_NE(JsonValue::Parse(ok), nullptr);
    std::string deep = std::string(65, '[') + std::string(65, ']');
    EXPECT_EQ(JsonValue::Parse(deep), nullptr);
    std::string mixed;
    for (int i = 0; i < 65; ++i) mixed += "{\"k\":";
    mixed += "1" + std::string(65, '}');
    EXPECT_EQ(JsonValue::Parse(mixed), nullptr);
    // A hostile reply nested far deeper only fails, it does not exhaust the stack.
    EXPECT_EQ(JsonValue::Parse(std::string(1000000, '[')), nullptr);
}

TEST(JsonValueTest, HugeExponentsEndAsInfinityOrZero) {
    // Exponents far outside double range are accepted rather than refused. Overflow saturates to
    // signed infinity and underflow to zero.
    auto big = JsonValue::Parse("1e999999999999");
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(std::isinf(big->NumberValue()));
    EXPECT_GT(big->NumberValue(), 0.0);
    auto negative = JsonValue::Parse("-2E+400");
    ASSERT_NE(negative, nullptr);
    EXPECT_TRUE(std::isinf(negative->NumberValue()));
    EXPECT_LT(negative->NumberValue(), 0.0);
    auto tiny = JsonValue::Parse("5e-999999999999");
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->NumberValue(), 0.0);
    auto plain = JsonValue::Parse("[0, -0.125, 12345678, 7E3]");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->ItemValues()[1].NumberValue(), -0.125);
    EXPECT_EQ(plain->ItemValues()[2].NumberValue(), 12345678.0);
    EXPECT_EQ(plain->ItemValues()[3].NumberValue(), 7000.0);
}

TEST(JsonValueTest, ReadsOnlyTheGivenBytes) {
    const std::string buffer = "[1]]garbage";
    // The three-byte view "[1]" parses, while the two-byte view "[1" fails even though the buffer
    // continues with "]", so the parser stops at the view's end.
    EXPECT_NE(JsonValue::Parse(std::string_view(buffer).substr(0, 3)), nullptr);
    EXPECT_EQ(JsonValue::Parse(std::string_view(buffer).substr(0, 2)), nullptr);
    // A reply buffer padded with NUL bytes ends at the first of them.
    const std::string padded("{\"a\":1}\0\0xyz", 12);
    // The explicit length of 12 keeps the NUL bytes and the trailing xyz in the string. Parsing
    // still succeeds, so the first NUL ends the text instead of counting as trailing content.
    auto value = JsonValue::Parse(padded);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Child("a")->NumberValue(), 1.0);
    // One digit plus kMaxTextBytes spaces is one byte over the limit, so it is refused although it
    // would otherwise be a valid number.
    std::string huge = "1" + std::string(JsonValue::kMaxTextBytes, ' ');
    EXPECT_EQ(JsonValue::Parse(huge), nullptr);
}

TEST(JsonValueTest, ParseValueAdvancesPastTheValue) {
    const std::string text = "[1, \"x\"] tail";
    const char* cursor = text.c_str();
    // ParseValue takes the cursor by reference and leaves it on the first byte after the value,
    // here the space before tail, without requiring the rest to be blank.
    auto value = JsonValue::ParseValue(cursor, text.c_str() + text.size());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->ItemValues()[1].StringValue(), "x");
    EXPECT_STREQ(cursor, " tail");
}

TEST(JsonValueTest, CopiesAreDeep) {
    auto parsed = JsonValue::Parse("{\"list\":[{\"name\":\"board\"}]}");
    ASSERT_NE(parsed, nullptr);
    // Resetting the parsed tree after copying shows that the copy owns its own nested objects and
    // strings.
    JsonValue copy = *parsed;
    parsed.reset();
    const JsonValue* list = copy.Child("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ItemValues()[0].Child("name")->StringValue(), "board");
}

}  // namespace
}  // namespace qvtr
