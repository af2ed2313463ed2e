// The program's standard file picker: the desktop's file-open dialog, filtered by extension.
#pragma once

#include <QString>

#include <optional>

namespace vrlgui {

// None when the dialog was cancelled.
std::optional<QString> pickWithDialog(const QString& extension);

}  // namespace vrlgui
