// A 64-bit value field between a "-" and a "+" button that repeat every 100 ms while held. The
// field commits like every other field; steps and commits clamp to the range, and only a value
// that differs from the held one is passed on.
#pragma once

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "gui/screens/controls/commit_line_edit.h"

class QToolButton;

namespace vrlgui {

class RepeatSpinControl : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRepeatMilliseconds = 100;
    using ValueHandler = std::function<void(uint64_t)>;

    RepeatSpinControl(const QString& name, ValueHandler onValue, QWidget* parent = nullptr);

    void setState(uint64_t value, uint64_t minimum, uint64_t maximum, bool enabled);
    // Colour of the "-" and "+" signs; an invalid colour leaves them to the palette.
    void setSignColor(const QColor& color);
    uint64_t value() const { return value_; }
    uint64_t minimum() const { return minimum_; }
    uint64_t maximum() const { return maximum_; }
    QColor signColor() const { return signColor_; }
    CommitLineEdit* field() const { return field_; }
    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }

private:
    void stepDown();
    void stepUp();
    void commitText(const QString& text);
    void setValue(uint64_t value);

    CommitLineEdit* field_;
    QToolButton* minus_;
    QToolButton* plus_;
    ValueHandler onValue_;
    uint64_t value_ = 0;
    uint64_t minimum_ = 0;
    uint64_t maximum_ = UINT64_MAX;
    QColor signColor_;
};

}  // namespace vrlgui
