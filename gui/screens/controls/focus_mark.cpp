/*
 * Watches the application's focus changes and, when the newly focused control lies inside the
 * scope, puts a single FocusRing around it; focus leaving the scope detaches the ring. The ring is
 * a QFocusFrame that paints a rounded outline in the chosen colour. It lets mouse input pass
 * through and never takes the focus itself.
 */
#include "gui/screens/controls/focus_mark.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPainter>

namespace vrlgui {

FocusRing::FocusRing(QWidget* parent) : QFocusFrame(parent) {
    setObjectName(QStringLiteral("focusRing"));
    // Clicks landing on the ring's margin reach the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void FocusRing::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void FocusRing::paintEvent(QPaintEvent*) {
    // Nothing is drawn while the ring is detached or before a colour has been set.
    if (widget() == nullptr || !color_.isValid()) return;
    // The frame lies a few pixels outside the control on every side; the ring fills that margin.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, kLineWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the 2-pixel pen keeps the whole stroke inside the frame instead of
    // clipping its outer half.
    const qreal half = kLineWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 3, 3);
}

FocusMark::FocusMark(QWidget* scope) : QObject(scope), scope_(scope) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

// The ring is parented to a control's parent, not to this object, so it is deleted here; the
// QPointer reads null if that parent already destroyed it, and deleting null does nothing.
FocusMark::~FocusMark() { delete ring_.data(); }

QWidget* FocusMark::controlOf(QWidget* widget) {
    if (widget == nullptr) return nullptr;
    QWidget* parent = widget->parentWidget();
    // A spin box or combo box passes its focus to its inner line edit; mapping back to the owner
    // puts the ring around the whole control.
    if (parent != nullptr && parent->focusProxy() == widget &&
        (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent))) {
        return parent;
    }
    return widget;
}

void FocusMark::setColor(const QColor& color) {
    color_ = color;
    if (ring_) ring_->setColor(color);
}

QWidget* FocusMark::markedWidget() const { return ring_ && ring_->isVisible() ? ring_->widget() : nullptr; }

void FocusMark::follow(QWidget* now) {
    QWidget* control = controlOf(now);
    // scope_ is a QPointer, so once the scope is destroyed nothing counts as ours.
    const bool ours = control != nullptr && scope_ && scope_->isAncestorOf(control);
    if (!ours) {
        // Focus went to a popup or another window: the control keeps no mark meanwhile.
        if (ring_) ring_->setWidget(nullptr);
        return;
    }
    // The ring is made on the first focus inside the scope, as a child of that control's parent.
    if (!ring_) ring_ = new FocusRing(control->parentWidget());
    ring_->setColor(color_);
    ring_->setWidget(control);
}

}  // namespace vrlgui
