// The library's own JSON reader, for the replies of the board service. There is no writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvtr {

enum JsonKind : int32_t {
    JSON_NULL = 0,
    JSON_STRING = 1,
    JSON_BOOL = 2,
    JSON_NUMBER = 3,
    JSON_ARRAY = 4,
    JSON_OBJECT = 5,
};

class JsonValue {
public:
    // Deeper nesting is refused, so that a hostile reply cannot exhaust the stack.
    static constexpr int kMaxDepth = 64;
    // Longer texts are refused before parsing.
    static constexpr size_t kMaxTextBytes = 16u * 1024u * 1024u;

    using Items = std::vector<JsonValue>;
    using Members = std::map<std::string, JsonValue>;

    JsonValue();  // null
    explicit JsonValue(std::string text);
    explicit JsonValue(Items items);
    explicit JsonValue(Members members);
    JsonValue(const JsonValue&) = default;
    JsonValue(JsonValue&&) noexcept = default;
    JsonValue& operator=(const JsonValue&) = default;
    JsonValue& operator=(JsonValue&&) noexcept = default;
    ~JsonValue() = default;

    // One complete JSON value with optional whitespace around it, or null. The text ends at the
    // end of the view or at its first NUL byte, whichever comes first; it is copied and
    // NUL-terminated before parsing.
    static std::unique_ptr<JsonValue> Parse(std::string_view text);

    // One value at the cursor, which must lie in a NUL-terminated text that ends at `end`;
    // advances the cursor past what it consumed. Null on failure.
    static std::unique_ptr<JsonValue> ParseValue(const char*& cursor, const char* end);

    // Reads a string whose opening quote is just before the cursor; advances past the closing
    // quote. ASCII only; \uXXXX adds the low byte of its value.
    static bool ExtractString(const char*& cursor, const char* end, std::string& out);

    JsonKind Kind() const { return kind_; }
    bool BoolValue() const { return bool_; }
    double NumberValue() const { return number_; }
    const std::string& StringValue() const { return string_; }
    const Items& ItemValues() const { return items_; }
    const Members& MemberValues() const { return members_; }

    // Member names in map order (byte-wise); empty when this is not an object.
    std::vector<std::string> ObjectKeys() const;
    // The member of that name; null when absent or when this is not an object.
    const JsonValue* Child(const std::string& name) const;

private:
    static std::unique_ptr<JsonValue> ParseAt(const char*& cursor, const char* end, int depth);
    static std::unique_ptr<JsonValue> ParseNumber(const char*& cursor, const char* end);
    static std::unique_ptr<JsonValue> ParseArray(const char*& cursor, const char* end, int depth);
    static std::unique_ptr<JsonValue> ParseObject(const char*& cursor, const char* end, int depth);

    JsonKind kind_ = JSON_NULL;
    bool bool_ = false;
    double number_ = 0.0;
    std::string string_;
    Items items_;
    Members members_;
};

}  // namespace qvtr
