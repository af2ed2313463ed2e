#include "gui/screens/controls/commit_line_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace vrlgui {

CommitLineEdit::CommitLineEdit(QWidget* parent) : QLineEdit(parent) {
    // Enter commits here, not through editingFinished, which Qt 6 also sends on a focus loss
    // only when the text changed.
    connect(this, &QLineEdit::returnPressed, this, &CommitLineEdit::commit);
}

void CommitLineEdit::setShownText(const QString& text) {
    if (hasFocus() && isModified()) {
        return;
    }
    if (text != this->text()) {
        const QSignalBlocker blocker(this);
        setText(text);
    }
}

bool CommitLineEdit::event(QEvent* event) {
    // Tab never reaches keyPressEvent: the widget moves the focus first.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            commit();
        }
    }
    return QLineEdit::event(event);
}

void CommitLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    emit focusChanged(true);
}

void CommitLineEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    commit();
    emit focusChanged(false);
}

void CommitLineEdit::commit() {
    setModified(false);
    emit committed(text());
}

}  // namespace vrlgui
