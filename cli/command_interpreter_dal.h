// The console program's interpreter: the command table over the library's C interface.
#pragma once

#include <cstdint>

#include "cli/command_interpreter.h"
#include "cli/command_line_interface.h"
#include "cli/dal_api_table.h"
#include "dal/core/catalog/device_manager.h"

namespace qvtr {

class CommandInterpreter_dal : public CommandInterpreter {
public:
    explicit CommandInterpreter_dal(CommandLineInterface& console);
    ~CommandInterpreter_dal() override;

    // Every library call goes through this table, handed over once the library is accepted;
    // until then it is null.
    void SetDalInterface(const DalApiTable* api) { api_ = api; }
    const DalApiTable* GetDalInterface() const { return api_; }

    // The prompt (its suffix marks a running continuous acquisition).
    CommandLineInterface& GetConsole() { return console_; }

    // The program's own catalogue, kept on the library's active part: it gives the sample width,
    // resolution and encoding when samples are sized and written.
    DeviceManager& GetDeviceManager() { return deviceManager_; }

    // An unexpected library failure: the debug-level line only, or also an error line for the
    // user where the command would otherwise print nothing.
    void ReportDalFailure(const char* exportName, int32_t status) const;
    void PrintDalFailure(const char* exportName, int32_t status) const;

    // Adapts a member handler to the table's handler type: Call<&CommandInterpreter_dal::X>.
    template <CommandLineResult (CommandInterpreter_dal::*Handler)()>
    static CommandLineResult Call(CommandInterpreter& interpreter, int32_t) {
        return (static_cast<CommandInterpreter_dal&>(interpreter).*Handler)();
    }

private:
    CommandLineInterface& console_;
    const DalApiTable* api_ = nullptr;
    DeviceManager deviceManager_;  // selects the default part
};

}  // namespace qvtr
