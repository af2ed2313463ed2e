// The console program's application settings: named texts in memory, listed in name order.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qvtr {

inline constexpr const char* kSettingLogLevel = "loglevel";
inline constexpr const char* kSettingWorkFolder = "wkdir";

// Names of the log levels 0 to 4.
inline constexpr const char* kLogLevelNames[] = {"none", "err", "warn", "info", "dbg"};
inline constexpr int kLogLevelCount = 5;

// The level a text names: a name of kLogLevelNames or the level's number in decimal ("0".."4").
std::optional<int> FindLogLevel(std::string_view text);

class AppSettings {
public:
    // A setting exists once it has been stored; no other name exists.
    bool Has(std::string_view name) const { return values_.find(name) != values_.end(); }
    const std::string* Find(std::string_view name) const;
    void Store(const std::string& name, std::string value) { values_[name] = std::move(value); }
    const std::map<std::string, std::string, std::less<>>& All() const { return values_; }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace qvtr
