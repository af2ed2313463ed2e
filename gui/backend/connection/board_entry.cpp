/*
 * Builds a board's device-list label: the serial is cut to kMaxSerialShown characters and masked
 * before the prefix and mode suffix are joined.
 */
#include "gui/backend/connection/board_entry.h"

namespace vrlgui {

QString shownSerial(const QString& serial) {
    QString shown = serial.left(kMaxSerialShown);
    for (QChar& c : shown) {
        // Control characters below 0x20 and anything above '~' become '?'.
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) c = u'?';
    }
    return shown;
}

QString boardEntry(const QString& serial, bool bootloader) {
    return QStringLiteral("Zemkor Tarvik Data Capture Board SN:") + shownSerial(serial) +
           (bootloader ? QStringLiteral(" Bootloader Mode") : QStringLiteral(" "));
}

}  // namespace vrlgui
