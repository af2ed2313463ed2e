/*
 * Shows the desktop's open dialog, filtered to one extension, and returns the chosen path.
 */
#include "gui/screens/mainwindow/file_open_dialog.h"

#include <QFileDialog>

namespace vrlgui {

std::optional<QString> pickWithDialog(const QString& extension) {
    // The filter is "*." plus the extension, so "csv" gives "*.csv".
    const QString path = QFileDialog::getOpenFileName(nullptr, QString(), QString(), QStringLiteral("*.") + extension);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

}  // namespace vrlgui
