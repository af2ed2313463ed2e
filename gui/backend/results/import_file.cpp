#include "gui/backend/results/import_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vrlgui {

std::optional<QByteArray> readImportFile(const QString& path, qint64 maxBytes) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxBytes) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte past the cap, so a file that grew (or was swapped) since the look is refused too.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes) return std::nullopt;
    return bytes;
}

ImportFilePrefix readImportFilePrefix(const QString& path, qint64 maxFileBytes, qint64 prefixBytes) {
    using Refusal = ImportFilePrefix::Refusal;
    const QFileInfo info(path);
    if (!info.isFile()) return {Refusal::notAFile, {}};
    if (info.size() > maxFileBytes) return {Refusal::tooLarge, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {Refusal::unreadable, {}};
    QByteArray bytes = file.read(std::max<qint64>(prefixBytes, 0));
    if (file.error() != QFileDevice::NoError) return {Refusal::unreadable, {}};
    return {Refusal::none, std::move(bytes)};
}

}  // namespace vrlgui
