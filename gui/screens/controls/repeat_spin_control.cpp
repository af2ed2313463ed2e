#include "gui/screens/controls/repeat_spin_control.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>
#include <charconv>

namespace vrlgui {

RepeatSpinControl::RepeatSpinControl(const QString& name, ValueHandler onValue, QWidget* parent)
    : QWidget(parent), field_(new CommitLineEdit(this)), minus_(new QToolButton(this)), plus_(new QToolButton(this)),
      onValue_(std::move(onValue)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    minus_->setText(QStringLiteral("-"));
    plus_->setText(QStringLiteral("+"));
    for (QToolButton* button : {minus_, plus_}) {
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(kRepeatMilliseconds);
        button->setAutoRepeatInterval(kRepeatMilliseconds);
    }
    minus_->setAccessibleName(name + QStringLiteral(" -"));
    plus_->setAccessibleName(name + QStringLiteral(" +"));
    field_->setAccessibleName(name);
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(minus_);
    layout->addWidget(field_, 1);
    layout->addWidget(plus_);
    connect(minus_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(plus_, &QToolButton::clicked, this, [this] { step(1); });
    connect(field_, &CommitLineEdit::committed, this, &RepeatSpinControl::commitText);
}

void RepeatSpinControl::setState(uint32_t value, uint32_t minimum, uint32_t maximum, bool enabled) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    value_ = std::clamp(value, minimum_, maximum_);
    field_->setShownText(QString::number(value_));
    for (QWidget* widget : {static_cast<QWidget*>(field_), static_cast<QWidget*>(minus_), static_cast<QWidget*>(plus_)}) {
        widget->setEnabled(enabled);
    }
}

void RepeatSpinControl::step(int64_t delta) {
    const int64_t next = std::clamp<int64_t>(static_cast<int64_t>(value_) + delta, minimum_, maximum_);
    setValue(static_cast<uint32_t>(next));
}

void RepeatSpinControl::commitText(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    uint64_t parsed = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), parsed);
    if (bytes.isEmpty() || error != std::errc() || end != bytes.constData() + bytes.size()) {
        field_->setText(QString::number(value_));  // not a number: show the held value again
        return;
    }
    setValue(static_cast<uint32_t>(std::clamp<uint64_t>(parsed, minimum_, maximum_)));
}

void RepeatSpinControl::setValue(uint32_t value) {
    value_ = value;
    field_->setText(QString::number(value_));
    field_->setModified(false);
    if (onValue_) {
        onValue_(value_);
    }
}

}  // namespace vrlgui
