/*
 * A labelled number field that forwards every commit of its line edit to the owner's handler.
 * While the field has the focus, it filters all of the application's events, so a mouse press or
 * release on any other widget first commits the field. setState pushes text and editability
 * without overwriting an edit in progress.
 */
#include "gui/screens/controls/input_field_custom_widget.h"

#include <QApplication>
#include <QInputEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vrlgui {

InputFieldCustomWidget::InputFieldCustomWidget(const QString& label, CommitHandler onCommit, QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(label, this)),
      field_(new CommitLineEdit(this)),
      onCommit_(std::move(onCommit)) {
    setFixedSize(100, 40);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QFont small = label_->font();
    small.setPointSize(7);
    label_->setFont(small);
    QFont text = field_->font();
    text.setPointSize(12);
    field_->setFont(text);
    field_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field_->setAccessibleName(label);
    // The buddy lets the label's mnemonic move the focus to the field.
    label_->setBuddy(field_);
    layout->addWidget(label_);
    layout->addWidget(field_, 1);
    connect(field_, &CommitLineEdit::committed, this, [this](const QString& value) {
        if (onCommit_) {
            onCommit_(value);
        }
    });
    // Only while the field has the focus does the whole program's pointer input pass by here.
    connect(field_, &CommitLineEdit::focusChanged, this, [this](bool hasFocus) {
        if (hasFocus) {
            // The filter sits on the application, so it sees every object's events; it stays only
            // from focus in to focus out.
            qApp->installEventFilter(this);
        } else {
            qApp->removeEventFilter(this);
        }
    });
}

// Removing the filter here covers a field destroyed while it still has the focus; the instance
// check covers destruction after the application object is gone.
InputFieldCustomWidget::~InputFieldCustomWidget() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

bool InputFieldCustomWidget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* target = qobject_cast<QWidget*>(watched);
    // Presses on the field itself or its children are its own editing clicks and do not commit.
    if (!target || !field_->hasFocus() || target == field_ || field_->isAncestorOf(target)) {
        return false;
    }
    const quint64 time = static_cast<QInputEvent*>(event)->timestamp();
    // One press is delivered to the target and then to each parent that passes it up, each time
    // with the same type and timestamp; comparing both commits once per press and once per
    // release, so one click commits twice.
    if (type != lastPointerType_ || time != lastPointerTime_) {
        lastPointerType_ = type;
        lastPointerTime_ = time;
        field_->commit();
    }
    return false;  // the press still does what it does
}

void InputFieldCustomWidget::setState(const QString& text, bool enabled) {
    // Disabled means read-only, so the text can still be selected; setShownText skips the text
    // while the user is editing.
    field_->setReadOnly(!enabled);
    field_->setShownText(text);
}

QString InputFieldCustomWidget::label() const { return label_->text(); }

}  // namespace vrlgui
