// Reads a file the user picked for an import. Only a regular file (or a link to one) of at most
// the given size is read, so a device, a pipe or a huge file never freezes the window or fills
// the memory.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vrlgui {

// The whole file; none when it is no regular file, is larger than maxBytes (checked before any
// byte is read, and again on reading, for a file that grows meanwhile) or cannot be read.
std::optional<QByteArray> readImportFile(const QString& path, qint64 maxBytes);

}  // namespace vrlgui
