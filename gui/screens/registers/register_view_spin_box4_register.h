// The editor of a whole register: a save button and a repeating spin control from 0 to the
// largest value of the register's size. A change is split into the register's bit fields.
#pragma once

#include "gui/screens/registers/register_editor.h"

namespace vrlgui {

class RepeatSpinControl;

class RegisterViewSpinBox4Register : public RegisterEditor {
    Q_OBJECT

public:
    RegisterViewSpinBox4Register(RegisterViewContext& context, const RegisterRow& row, QWidget* parent = nullptr);

    void showRow(const RegisterRow& row) override;

    uint64_t value() const;
    QString registerName() const { return registerName_; }
    int registerAddress() const { return address_; }
    RepeatSpinControl* spin() const { return spin_; }

protected:
    int saveAddress() const override { return address_; }

private:
    void change(uint64_t value);

    QString registerName_;
    int address_;
    RepeatSpinControl* spin_;
};

}  // namespace vrlgui
