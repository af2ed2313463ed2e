// The register view's actions with their notices. A success notice follows only a success; a
// failure gets the error form with a text that says what failed. Actions that touch the chip
// refuse while a data exchange runs (their buttons are disabled then, but one may have started
// since the last repaint).
#pragma once

#include <QString>

class QWidget;

namespace vrlgui {

struct RegisterViewContext;

namespace registernotice {
inline const QString kSaved = QStringLiteral("Saved register to chip!");
inline const QString kSaveFailed = QStringLiteral("Saving register to chip failed!");
inline const QString kReadOnly = QStringLiteral("Register is read-only! Nothing was saved to chip.");
inline const QString kReverted = QStringLiteral("Reverted registers values to default!");
inline const QString kGot = QStringLiteral("Got registers from the device!");
inline const QString kReadFailed = QStringLiteral("Failed reading registers from the device!");
inline const QString kExported = QStringLiteral("Saved registers to file in Downloads!");
inline const QString kExportFailed = QStringLiteral("Saving registers to file in Downloads failed!");
inline const QString kNothingToExport = QStringLiteral("No registers to save! No file was written.");
inline const QString kImported = QStringLiteral("Imported registers from file! ");
inline const QString kImportFailed = QStringLiteral(
    "Failure reading the file, the file is not in required format or the number of registers doesn't match!");
inline const QString kExchangeRunning =
    QStringLiteral("Registers are not accessible while a data exchange is going on!");
}  // namespace registernotice

// Each shows its notice through `caller` (dropped when the caller is no longer on screen).
void saveRegisterToChip(RegisterViewContext& context, QWidget* caller, int address);
void revertRegisters(RegisterViewContext& context, QWidget* caller);
void getRegistersFromChip(RegisterViewContext& context, QWidget* caller);
void exportRegisters(RegisterViewContext& context, QWidget* caller);
void importRegisters(RegisterViewContext& context, QWidget* caller);

}  // namespace vrlgui
