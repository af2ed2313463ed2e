/*
 * Edits one enumerated bit field through a drop-down. Choosing a name writes that name's value
 * into the field in the register map, then asks the home page to refresh the registers. That
 * refresh comes back through showRow, which sets the list, the current name and the tone colour
 * again.
 */
#include "gui/screens/registers/register_view_drop_down.h"

#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/registers/register_view_context.h"

namespace vrlgui {

RegisterViewDropDown::RegisterViewDropDown(RegisterViewContext& context, const RegisterRow& row, QWidget* parent)
    : RegisterEditor(context, row, parent),
      fieldName_(row.label),
      dropDown_(new DropDownCustomWidget(kValueWidth, 500, 30, this)) {
    dropDown_->setAccessibleName(row.label);
    // Assistive tools name a drop-down by its value: the description says which field it sets.
    dropDown_->setAccessibleDescription(QStringLiteral("Register field ") + row.label);
    addValueControl(dropDown_);
    dropDown_->setOnChanged([this](std::optional<QString> name) { choose(name); });
    showRow(row);
}

void RegisterViewDropDown::showRow(const RegisterRow& row) {
    RegisterEditor::showRow(row);
    valueName_ = row.valueName;
    const QColor text = QColor::fromRgba(context_.colors.textColor);
    // The tone colour is passed as the first colour, which the header calls the border.
    dropDown_->setState(row.valueName, row.items, toneColor(row.tone), QColor::fromRgba(context_.colors.surfaceColor),
                        text);
}

int RegisterViewDropDown::saveAddress() const {
    // The field is looked up by key on each call. The result is -1 when the key names no field.
    const BitFieldPtr field = fieldOfKey(context_.device, key());
    return field ? field->registerAddress : -1;
}

void RegisterViewDropDown::choose(const std::optional<QString>& name) {
    const BitFieldPtr field = fieldOfKey(context_.device, key());
    if (!field) return;
    // A name the field does not know, or no name at all, clears the field's value instead of
    // setting one.
    if (name && field->enumValueByName.contains(*name)) {
        field->value = field->enumValueByName.value(*name);
    } else {
        field->value.reset();
    }
    // This is skipped when the key names no field, because the early return leaves the shown name
    // unchanged.
    valueName_ = name.value_or(QString());
    context_.homePage.refreshRegisters();
}

}  // namespace vrlgui
