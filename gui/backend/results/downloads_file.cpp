#include "gui/backend/results/downloads_file.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "platform/files.h"

namespace vrlgui {

namespace {

constexpr int kMaxNameSuffix = 10000;

QString twoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

}  // namespace

std::optional<QString> saveToDownloadsFolder(const QString& baseName, const QString& extension,
                                             const QByteArray& bytes) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return std::nullopt;
    // The bytes go to a temporary file first, so the final name only ever shows a whole file.
    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".vrl_save_XXXXXX")));
    // Readable by others as files saved by other programs usually are; a temporary file starts
    // private.
    constexpr QFile::Permissions kSavedFile =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (!temporary.open() || !temporary.setPermissions(kSavedFile) || temporary.write(bytes) != bytes.size() ||
        !temporary.flush() || !vrl::platform::SyncToStorage(temporary.handle())) {
        return std::nullopt;
    }
    const QByteArray from = QFile::encodeName(temporary.fileName());
    // A hard link is made only under a free name, in one step: a file (or link) that appeared
    // under a name since any earlier look is never replaced; that name is skipped instead.
    for (int n = 0; n <= kMaxNameSuffix; ++n) {
        const QString path = QDir(folder).filePath(baseName + (n == 0 ? QString() : QStringLiteral(" (%1)").arg(n)) +
                                                   QLatin1Char('.') + extension);
        const vrl::platform::LinkResult linked =
            vrl::platform::LinkUnderFreeName(from.toStdString(), QFile::encodeName(path).toStdString());
        if (linked == vrl::platform::LinkResult::linked) return path;
        if (linked == vrl::platform::LinkResult::failed) return std::nullopt;
    }
    return std::nullopt;  // the temporary file is removed with its object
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
