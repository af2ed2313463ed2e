#pragma once
// Where a part's register map lives: <prefix>/devices/<part>.xml, never relative to the current
// folder. The part name is checked before any path is built.

#include <QString>
#include <QStringList>
#include <optional>

namespace vrlgui {

inline constexpr qint64 kMaxRegisterMapBytes = 4 * 1024 * 1024;

// A name of 1 to 30 characters from [A-Za-z0-9._-], not "." or "..".
bool isValidPartFileName(const QString& part);

// The map's path for a valid part name that the library lists; none otherwise.
std::optional<QString> registerMapPath(const QString& prefix, const QString& part, const QStringList& knownParts);

// The file's UTF-8 text; "" (and a line on the debug output) when the part name is refused, the
// file is missing, not a regular file, larger than the cap or unreadable.
QString readRegisterMapFile(const QString& prefix, const QString& part, const QStringList& knownParts);

}  // namespace vrlgui
