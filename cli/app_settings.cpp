/*
 * Looks up log levels by name or number, and stored settings by name.
 */
#include "cli/app_settings.h"

#include <string>

namespace qvtr {

std::optional<int> FindLogLevel(std::string_view text) {
    for (int level = 0; level < kLogLevelCount; ++level) {
        // The number must be written exactly as std::to_string writes it: "3" and "info" both give
        // 3, but "03" gives nothing.
        if (text == kLogLevelNames[level] || text == std::to_string(level)) return level;
    }
    return std::nullopt;
}

const std::string* AppSettings::Find(std::string_view name) const {
    auto found = values_.find(name);
    // Null when the name was never stored; otherwise the stored text itself.
    return found == values_.end() ? nullptr : &found->second;
}

}  // namespace qvtr
