/*
 * A bounded unsigned 64-bit counter with a text field between "-" and "+" buttons. The buttons
 * step by one and repeat while held. The field's commits are parsed and clamped, and every change
 * goes through setValue, which shows the value and reports it to the owner's handler. setState
 * lets the owner push value, range and enabled state without anything being reported back.
 */
#include "gui/screens/controls/repeat_spin_control.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>
#include <charconv>

namespace vrlgui {

namespace {

QString decimalText(uint64_t value) {
    char buffer[24];
    // to_chars writes the digits without a terminator, so end - buffer is the text's length.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;  // 24 characters hold every 64-bit value
    return QString::fromLatin1(buffer, static_cast<qsizetype>(end - buffer));
}

}  // namespace

RepeatSpinControl::RepeatSpinControl(const QString& name, ValueHandler onValue, QWidget* parent)
    : QWidget(parent),
      field_(new CommitLineEdit(this)),
      minus_(new QToolButton(this)),
      plus_(new QToolButton(this)),
      onValue_(std::move(onValue)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    minus_->setText(QStringLiteral("-"));
    plus_->setText(QStringLiteral("+"));
    for (QToolButton* button : {minus_, plus_}) {
        // With delay equal to interval, a held button steps once on press, again after 100 ms, and
        // then every 100 ms.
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
    connect(minus_, &QToolButton::clicked, this, &RepeatSpinControl::stepDown);
    connect(plus_, &QToolButton::clicked, this, &RepeatSpinControl::stepUp);
    connect(field_, &CommitLineEdit::committed, this, &RepeatSpinControl::commitText);
}

void RepeatSpinControl::setState(uint64_t value, uint64_t minimum, uint64_t maximum, bool enabled) {
    minimum_ = minimum;
    // A maximum below the minimum collapses the range to the minimum alone: a state of (5, 10, 3)
    // holds 10 in the range [10, 10].
    maximum_ = std::max(minimum, maximum);
    value_ = std::clamp(value, minimum_, maximum_);
    // value_ is updated even when setShownText leaves a focused, edited field alone, so a later
    // commit of that text is compared with the pushed value.
    field_->setShownText(decimalText(value_));
    for (QWidget* widget :
         {static_cast<QWidget*>(field_), static_cast<QWidget*>(minus_), static_cast<QWidget*>(plus_)}) {
        widget->setEnabled(enabled);
    }
}

void RepeatSpinControl::setSignColor(const QColor& color) {
    if (color == signColor_) {
        return;
    }
    signColor_ = color;
    // Outlined in the same colour, so that a red or green sign stands out on either theme.
    const QString style = color.isValid()
                              ? QStringLiteral(
                                    "QToolButton { color: %1; border: 1px solid %1; border-radius: 4px; "
                                    "font-weight: bold; font-size: 15px; min-width: 22px; min-height: 22px; "
                                    "padding: 0px; }"
                                    " QToolButton:disabled { color: gray; border-color: gray; }")
                                    .arg(color.name())
                              : QString();
    minus_->setStyleSheet(style);
    plus_->setStyleSheet(style);
}

void RepeatSpinControl::stepDown() {
    // The guards stop steps at the bounds and keep value_ from wrapping below 0 or above
    // UINT64_MAX.
    if (value_ > minimum_) {
        setValue(value_ - 1);
    }
}

void RepeatSpinControl::stepUp() {
    if (value_ < maximum_) {
        setValue(value_ + 1);
    }
}

void RepeatSpinControl::commitText(const QString& text) {
    // Surrounding spaces are accepted. toLatin1 turns characters outside Latin-1 into '?', which
    // then fails the parse.
    const QByteArray bytes = text.trimmed().toLatin1();
    uint64_t parsed = 0;
    // from_chars refuses a leading '-' and reports result_out_of_range above UINT64_MAX.
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), parsed);
    if (bytes.isEmpty() || error != std::errc() || end != bytes.constData() + bytes.size()) {
        // Rewriting the text undoes the edit; the handler is not called.
        field_->setText(decimalText(value_));  // not a number: show the held value again
        return;
    }
    // With range [0, 100] and 40 held, "250" becomes 100 and is reported. "040" equals the held
    // value, so it is only reprinted as "40".
    const uint64_t clamped = std::clamp(parsed, minimum_, maximum_);
    if (clamped == value_) {
        field_->setText(decimalText(value_));
        return;
    }
    setValue(clamped);
}

// Every step and every accepted commit passes through here; clearing the modified flag marks the
// shown text as committed.
void RepeatSpinControl::setValue(uint64_t value) {
    value_ = value;
    field_->setText(decimalText(value_));
    field_->setModified(false);
    if (onValue_) {
        onValue_(value_);
    }
}

}  // namespace vrlgui
