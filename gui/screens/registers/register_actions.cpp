/*
 * Implements the register view's buttons as free functions over a RegisterViewContext. Each one
 * runs its register controller call and then posts one notice through the caller. The exchange
 * check guards the actions that touch the chip or the register values; exporting and importing
 * files go ahead regardless.
 */
#include "gui/screens/registers/register_actions.h"

#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/device/device.h"
#include "gui/backend/registers/register_controller.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/registers/register_view_context.h"

namespace vrlgui {

namespace {

// Returns true after posting the error notice, so each guarded action returns at once.
bool refusedForExchange(const RegisterViewContext& context, QWidget* caller) {
    if (!context.exchangeRunning()) return false;
    showSnackBar(caller, registernotice::kExchangeRunning, true);
    return true;
}

}  // namespace

void saveRegisterToChip(RegisterViewContext& context, QWidget* caller, int address) {
    if (refusedForExchange(context, caller)) return;
    if (context.controller.saveRegister(address)) {
        showSnackBar(caller, registernotice::kSaved);
        return;
    }
    // A failed save is reported as read-only only when the address is listed and marked
    // unwritable; an unlisted address gets the general failure notice.
    const bool known = context.device.registerIsWritable.contains(address);
    const bool readOnly = known && !context.device.registerIsWritable.value(address);
    showSnackBar(caller, readOnly ? registernotice::kReadOnly : registernotice::kSaveFailed, true);
}

void revertRegisters(RegisterViewContext& context, QWidget* caller) {
    if (refusedForExchange(context, caller)) return;
    context.controller.revertRegisters2Default();
    showSnackBar(caller, registernotice::kReverted);
}

void getRegistersFromChip(RegisterViewContext& context, QWidget* caller) {
    if (refusedForExchange(context, caller)) return;
    // A failed read is also added to the error report by the controller.
    const bool read = context.controller.refreshRegisterFields();
    // The main panel is repainted whether or not the read succeeded.
    context.homePage.refreshMainPanel();
    showSnackBar(caller, read ? registernotice::kGot : registernotice::kReadFailed, !read);
}

void exportRegisters(RegisterViewContext& context, QWidget* caller) {
    if (context.device.registerAddresses.isEmpty()) {
        showSnackBar(caller, registernotice::kNothingToExport, true);
        return;
    }
    const bool saved = context.controller.saveRegistersToFile().has_value();
    showSnackBar(caller, saved ? registernotice::kExported : registernotice::kExportFailed, !saved);
}

void importRegisters(RegisterViewContext& context, QWidget* caller) {
    const std::optional<bool> imported = context.controller.importRegistersFromFile();
    if (!imported) return;  // the dialog was cancelled
    showSnackBar(caller, *imported ? registernotice::kImported : registernotice::kImportFailed, !*imported);
    // The registers are repainted after either outcome of a finished import.
    context.homePage.refreshRegisters();
}

}  // namespace vrlgui
