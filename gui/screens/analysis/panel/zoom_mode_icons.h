#pragma once
// The zoom-mode buttons' images, drawn in the theme's text colour: autoscale (a vertical double
// arrow between two bars), horizontal zoom and vertical zoom (a plus with arrows along its axis).

#include <QColor>
#include <QIcon>

namespace vrlgui {

QIcon autoscaleIcon(const QColor& color);
QIcon horizontalZoomIcon(const QColor& color);
QIcon verticalZoomIcon(const QColor& color);

}  // namespace vrlgui
