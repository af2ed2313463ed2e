/*
 * Checks a part name, builds the path of that part's register map under the prefix's devices
 * folder, and reads the file as UTF-8 text within a size cap. readRegisterMapFile asks
 * registerMapPath for the path, and registerMapPath first asks isValidPartFileName about the name.
 * Each refusal along the way writes one debug line and gives back an empty string, so a caller
 * cannot tell a refused name from an empty file by the result alone.
 */
#include "gui/backend/device/register_map_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vrlgui {

bool isValidPartFileName(const QString& part) {
    if (part.isEmpty() || part.size() > 30) return false;
    if (part == QStringLiteral(".") || part == QStringLiteral("..")) return false;
    // Only ASCII letters, digits, dot, underscore and hyphen pass, so no slash, backslash or colon
    // can reach the built path. A name like "a.b" passes, while the bare "." and ".." were already
    // refused above.
    for (QChar c : part) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.' ||
                        u == u'_' || u == u'-';
        if (!ok) return false;
    }
    return true;
}

std::optional<QString> registerMapPath(const QString& prefix, const QString& part, const QStringList& knownParts) {
    // The name must also appear in knownParts exactly, since contains compares case-sensitively.
    // An empty prefix is refused because QDir("") would resolve against the working folder.
    if (!isValidPartFileName(part) || !knownParts.contains(part) || prefix.isEmpty()) {
        return std::nullopt;
    }
    // For example, prefix "/opt/x" and part "P1" give "/opt/x/devices/P1.xml".
    return QDir(prefix).filePath(QStringLiteral("devices/") + part + QStringLiteral(".xml"));
}

QString readRegisterMapFile(const QString& prefix, const QString& part, const QStringList& knownParts) {
    const std::optional<QString> path = registerMapPath(prefix, part, knownParts);
    if (!path) {
        qDebug("No file found! Exception: no register map for the part name %s", qPrintable(part));
        return {};
    }
    const QFileInfo info(*path);
    if (!info.exists() || !info.isFile()) {
        qDebug("No file found! Exception: %s is no regular file", qPrintable(*path));
        return {};
    }
    if (info.size() > kMaxRegisterMapBytes) {
        qDebug("No file found! Exception: %s is larger than %lld bytes", qPrintable(*path),
               static_cast<long long>(kMaxRegisterMapBytes));
        return {};
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("No file found! Exception: %s", qPrintable(file.errorString()));
        return {};
    }
    // Read one byte past the cap, so a file that grew since the size check is still refused.
    const QByteArray bytes = file.read(kMaxRegisterMapBytes + 1);
    if (bytes.size() > kMaxRegisterMapBytes) {
        qDebug("No file found! Exception: %s is larger than %lld bytes", qPrintable(*path),
               static_cast<long long>(kMaxRegisterMapBytes));
        return {};
    }
    // Bytes that are not valid UTF-8 turn into replacement characters rather than making the read
    // fail.
    return QString::fromUtf8(bytes);
}

}  // namespace vrlgui
