// The editor of a bit field without enumerated values: a save button and a repeating spin control
// from 0 to the largest value the field's bits hold.
#pragma once

#include "gui/screens/registers/register_editor.h"

namespace vrlgui {

class RepeatSpinControl;

class RegisterViewSpinBox : public RegisterEditor {
    Q_OBJECT

public:
    RegisterViewSpinBox(RegisterViewContext& context, const RegisterRow& row, QWidget* parent = nullptr);

    void showRow(const RegisterRow& row) override;

    uint64_t value() const;
    uint64_t maxValue() const;
    QString fieldName() const { return fieldName_; }
    RepeatSpinControl* spin() const { return spin_; }

protected:
    int saveAddress() const override;

private:
    void change(uint64_t value);

    QString fieldName_;
    RepeatSpinControl* spin_;
};

}  // namespace vrlgui
