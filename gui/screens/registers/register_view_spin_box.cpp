/*
 * Edits one bit field without enumerated names through a repeating spin control. change writes the
 * new value into the field found by the editor's key, then asks the home page to refresh the
 * registers. showRow sets the spin control's range from 0 to the row's largest value and tints its
 * signs with the row's tone.
 */
#include "gui/screens/registers/register_view_spin_box.h"

#include <limits>

#include "gui/backend/app/home_page_controller.h"
#include "gui/screens/controls/repeat_spin_control.h"
#include "gui/screens/registers/register_view_context.h"

namespace vrlgui {

RegisterViewSpinBox::RegisterViewSpinBox(RegisterViewContext& context, const RegisterRow& row, QWidget* parent)
    : RegisterEditor(context, row, parent),
      fieldName_(row.label),
      spin_(new RepeatSpinControl(
          row.label, [this](uint64_t value) { change(value); }, this)) {
    addValueControl(spin_);
    showRow(row);
}

void RegisterViewSpinBox::showRow(const RegisterRow& row) {
    RegisterEditor::showRow(row);
    // The row's maxValue comes from the field's bit width, so the control cannot go beyond what
    // the field holds.
    spin_->setState(row.value, 0, row.maxValue, true);
    spin_->setSignColor(toneColor(row.tone));
}

uint64_t RegisterViewSpinBox::value() const { return spin_->value(); }
uint64_t RegisterViewSpinBox::maxValue() const { return spin_->maximum(); }

int RegisterViewSpinBox::saveAddress() const {
    // The result is -1 when the key names no field, just as in the drop-down editor.
    const BitFieldPtr field = fieldOfKey(context_.device, key());
    return field ? field->registerAddress : -1;
}

void RegisterViewSpinBox::change(uint64_t value) {
    const BitFieldPtr field = fieldOfKey(context_.device, key());
    // A key that no longer names a field ignores the change.
    if (!field) return;
    // The range holds at most 63 bits of a field in practice; a wider one saturates.
    field->value = static_cast<qint64>(std::min<uint64_t>(value, std::numeric_limits<qint64>::max()));
    context_.homePage.refreshRegisters();
}

}  // namespace vrlgui
