#pragma once
// The service host as typed in the connection bar: checked before the library sees it.

#include <QString>
#include <optional>

namespace vrlgui {

inline constexpr int kMaxHostBytes = 253;

// The trimmed host when it is 1 to 253 bytes of host-name or IP-literal characters (letters,
// digits, '.', '-', ':', '[', ']'); none otherwise.
std::optional<QString> checkedHost(const QString& typed);

}  // namespace vrlgui
