// The editor of a bit field with enumerated values: a save button and a drop-down of the names.
#pragma once

#include "gui/screens/registers/register_editor.h"

namespace vrlgui {

class DropDownCustomWidget;

class RegisterViewDropDown : public RegisterEditor {
    Q_OBJECT

public:
    RegisterViewDropDown(RegisterViewContext& context, const RegisterRow& row, QWidget* parent = nullptr);

    void showRow(const RegisterRow& row) override;

    QString valueName() const { return valueName_; }
    QString fieldName() const { return fieldName_; }
    DropDownCustomWidget* dropDown() const { return dropDown_; }

protected:
    int saveAddress() const override;

private:
    void choose(const std::optional<QString>& name);

    QString valueName_;
    QString fieldName_;
    DropDownCustomWidget* dropDown_;
};

}  // namespace vrlgui
