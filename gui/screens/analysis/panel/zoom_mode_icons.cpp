/*
 * Draws the zoom-mode button images on a 100 by 100 transparent pixmap in one colour, with a
 * 7-wide round-capped pen for the lines and filled triangles for the arrowheads. The autoscale
 * image is drawn directly. The horizontal and vertical zoom images share one drawing that differs
 * only in the axis it runs along.
 */
#include "gui/screens/analysis/panel/zoom_mode_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vrlgui {

namespace {

// Every coordinate below is on this square, so the centre is at 50, 50.
constexpr int kSide = 100;

QPixmap canvas() {
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void arrowHead(QPainter& painter, QPointF tip, QPointF direction) {
    // side is direction turned a quarter turn: for direction (1, 0) it is (0, 1). The base corners
    // sit 14 back from the tip and 10 to either side, giving a triangle 20 wide.
    const QPointF side(-direction.y(), direction.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - direction * 14 + side * 10);
    head.lineTo(tip - direction * 14 - side * 10);
    head.closeSubpath();
    // The head is filled with the pen's colour, so it matches the shaft without a second colour
    // argument.
    painter.fillPath(head, painter.pen().color());
}

// A double arrow along one axis through the centre, with a plus in the middle.
QIcon zoomIcon(const QColor& color, bool horizontal) {
    QPixmap pixmap = canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 7, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre(kSide / 2.0, kSide / 2.0);
    const QPointF along = horizontal ? QPointF(1, 0) : QPointF(0, 1);
    // The shaft ends 40 from the centre and each tip lies at 44, so a head's base at 30 covers the
    // shaft's rounded end.
    painter.drawLine(centre - along * 40, centre + along * 40);
    arrowHead(painter, centre + along * 44, along);
    arrowHead(painter, centre - along * 44, -along);
    // across is along turned a quarter turn; the bar 36 long drawn along it crosses the shaft to
    // make the plus.
    const QPointF across(-along.y(), along.x());
    painter.drawLine(centre - across * 18, centre + across * 18);
    return QIcon(pixmap);
}

}  // namespace

QIcon autoscaleIcon(const QColor& color) {
    QPixmap pixmap = canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 7, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(20, 10), QPointF(80, 10));
    painter.drawLine(QPointF(20, 90), QPointF(80, 90));
    // The shaft runs from 28 to 72, and the heads' tips at 22 and 78 stop short of the bars at 10
    // and 90.
    painter.drawLine(QPointF(50, 28), QPointF(50, 72));
    arrowHead(painter, QPointF(50, 22), QPointF(0, -1));
    arrowHead(painter, QPointF(50, 78), QPointF(0, 1));
    return QIcon(pixmap);
}

QIcon horizontalZoomIcon(const QColor& color) { return zoomIcon(color, true); }
QIcon verticalZoomIcon(const QColor& color) { return zoomIcon(color, false); }

}  // namespace vrlgui
