#include "gui/backend/results/import_file.h"

#include <QFile>
#include <QFileInfo>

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

}  // namespace vrlgui
