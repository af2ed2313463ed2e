/*
 * Reads choices out of list texts and builds firmware paths from an install prefix.
 */
#include "gui/screens/connection/connection_bar_texts.h"

#include <QDir>

#include <charconv>

namespace vrlgui {

QString serialOfBoardEntry(const QString& entry) {
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return {};
    }
    const QString rest = entry.mid(colon + 1);
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    // "Board:AB12 rev" gives "AB12"; with no blank after the colon the whole rest is returned.
    return blank < 0 ? rest : rest.left(blank);
}

int slotOfItem(const QString& item) {
    const qsizetype blank = item.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        return 0;
    }
    const QByteArray digits = item.mid(blank + 1).toLatin1();
    int slot = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), slot);
    // The whole remainder must parse: "Slot ", "Slot 2a" or an out-of-range value gives 0.
    if (digits.isEmpty() || error != std::errc() || end != digits.constData() + digits.size()) {
        return 0;
    }
    return slot;
}

QString firmwareFolder(const QString& installPrefix) {
    // cleanPath folds doubled slashes, so "/opt/app/" gives "/opt/app/firmware" before the final
    // '/' is added.
    return QDir::cleanPath(installPrefix + QStringLiteral("/firmware")) + QLatin1Char('/');
}

QString defaultFirmwarePath(const QString& installPrefix) {
    return firmwareFolder(installPrefix) + connection_texts::kFirmwareImage;
}

}  // namespace vrlgui
