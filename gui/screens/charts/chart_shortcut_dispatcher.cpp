/*
 * Turns application-wide key events into chart zoom keys and hands them to every registered chart.
 * The filter installed on the application sees each key press and release. It skips the same
 * delivery as it bubbles up to parent widgets, translates the Qt key into a ChartKeyEvent, and
 * offers it to the targets that accept chart keys. The target list holds raw pointers, so a target
 * has to leave through remove before it goes away.
 */
#include "gui/screens/charts/chart_shortcut_dispatcher.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>

namespace vrlgui {

ChartShortcutDispatcher::ChartShortcutDispatcher(QObject* parent) : QObject(parent) {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

ChartShortcutDispatcher::~ChartShortcutDispatcher() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void ChartShortcutDispatcher::add(ChartKeyTarget* target) {
    // A target added twice is listed once, so it never gets the same event twice.
    if (std::find(targets_.begin(), targets_.end(), target) == targets_.end()) {
        targets_.push_back(target);
    }
}

void ChartShortcutDispatcher::remove(ChartKeyTarget* target) {
    targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

ChartKeyEvent ChartShortcutDispatcher::translate(const QKeyEvent& event) {
    ChartKeyEvent out;
    out.down = event.type() == QEvent::KeyPress;
    out.autoRepeat = event.isAutoRepeat();
    out.ctrl = event.modifiers().testFlag(Qt::ControlModifier);
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    switch (event.key()) {
        case Qt::Key_Control: out.key = ChartKey::control; break;
        // The main keyboard's "=" maps to equals and a keypad "=" to other. "+" counts only from
        // the keypad, while "-" counts from either.
        case Qt::Key_Equal: out.key = keypad ? ChartKey::other : ChartKey::equals; break;
        case Qt::Key_Plus: out.key = keypad ? ChartKey::keypadPlus : ChartKey::other; break;
        case Qt::Key_Minus: out.key = keypad ? ChartKey::keypadMinus : ChartKey::minus; break;
        default: out.key = ChartKey::other; break;
    }
    return out;
}

bool ChartShortcutDispatcher::dispatch(const ChartKeyEvent& event) {
    bool handled = false;
    // A chart may go away while another one zooms (a rebuild): work on a copy.
    const std::vector<ChartKeyTarget*> targets = targets_;
    for (ChartKeyTarget* target : targets) {
        // Each target is checked against the live list, so one removed during an earlier target's
        // chartKey is skipped. Every accepting target is called, and the result is true if any of
        // them handled the event.
        if (std::find(targets_.begin(), targets_.end(), target) != targets_.end() && target->acceptsChartKeys()) {
            handled = target->chartKey(event) || handled;
        }
    }
    return handled;
}

bool ChartShortcutDispatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return QObject::eventFilter(watched, event);
    }
    // A window hands its key events on to its focus widget: the widget's delivery counts.
    if (!watched->isWidgetType()) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const Delivery delivery{
        event, key->timestamp(), int(event->type()), key->key(), int(key->modifiers()), key->isAutoRepeat(), watched};
    if (travelsOn(watched, delivery)) {
        return false;
    }
    // The delivery is recorded so that the same event reaching a parent of this widget is
    // recognised by travelsOn.
    last_ = delivery;
    return dispatch(translate(*key));
}

// An event the focus widget leaves unhandled travels on to its parents: it counts once.
bool ChartShortcutDispatcher::travelsOn(const QObject* watched, const Delivery& d) const {
    if (d.event != last_.event || d.timestamp != last_.timestamp || d.type != last_.type || d.key != last_.key ||
        d.modifiers != last_.modifiers || d.autoRepeat != last_.autoRepeat || last_.receiver == nullptr) {
        return false;
    }
    // It is a repeat only when watched is an ancestor of the widget that first got the event; the
    // same event at an unrelated widget counts anew.
    for (const QObject* p = last_.receiver->parent(); p != nullptr; p = p->parent()) {
        if (p == watched) {
            return true;
        }
    }
    return false;
}

}  // namespace vrlgui
