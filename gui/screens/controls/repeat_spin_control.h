// A 32-bit value field between a "-" and a "+" button that repeat every 100 ms while held. The
// field commits like every other field; steps and commits clamp to the range.
#pragma once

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
    using ValueHandler = std::function<void(uint32_t)>;

    RepeatSpinControl(const QString& name, ValueHandler onValue, QWidget* parent = nullptr);

    void setState(uint32_t value, uint32_t minimum, uint32_t maximum, bool enabled);
    uint32_t value() const { return value_; }
    CommitLineEdit* field() const { return field_; }
    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }

private:
    void step(int64_t delta);
    void commitText(const QString& text);
    void setValue(uint32_t value);

    CommitLineEdit* field_;
    QToolButton* minus_;
    QToolButton* plus_;
    ValueHandler onValue_;
    uint32_t value_ = 0;
    uint32_t minimum_ = 0;
    uint32_t maximum_ = UINT32_MAX;
};

}  // namespace vrlgui
