/*
 * Reads JSON by recursive descent over a NUL-terminated copy of the text. Parse cuts the text at
 * its first NUL, checks its size and requires that only blanks follow the value. ParseAt picks the
 * parser from the first character. Containers raise the depth by one, and each child is moved into
 * its parent's vector or map. Strings accept only ASCII, and numbers are built digit by digit as
 * doubles.
 */
#include "dal/core/json/json_value.h"

#include <cstring>
#include <utility>

namespace qvtr {
namespace {

// Past this many units the value is already infinite or zero.
constexpr int kMaxExponentSteps = 700;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipBlanks(const char*& cursor, const char* end) {
    while (cursor < end && IsBlank(*cursor)) ++cursor;
}

// The length is checked before memcmp, so the comparison never reads past end.
bool StartsWith(const char* cursor, const char* end, const char* word) {
    size_t n = std::strlen(word);
    return static_cast<size_t>(end - cursor) >= n && std::memcmp(cursor, word, n) == 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

JsonValue::JsonValue() = default;
JsonValue::JsonValue(std::string text) : kind_(JSON_STRING), string_(std::move(text)) {}
JsonValue::JsonValue(Items items) : kind_(JSON_ARRAY), items_(std::move(items)) {}
JsonValue::JsonValue(Members members) : kind_(JSON_OBJECT), members_(std::move(members)) {}

// For example, "1 x" fails: the number ends at '1', and after the blanks the cursor stands at 'x'
// instead of end.
std::unique_ptr<JsonValue> JsonValue::Parse(std::string_view text) {
    size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    if (text.size() > kMaxTextBytes) return nullptr;
    const std::string copy(text);  // NUL-terminated from here on
    const char* cursor = copy.c_str();
    const char* end = cursor + copy.size();
    SkipBlanks(cursor, end);
    if (cursor >= end) return nullptr;
    std::unique_ptr<JsonValue> value = ParseAt(cursor, end, 0);
    if (!value) return nullptr;
    SkipBlanks(cursor, end);
    if (cursor != end) return nullptr;
    return value;
}

std::unique_ptr<JsonValue> JsonValue::ParseValue(const char*& cursor, const char* end) {
    return ParseAt(cursor, end, 0);
}

std::unique_ptr<JsonValue> JsonValue::ParseAt(const char*& cursor, const char* end, int depth) {
    if (cursor >= end) return nullptr;
    char c = *cursor;
    if (c == '"') {
        ++cursor;
        std::string text;
        if (!ExtractString(cursor, end, text)) return nullptr;
        return std::make_unique<JsonValue>(std::move(text));
    }
    // The words are matched as prefixes. For "trueX" the bool is returned with the cursor at 'X',
    // and the caller fails on that character.
    if (StartsWith(cursor, end, "true") || StartsWith(cursor, end, "false")) {
        auto value = std::make_unique<JsonValue>();
        value->kind_ = JSON_BOOL;
        value->bool_ = (c == 't');
        cursor += value->bool_ ? 4 : 5;
        return value;
    }
    if (StartsWith(cursor, end, "null")) {
        cursor += 4;
        return std::make_unique<JsonValue>();
    }
    if (c == '-' || IsDigit(c)) return ParseNumber(cursor, end);
    if (c == '{' || c == '[') {
        // The top level starts at depth 0, and each container passes depth + 1 to its children. A
        // '[' or '{' found at depth 64 is refused, so at most 64 containers can nest.
        if (depth >= kMaxDepth) return nullptr;
        ++cursor;
        return c == '{' ? ParseObject(cursor, end, depth + 1) : ParseArray(cursor, end, depth + 1);
    }
    return nullptr;
}

std::unique_ptr<JsonValue> JsonValue::ParseNumber(const char*& cursor, const char* end) {
    const char* p = cursor;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    double value = 0.0;
    // A leading zero takes just one digit. For "012" the value 0 is returned with the cursor at
    // '1', which then fails in the caller.
    if (p < end && *p == '0') {
        ++p;
    } else if (p < end && *p >= '1' && *p <= '9') {
        while (p < end && IsDigit(*p)) value = value * 10.0 + (*p++ - '0');
    } else {
        return nullptr;
    }
    if (p < end && *p == '.') {
        ++p;
        if (!(p < end && IsDigit(*p))) return nullptr;
        // For "2.5" the integer part gives 2, then scale becomes 10 and 5/10 is added, giving 2.5.
        double scale = 1.0;  // 10^k for the k-th fraction digit
        while (p < end && IsDigit(*p)) {
            scale *= 10.0;
            value += (*p++ - '0') / scale;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool down = false;
        if (p < end && (*p == '+' || *p == '-')) down = (*p++ == '-');
        if (!(p < end && IsDigit(*p))) return nullptr;
        double exponent = 0.0;
        while (p < end && IsDigit(*p)) exponent = exponent * 10.0 + (*p++ - '0');
        // For "1e3" three steps multiply 1 by 10 each time, giving 1000. At most 700 steps run,
        // however large the written exponent.
        for (int step = 0; step < kMaxExponentSteps && step < exponent; ++step) {
            value = down ? value / 10.0 : value * 10.0;
        }
    }
    auto result = std::make_unique<JsonValue>();
    result->kind_ = JSON_NUMBER;
    result->number_ = negative ? -value : value;
    // The cursor moves only on success. On failure it stays at the start of the number.
    cursor = p;
    return result;
}

std::unique_ptr<JsonValue> JsonValue::ParseArray(const char*& cursor, const char* end, int depth) {
    Items items;
    for (;;) {
        SkipBlanks(cursor, end);
        if (cursor >= end) return nullptr;
        // An immediate ']' closes only an empty array. In "[1,]" the ']' after the comma goes to
        // ParseAt, which returns null.
        if (items.empty() && *cursor == ']') {
            ++cursor;
            break;
        }
        std::unique_ptr<JsonValue> item = ParseAt(cursor, end, depth);
        if (!item) return nullptr;
        items.push_back(std::move(*item));
        SkipBlanks(cursor, end);
        if (cursor >= end) return nullptr;
        if (*cursor == ',') {
            ++cursor;
            continue;
        }
        if (*cursor == ']') {
            ++cursor;
            break;
        }
        return nullptr;
    }
    return std::make_unique<JsonValue>(std::move(items));
}

std::unique_ptr<JsonValue> JsonValue::ParseObject(const char*& cursor, const char* end, int depth) {
    Members members;
    bool first = true;
    for (;;) {
        SkipBlanks(cursor, end);
        if (cursor >= end) return nullptr;
        if (first && *cursor == '}') {
            ++cursor;
            break;
        }
        first = false;
        if (*cursor != '"') return nullptr;
        ++cursor;
        std::string name;
        if (!ExtractString(cursor, end, name)) return nullptr;
        SkipBlanks(cursor, end);
        if (cursor >= end || *cursor != ':') return nullptr;
        ++cursor;
        SkipBlanks(cursor, end);
        if (cursor >= end) return nullptr;
        std::unique_ptr<JsonValue> member = ParseAt(cursor, end, depth);
        if (!member) return nullptr;
        // With duplicate names the last value wins.
        members.insert_or_assign(std::move(name), std::move(*member));
        SkipBlanks(cursor, end);
        if (cursor >= end) return nullptr;
        if (*cursor == ',') {
            ++cursor;
            continue;
        }
        if (*cursor == '}') {
            ++cursor;
            break;
        }
        return nullptr;
    }
    return std::make_unique<JsonValue>(std::move(members));
}

// The cursor advances only when a closing quote is found; p does the scanning.
bool JsonValue::ExtractString(const char*& cursor, const char* end, std::string& out) {
    out.clear();
    const char* p = cursor;
    while (p < end) {
        unsigned char c = static_cast<unsigned char>(*p++);
        if (c == '"') {
            cursor = p;
            return true;
        }
        if (c == '\\') {
            if (p >= end) return false;
            char e = *p++;
            switch (e) {
                case '"':
                case '/':
                case '\\': out += e; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    if (end - p < 4) return false;
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i) {
                        int digit = HexDigit(p[i]);
                        if (digit < 0) return false;
                        code = code * 16 + static_cast<unsigned>(digit);
                    }
                    p += 4;
                    out += static_cast<char>(code & 0xFFu);
                    break;
                }
                default: return false;
            }
            continue;
        }
        // Raw control bytes other than tab are refused, and so is any byte from 0x80 up.
        if ((c < 0x20 && c != '\t') || c >= 0x80) return false;
        out += static_cast<char>(c);
    }
    // The end was reached without a closing quote.
    return false;
}

std::vector<std::string> JsonValue::ObjectKeys() const {
    std::vector<std::string> keys;
    if (kind_ != JSON_OBJECT) return keys;
    keys.reserve(members_.size());
    for (const auto& [name, value] : members_) keys.push_back(name);
    return keys;
}

const JsonValue* JsonValue::Child(const std::string& name) const {
    if (kind_ != JSON_OBJECT) return nullptr;
    auto it = members_.find(name);
    return it == members_.end() ? nullptr : &it->second;
}

}  // namespace qvtr
