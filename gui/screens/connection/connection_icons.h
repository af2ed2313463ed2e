// The connection bar's drawn icons, in the colour that tells the state.
#pragma once

#include <QColor>
#include <QIcon>

namespace vrlgui {

QIcon connectCircleIcon(const QColor& colour);
QIcon cableIcon(const QColor& colour);
QIcon arrowDownIcon(const QColor& colour);

}  // namespace vrlgui
