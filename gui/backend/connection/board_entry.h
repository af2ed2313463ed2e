#pragma once
// The texts of the connection bar's device list.

#include <QString>

namespace vrlgui {

inline const QString kOfflineEntry = QStringLiteral("Offline");
inline constexpr int kMaxSerialShown = 100;

// "Zemkor Tarvik Data Capture Board SN:<serial>" and then " Bootloader Mode" or one blank. The
// serial shows at most 100 characters, each outside printable ASCII replaced by '?'.
QString boardEntry(const QString& serial, bool bootloader);
QString shownSerial(const QString& serial);

}  // namespace vrlgui
