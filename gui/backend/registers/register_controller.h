#pragma once

#include "gui/backend/registers/register_access.h"
#include "gui/backend/results/downloads_file.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vrlgui {

class Device;
class Errors;

// Register-view repaints and the plot repaint the register controller asks for.
struct RegisterHooks {
    std::function<void()> repaintRegisterView;
    std::function<void()> repaintMainPanel;
};

// Moves register values between the chip, the register map's fields and register files.
class RegisterController {
public:
    // The register view shows bit fields (true) or whole registers (false).
    bool fieldView = true;

    // Register files larger than this are refused unread.
    static constexpr qint64 kMaxImportBytes = 1 << 20;

    RegisterController(Device& device, RegisterAccess& chip, Errors& errors, RegisterHooks hooks, SaveToDownloads saver,
                       PickFileToOpen picker, UtcClock clock);

    // Reads every register from the chip into its fields; answers false (and reports it in
    // Errors) on the first failed read, and when the part has no registers to read.
    bool refreshRegisterFields();
    // Splits a register value into the register's fields; unknown addresses change nothing.
    void importRegisterIntoApp(int address, std::int64_t value);
    // The register value composed from its fields, each masked to its width.
    std::int64_t getRegValueFromApp(int address) const;
    // Writes the composed value; false when the register is not writable or the write failed.
    bool saveRegister(int address);
    // Every register's fields to the map's reset value; nothing is written to the chip.
    void revertRegisters2Default();
    // Writes "Registers_<time>.csv" into Downloads; answers the path, none on failure and when the
    // part has no registers (then no file is written).
    std::optional<QString> saveRegistersToFile();
    // Asks for a CSV file and imports it: none when the dialog was cancelled, false when the
    // file was unreadable or not valid as a whole (then nothing changes), true when imported.
    std::optional<bool> importRegistersFromFile();
    // Imports register-file text; false leaves every register as it was.
    bool importRegistersFromText(const QByteArray& text);

    // The CSV text of the current register values, in map order.
    QByteArray registersText() const;
    // Delta-sigma parts: pushes OSR and AZ_MUX to the library and caches its maximum rates.
    void refreshMaxSampleRate();

private:
    int registerWidth(int address) const;

    Device& device_;
    RegisterAccess& chip_;
    Errors& errors_;
    RegisterHooks hooks_;
    SaveToDownloads saver_;
    PickFileToOpen picker_;
    UtcClock clock_;
};

}  // namespace vrlgui
