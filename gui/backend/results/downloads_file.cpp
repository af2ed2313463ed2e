#include "gui/backend/results/downloads_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vrlgui {

namespace {

QString twoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

}  // namespace

std::optional<QString> saveToDownloadsFolder(const QString& baseName, const QString& extension,
                                             const QByteArray& bytes) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return std::nullopt;
    QString path = QDir(folder).filePath(baseName + QLatin1Char('.') + extension);
    for (int n = 2; QFileInfo::exists(path); ++n) {
        if (n > 10000) return std::nullopt;
        path = QDir(folder).filePath(baseName + QStringLiteral(" (%1).").arg(n) + extension);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return std::nullopt;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return std::nullopt;
    }
    // A file that appeared meanwhile is not replaced.
    if (QFileInfo::exists(path)) {
        file.cancelWriting();
        return std::nullopt;
    }
    if (!file.commit()) return std::nullopt;
    return path;
}

QString fileTimeStamp(std::chrono::system_clock::time_point utc) {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(utc.time_since_epoch()).count();
    std::int64_t seconds = micros / 1000000;
    std::int64_t fraction = micros % 1000000;
    if (fraction < 0) {
        fraction += 1000000;
        seconds -= 1;
    }
    const auto days = floor<std::chrono::days>(sys_seconds{std::chrono::seconds{seconds}});
    const year_month_day ymd{days};
    const hh_mm_ss<std::chrono::seconds> tod{sys_seconds{std::chrono::seconds{seconds}} - days};
    QString text = QString::number(static_cast<int>(ymd.year())).rightJustified(4, QLatin1Char('0')) +
                   QLatin1Char('-') + twoDigits(static_cast<int>(static_cast<unsigned>(ymd.month()))) +
                   QLatin1Char('-') + twoDigits(static_cast<int>(static_cast<unsigned>(ymd.day()))) + QLatin1Char(' ') +
                   twoDigits(static_cast<int>(tod.hours().count())) + QLatin1Char('_') +
                   twoDigits(static_cast<int>(tod.minutes().count())) + QLatin1Char('_') +
                   twoDigits(static_cast<int>(tod.seconds().count())) + QLatin1Char('_') +
                   QString::number(fraction / 1000).rightJustified(3, QLatin1Char('0'));
    if (fraction % 1000 != 0) {
        text += QString::number(fraction % 1000).rightJustified(3, QLatin1Char('0'));
    }
    return text;
}

}  // namespace vrlgui
