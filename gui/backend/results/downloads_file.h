#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vrlgui {

// Writes bytes into the Downloads folder under baseName.extension; answers the path written, or
// none when it could not be written. An existing file is never replaced.
using SaveToDownloads =
    std::function<std::optional<QString>(const QString& baseName, const QString& extension, const QByteArray& bytes)>;

// Asks the user for a file to open with the given extension; none when the dialog was cancelled.
using PickFileToOpen = std::function<std::optional<QString>(const QString& extension)>;

using UtcClock = std::function<std::chrono::system_clock::time_point()>;

// The standard saver: QStandardPaths' Downloads folder (made when missing), written atomically
// under a name that is free at that moment; a taken name gets " (1)", " (2)", ... before the
// extension.
std::optional<QString> saveToDownloadsFolder(const QString& baseName, const QString& extension,
                                             const QByteArray& bytes);

// "2026-12-14 10_00_24_123" (with three more digits of microseconds unless they are zero): the
// UTC time with ":" and "." replaced by "_".
QString fileTimeStamp(std::chrono::system_clock::time_point utc);

}  // namespace vrlgui
