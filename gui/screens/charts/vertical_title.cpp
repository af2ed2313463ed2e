/*
 * Paints text turned a quarter turn in a strip fixed at 20 pixels wide; each setter schedules a
 * repaint.
 */
#include "gui/screens/charts/vertical_title.h"

#include <QPainter>

namespace vrlgui {

VerticalTitle::VerticalTitle(const QString& text, bool readsUpwards, QWidget* parent)
    : QWidget(parent), text_(text), upwards_(readsUpwards) {
    setFixedWidth(20);
}

void VerticalTitle::setColor(const QColor& color) {
    color_ = color;
    update();
}

void VerticalTitle::setText(const QString& text) {
    text_ = text;
    update();
}

void VerticalTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color_);
    if (upwards_) {
        painter.translate(0, height());
        painter.rotate(-90);
    } else {
        painter.translate(width(), 0);
        painter.rotate(90);
    }
    // Once rotated, the strip's height is the line's length and its width the line's depth, so the
    // rectangle swaps them.
    painter.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text_);
}

}  // namespace vrlgui
