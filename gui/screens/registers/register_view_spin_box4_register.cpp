/*
 * Edits a whole register through a repeating spin control. change hands the new value to the
 * controller, which sets it for the register's address in the app. The address is fixed when the
 * editor is made, so two registers with the same name still edit their own address.
 */
#include "gui/screens/registers/register_view_spin_box4_register.h"

#include <limits>

#include "gui/backend/registers/register_controller.h"
#include "gui/screens/controls/repeat_spin_control.h"
#include "gui/screens/registers/register_view_context.h"

namespace vrlgui {

RegisterViewSpinBox4Register::RegisterViewSpinBox4Register(RegisterViewContext& context, const RegisterRow& row,
                                                           QWidget* parent)
    : RegisterEditor(context, row, parent),
      registerName_(row.labelToolTip),
      address_(row.registerAddress),
      spin_(new RepeatSpinControl(
          row.label, [this](uint64_t value) { change(value); }, this)) {
    addValueControl(spin_);
    showRow(row);
}

void RegisterViewSpinBox4Register::showRow(const RegisterRow& row) {
    RegisterEditor::showRow(row);
    // The range runs from 0 to the largest value of the register's size in bits.
    spin_->setState(row.value, 0, row.maxValue, true);
    spin_->setSignColor(toneColor(row.tone));
}

uint64_t RegisterViewSpinBox4Register::value() const { return spin_->value(); }

void RegisterViewSpinBox4Register::change(uint64_t value) {
    // Register sizes are at most 32 bits, so the value always fits.
    context_.controller.importRegisterIntoApp(
        address_, static_cast<std::int64_t>(std::min<uint64_t>(value, std::numeric_limits<std::int64_t>::max())));
}

}  // namespace vrlgui
