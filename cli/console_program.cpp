#include "cli/console_program.h"

#include <memory>
#include <string>
#include <vector>

#include "cli/command_interpreter_dal.h"
#include "cli/command_line_interface.h"
#include "cli/console_output.h"
#include "cli/console_signal_end.h"
#include "cli/dal_api_table.h"
#include "cli/dal_failure_report.h"
#include "cli/dal_version_gate.h"
#include "dal/core/log/log.h"
#include "platform/console.h"
#include "platform/ending_signals.h"
#include "platform/shared_library.h"

namespace qvtr {
namespace {

void PrintBanner() {
    ConsolePrint(
        "Varnello CLI\n"
        "Command Line Interface application\n"
        "\n"
        "Copyright (c) Quelmor. All rights reserved.\n"
        "This software is licensed, not sold, under the terms of the licence agreement that comes with it.\n"
        "It may be used only with the evaluation boards and devices it was supplied for.\n"
        "It is provided \"as is\", without warranty of any kind, express or implied.\n"
        "See the licence agreement in the installation folder for the full terms.\n"
        "\n"
        "\n"
        "Type 'help' to display all the command topics available\n"
        "\n");
}

// The first candidate that exists is the library; one that exists but does not load is a
// failure, never a reason to load another file from elsewhere.
std::unique_ptr<vrl::platform::SharedLibrary> LoadDalLibrary() {
    std::string path = vrl::client::FindDalLibraryForThisProgram();
    if (path.empty()) return nullptr;
    std::string reason;
    auto library = vrl::platform::SharedLibrary::Open(path, &reason);
    if (!library) LogMessage(LOG_DEBUG, "%s: %s", path.c_str(), reason.c_str());
    return library;
}

void PrintCannotContinue() {
    ConsolePrintLine(0, "CLI cannot continue");
    ConsolePrintLine(0, "Press any key to exit...");
    vrl::platform::WaitForKeyPress();
}

}  // namespace

int RunConsoleProgram(std::istream& input, bool lineEditing) {
    // The signals that end the console, which main blocked, are taken by a thread of its own: it
    // ends the console whatever this thread is doing, and keeps what is whole of its files.
    vrl::platform::EndingSignalThread signals(EndConsoleForSignal);
    PrintBanner();
    EnableConsoleLogging(true);
    SetLogLevel(LOG_ERROR);

    auto console = std::make_unique<CommandLineInterface>();
    auto interpreter = std::make_unique<CommandInterpreter_dal>(*console);

    std::unique_ptr<vrl::platform::SharedLibrary> library = LoadDalLibrary();
    if (!library) {
        LogMessage(LOG_ERROR, "Failed loading library");
        return 1;
    }
    LogMessage(LOG_DEBUG, "Loaded library dlh: %p", library->Handle());

    DalApiTable api;
    std::vector<std::string> missing = BindDalApiTable(api, [&](const char* name) { return library->Symbol(name); });
    for (const std::string& name : missing) LogMessage(LOG_ERROR, "Failed loading function %s", name.c_str());

    bool accepted = missing.empty() && PassDalVersionGate(api);
    if (!accepted) {
        PrintCannotContinue();
    } else {
        LogMessage(LOG_INFO, "setting DAL interface in CommandInterpreter...");
        interpreter->SetDalInterface(&api);
        SetRecordingStopForSignal([&] { interpreter->StopContinuousAcquisitionForSignal(); });
        int32_t status = interpreter->ApplyLogLevel(LOG_WARNING);
        if (status != 0) PrintDalFailure(&api, "QVTR_DAL_SetLogLevel", status);

        console->SetLineCallback(
            [&](const std::string& line) { return interpreter->ExecuteLine(line) == CLI_RESULT_QUIT ? 1 : 0; });
        console->SetPrompt("adc>");
        if (!lineEditing || !console->RunWithLineEditor()) console->Run(input);
        // After quit or the end of input: the acquisition's file is closed before anything goes.
        interpreter->StopContinuousAcquisitionForExit();
        SetRecordingStopForSignal(nullptr);
    }

    interpreter.reset();
    console.reset();
    // An unbound entry is never called, this one included.
    if (api.QVTR_DAL_Cleanup != nullptr) {
        int32_t status = api.QVTR_DAL_Cleanup();
        if (status != 0) PrintDalFailure(&api, "QVTR_DAL_Cleanup", status);
    }
    return 0;
}

}  // namespace qvtr
