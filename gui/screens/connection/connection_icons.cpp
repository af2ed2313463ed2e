/*
 * Paints each icon with antialiasing on a transparent 24-pixel square and wraps the pixmap in a
 * QIcon; only the colour changes between calls.
 */
#include "gui/screens/connection/connection_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace vrlgui {

namespace {

constexpr int kIconSize = 24;

QIcon drawn(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // The painter is ended before the pixmap is copied into the icon, so no painter is still
    // active on it.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

QIcon connectCircleIcon(const QColor& colour) {
    return drawn([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // An 18-pixel disc centred in the square, 3 pixels clear on each side.
        p.drawEllipse(QRectF(3, 3, 18, 18));
    });
}

QIcon cableIcon(const QColor& colour) {
    return drawn([&](QPainter& p) {
        p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // A plug with two pins and its cable.
        p.drawRect(QRectF(7, 8, 10, 7));
        p.drawLine(QPointF(10, 4), QPointF(10, 8));
        p.drawLine(QPointF(14, 4), QPointF(14, 8));
        QPainterPath cable(QPointF(12, 15));
        // From the plug's bottom centre the cable bends down and left to the lower edge at x 6.
        cable.cubicTo(QPointF(12, 19), QPointF(6, 18), QPointF(6, 22));
        p.drawPath(cable);
    });
}

QIcon arrowDownIcon(const QColor& colour) {
    return drawn([&](QPainter& p) {
        p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(12, 3), QPointF(12, 17));
        p.drawPolyline(QPolygonF{QPointF(6, 11), QPointF(12, 17), QPointF(18, 11)});
        p.drawLine(QPointF(5, 21), QPointF(19, 21));
    });
}

}  // namespace vrlgui
