// The application settings, the work folder, the user documents and ping.
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/command_interpreter_dal.h"
#include "cli/console_folders.h"
#include "cli/console_output.h"
#include "cli/external_programs.h"
#include "dal/core/log/log.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUserGuide = "Varnello-CLI-User-Guide.pdf";
constexpr const char* kQuickReferenceGuide = "Varnello-CLI-Quick-Reference-Guide.pdf";
constexpr const char* kDataCaptureBoardPage = "https://www.quelmor.com/data-capture-board";

// Opens the document; when it does not open, says why and where it is, so that it can be opened
// by hand. `what` names it on that line ("Document", "Folder", "Page").
void OpenDocument(const CommandInterpreter& interpreter, const char* what, const std::string& target) {
    // Only kOpened returns at once; both failure cases fall through to print the target, so the
    // user can open it by hand.
    switch (OpenWithDefaultApplication(target)) {
        case OpenResult::kOpened: return;
        case OpenResult::kNoOpener:
            interpreter.PrintLine("There is no program to open documents (xdg-open was not found).");
            break;
        case OpenResult::kFailed:
            interpreter.PrintLine("The program to open documents (xdg-open) could not open it.");
            break;
    }
    interpreter.PrintLine("%s: %s", what, target.c_str());
}

}  // namespace

// Enters the work folder prepared under `base` and records it under kSettingWorkFolder. If the
// base is empty, or the folder cannot be made or entered, the setting is left as it was and only a
// debug line tells of the failure.
void CommandInterpreter_dal::InitWorkFolder(const std::string& base) {
    std::optional<std::string> folder = PrepareWorkFolder(base);
    if (!folder) return;
    std::error_code error;
    fs::current_path(*folder, error);
    if (error) {
        LogMessage(LOG_DEBUG, "Unable to enter the work folder %s: %s", folder->c_str(), error.message().c_str());
        return;
    }
    // The stored value is the current path read back after entering, so it is absolute; if reading
    // it back fails, the prepared folder string is kept instead.
    std::string entered = fs::current_path(error).string();
    settings_.Store(kSettingWorkFolder, error ? *folder : entered);
}

// Returns 0 when the value was applied and -1 otherwise, printing the reason for an unknown name
// or a bad value. Only the work folder and the log level are acted on here; any other stored name
// reaches the final -1 without a message.
int CommandInterpreter_dal::SetAppSetting(const std::string& name, const std::string& value) {
    if (!settings_.Has(name)) {
        PrintLine("Application settings '%s' not found", name.c_str());
        return -1;
    }
    if (name == kSettingWorkFolder) {
        std::error_code error;
        // With an error code the check does not throw: a missing path and a file both give false
        // and end here, before the process changes folder.
        if (!fs::is_directory(value, error)) {
            PrintLine("Invalid path");
            return -1;
        }
        fs::current_path(value, error);
        if (error) {
            PrintLine("Invalid path");
            return -1;
        }
        // Reading the path back turns a relative value into an absolute one; for example, `data`
        // entered from /home/u is stored as /home/u/data.
        std::string entered = fs::current_path(error).string();
        settings_.Store(kSettingWorkFolder, error ? value : entered);
        return 0;
    }
    if (name == kSettingLogLevel) {
        // An unknown level name prints every supported name one step deeper and changes nothing.
        std::optional<int> level = FindLogLevel(value);
        if (!level) {
            PrintLine("Invalid log level");
            PrintLine("The following log levels are supported:");
            IndentScope deeper(*this);
            for (const char* levelName : kLogLevelNames) PrintLine("%s", levelName);
            return -1;
        }
        int32_t status = ApplyLogLevel(*level);
        if (status != 0) {
            // The failure is reported under the library's set-log-level export.
            ReportDalFailure(&DalApiTable::QVTR_DAL_SetLogLevel, status);
            return -1;
        }
        return 0;
    }
    return -1;
}

// Prints the heading at `indentLevel` and each stored name and value one level deeper, in the
// order settings_.All() yields them.
void CommandInterpreter_dal::PrintAllSettings(int indentLevel) const {
    ConsolePrintLine(indentLevel, "Application settings:");
    for (const auto& [name, value] : settings_.All())
        ConsolePrintLine(indentLevel + 1, "%s: %s", name.c_str(), value.c_str());
}

CommandLineResult CommandInterpreter_dal::HandleSetcli() {
    IndentScope indent(*this);
    const std::string name = GetPositional(0);
    const std::string value = GetPositional(1);
    // A missing name or value is a usage failure; a rejected setting still returns done,
    // SetAppSetting having printed why.
    if (name.empty() || value.empty()) return CLI_RESULT_FAILED;
    if (SetAppSetting(name, value) == 0) {
        // Echoes the stored value rather than the typed one, since the work folder is stored as
        // the resolved absolute path.
        const std::string* stored = settings_.Find(name);
        PrintLine("Application settings '%s' set to: '%s'", name.c_str(), stored != nullptr ? stored->c_str() : "");
    }
    return CLI_RESULT_DONE;
}

CommandLineResult CommandInterpreter_dal::HandlePrintcli() {
    IndentScope indent(*this);
    const std::string name = GetPositional(0);
    // Every setting is printed when there is no argument or the argument is `all`. An unknown name
    // lists each stored name followed by `all`, for example 'a, b, all.'.
    if (GetPositionalCount() == 0 || name == "all") {
        PrintAllSettings(GetIndentLevel());
        return CLI_RESULT_DONE;
    }
    if (const std::string* value = settings_.Find(name)) {
        PrintLine("%s: %s", name.c_str(), value->c_str());
        return CLI_RESULT_DONE;
    }
    PrintLine("Application settings variable '%s' not found", name.c_str());
    std::string options = "The following options are available: ";
    for (const auto& entry : settings_.All()) options += entry.first + ", ";
    options += "all.";
    IndentScope deeper(*this);
    PrintLine("%s", options.c_str());
    return CLI_RESULT_DONE;
}

CommandLineResult CommandInterpreter_dal::HandleListSettings() {
    IndentScope indent(*this);
    // Passes one level more than HandlePrintcli does, so this listing sits one step further in.
    PrintAllSettings(GetIndentLevel() + 1);
    return CLI_RESULT_DONE;
}

CommandLineResult CommandInterpreter_dal::HandleShow() {
    IndentScope indent(*this);
    const std::string doc = GetPositional(0);
    // The documents folder is the install folder's doc subfolder; it is worked out before the ID
    // is checked.
    const fs::path documents = DocumentFolder(folders_.installFolder);
    if (doc == "ug" || doc == "qrg") {
        const char* name = doc == "ug" ? kUserGuide : kQuickReferenceGuide;
        const fs::path path = documents / name;
        std::error_code error;
        // Only a regular file there is handed to the opener; a missing file, or a folder under
        // that name, asks for a reinstall.
        if (fs::is_regular_file(path, error))
            OpenDocument(*this, "Document", path.string());
        else
            PrintLine("User document %s not found. Try to reinstall the %s tools.", name, "Varnello");
        return CLI_RESULT_DONE;
    }
    if (doc == "docs") {
        PrintLine("The following user documentation is available in local path:");
        PrintLine("   ADC CLI User Guide");
        PrintLine("   ADC CLI Quick Reference Guide");
        OpenDocument(*this, "Folder", documents.string());
        return CLI_RESULT_DONE;
    }
    if (doc == "dcb") {
        OpenDocument(*this, "Page", kDataCaptureBoardPage);
        return CLI_RESULT_DONE;
    }
    // Any other ID lists the four known IDs, including the empty one given when there is no
    // argument.
    PrintLine("The requested document ID '%s' was not identified. The following documentation IDs are available:",
              doc.c_str());
    PrintLine("   ug: User Guide");
    PrintLine("   qrg: Quick Reference Guide");
    PrintLine("   docs: User documentation local path");
    PrintLine("   dcb: Data Capture Board online documentation");
    return CLI_RESULT_DONE;
}

CommandLineResult CommandInterpreter_dal::HandlePingHost() {
    IndentScope indent(*this);
    // Validation let only host names and address literals through.
    const std::string address = GetPositional(0);
    // ping writes straight to the console: its first line must not run on from the prompt's.
    ConsolePrint("\n");
    if (PingHost(address))
        PrintLine("Ping to host: %s succeeded.", address.c_str());
    else
        PrintLine("Ping to host: %s failed.", address.c_str());
    return CLI_RESULT_DONE;
}

}  // namespace qvtr
