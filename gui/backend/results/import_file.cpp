#include "gui/backend/results/import_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace vrlgui {

std::optional<QByteArray> readImportFile(const QString& path, qint64 maxBytes) {
    // One byte past the cap, so a file that grew (or was swapped) since the look is refused too.
    ImportFilePrefix file = readImportFilePrefix(path, maxBytes, maxBytes + 1);
    if (file.refusal != ImportFilePrefix::Refusal::none || file.bytes.size() > maxBytes) return std::nullopt;
    return std::move(file.bytes);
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
