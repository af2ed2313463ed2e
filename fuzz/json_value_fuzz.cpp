// The library's JSON reader on any text, and a walk over whatever tree it returns.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dal/core/json/json_value.h"

namespace {

size_t Walk(const qvtr::JsonValue& node, int depth) {
    size_t seen = 1;
    if (depth > qvtr::JsonValue::kMaxDepth + 1) __builtin_trap();  // the reader promised a bound
    for (const auto& item : node.ItemValues()) seen += Walk(item, depth + 1);
    for (const std::string& key : node.ObjectKeys()) {
        const qvtr::JsonValue* child = node.Child(key);
        if (child == nullptr) __builtin_trap();
        seen += Walk(*child, depth + 1);
    }
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto tree = qvtr::JsonValue::Parse(text)) Walk(*tree, 0);
    return 0;
}
