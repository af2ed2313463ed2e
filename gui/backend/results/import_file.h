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

// The start of a file for a reader that needs no more than its first `prefixBytes` bytes, so a
// long file costs no more memory or time than a short one.
struct ImportFilePrefix {
    enum class Refusal { none, notAFile, tooLarge, unreadable };
    Refusal refusal = Refusal::none;
    QByteArray bytes;  // at most prefixBytes; the whole of a shorter file
};

// Refused unread when the path is no regular file or the file is larger than maxFileBytes.
ImportFilePrefix readImportFilePrefix(const QString& path, qint64 maxFileBytes, qint64 prefixBytes);

}  // namespace vrlgui
