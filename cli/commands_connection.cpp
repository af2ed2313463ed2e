// Versions, descriptions, the connections to the host, a board and the HTTP port, and the lists of
// attached boards, supported parts and library functions.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_interpreter_dal.h"
#include "cli/console_output.h"
#include "cli/dal_failure_report.h"
#include "cli/number_parse.h"
#include "dal/core/qvtr_dal.h"

namespace qvtr {
namespace {

constexpr const char* kIncorrectFlow = "Incorrect command flow";
constexpr const char* kDeviceRow = "| %-4s| %-30s| %-33s| %-11s| %-14s|";

// Turns a null library string into an empty std::string, so callers can format or copy the text
// without checking for null first.
std::string TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

std::string CommandInterpreter_dal::FormatHostAddress(const char* host) {
    std::string text = TextOrEmpty(host);
    if (text == "127.0.0.1") text += " (localhost)";
    return text;
}

// Gate for board commands. It returns 0 only when both the host and a board report connected, and
// it writes the board id to deviceId when deviceId is non-null. Otherwise it prints or reports the
// reason and returns -1. The host is checked first, so with no host the board query is never made.
int CommandInterpreter_dal::CheckConnected(int32_t* deviceId) {
    bool hostConnected = false;
    const char* host = nullptr;
    int32_t status = api_->QVTR_DAL_HostGetConnectionStatus(&hostConnected, &host);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HostGetConnectionStatus, status);
        return -1;
    }
    if (!hostConnected) {
        PrintLine("%s: Not connected to Host.", kIncorrectFlow);
        return -1;
    }
    bool deviceConnected = false;
    bool online = false;
    int32_t id = -1;
    // The gate asks only whether a board is connected; the online flag filled here does not change
    // the result.
    status = api_->QVTR_DAL_DeviceGetConnectionStatus(&deviceConnected, &id, &online);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceGetConnectionStatus, status);
        return -1;
    }
    if (!deviceConnected) {
        PrintLine("%s: Not connected to Device.", kIncorrectFlow);
        return -1;
    }
    if (deviceId != nullptr) *deviceId = id;
    return 0;
}

// Asks the library to judge the board's current settings. It prints one message for each of three
// known bad verdicts and returns -1; any other verdict returns 0 without output. The setting
// commands call it after a change and do not use its result, so it acts only as a warning.
int CommandInterpreter_dal::CheckDeviceConfiguration() {
    int32_t verdict = 0;
    int32_t status = api_->QVTR_DAL_ValidateDeviceConfiguration(&verdict);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_ValidateDeviceConfiguration, status);
        return -1;
    }
    switch (verdict) {
        case QVTR_CONFIG_NOT_REPORTED: PrintLine("Device configuration status is unknown."); return -1;
        case QVTR_CONFIG_MODE_UNSUPPORTED:
            PrintLine("%s: Current operation mode is not supported by active part.", "Incorrect Device configuration");
            return -1;
        case QVTR_CONFIG_RATE_UNSUPPORTED:
            PrintLine("%s: Sample rate is not supported by current operation mode.", "Incorrect Device configuration");
            return -1;
        default: return 0;
    }
}

// Rebuilds attachedIds_ in two steps: a search for attached boards, then a read of their id list.
// It returns the number of ids kept, 0 when the search finds none or the list pointer is null, and
// -1 on a library failure. The list is cleared first, so after any failure it is empty rather than
// holding the previous host's boards.
int CommandInterpreter_dal::RefreshAttachedDevices() {
    attachedIds_.clear();
    int32_t count = 0;
    int32_t status = api_->QVTR_DAL_FindAttachedDevices(&count);
    if (status != 0) {
        PrintLine("%s",
                  FormatDalFailure(api_, DalExportName(&DalApiTable::QVTR_DAL_FindAttachedDevices), status).c_str());
        return -1;
    }
    if (count <= 0) return 0;
    const int32_t* ids = nullptr;
    int32_t idCount = 0;
    status = api_->QVTR_DAL_GetAllDevicesIDs(&ids, &idCount);
    if (status != 0) {
        PrintLine("%s", FormatDalFailure(api_, DalExportName(&DalApiTable::QVTR_DAL_GetAllDevicesIDs), status).c_str());
        return -1;
    }
    if (ids == nullptr) return 0;
    // Keeps only as many ids as both counts allow. With count 3 and idCount 2, two ids are copied.
    // A negative minimum is raised to 0, so the copied range never runs backwards.
    attachedIds_.assign(ids, ids + std::max(0, std::min(count, idCount)));
    return static_cast<int>(attachedIds_.size());
}

// Prints the console's version, then the library module's name and version, then the service
// version. Failing to read the module version or the module name fails the command. A failed
// service-version query only changes that last line, and the command still succeeds.
CommandLineResult CommandInterpreter_dal::HandleVersion() {
    // Held for the whole handler, so it covers every line the command prints, including failure
    // reports.
    IndentScope indent(*this);
    const char* version = nullptr;
    int32_t status = api_->QVTR_DAL_GetModuleVersion(&version);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_GetModuleVersion, status);
        return CLI_RESULT_FAILED;
    }
    const char* name = nullptr;
    status = api_->QVTR_DAL_GetModuleName(&name);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_GetModuleName, status);
        return CLI_RESULT_FAILED;
    }
    PrintLine("%s version: %s", "Varnello CLI", "1.0.0");
    // A null name or version from the library prints as "unknown" instead of being passed to the
    // format.
    PrintLine("%s version: %s", name != nullptr ? name : "unknown", version != nullptr ? version : "unknown");
    uint8_t major = 0, minor = 0, patch = 0;
    if (api_->QVTR_DAL_GetServiceVersion(&major, &minor, &patch) == 0)
        PrintLine("QVTR Pontavo Service version: %d.%d.%d", major, minor, patch);
    else
        PrintLine("QVTR Pontavo Service version: Not available (try connect to board)");
    return CLI_RESULT_DONE;
}

// Prints a fixed line about the tool, then the library's module description. Only a failed
// description query fails the command; a null description prints as "unknown".
CommandLineResult CommandInterpreter_dal::HandleDesc() {
    IndentScope indent(*this);
    const char* description = nullptr;
    int32_t status = api_->QVTR_DAL_GetModuleDescription(&description);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_GetModuleDescription, status);
        return CLI_RESULT_FAILED;
    }
    PrintLine("Varnello CLI is a command line interface tool used for a wide range of Quelmor Mixed-Signal devices.");
    PrintLine("%s", description != nullptr ? description : "unknown");
    return CLI_RESULT_DONE;
}

// Connects to the host given as the first argument. An existing host connection is dropped first,
// so every connect starts from no host. A busy host stops the command with the library's error
// text before any new connection is attempted.
CommandLineResult CommandInterpreter_dal::HandleConnectHost() {
    IndentScope indent(*this);
    const std::string address = GetPositional(0);
    bool connected = false;
    const char* host = nullptr;
    int32_t status = api_->QVTR_DAL_HostGetConnectionStatus(&connected, &host);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HostGetConnectionStatus, status);
        return CLI_RESULT_FAILED;
    }
    if (connected) {
        PrintLine("Disconnecting from host: %s...", TextOrEmpty(host).c_str());
        status = api_->QVTR_DAL_HostDisconnect(0);
        // The busy code is tested before the general failure branch. For that code only the error
        // text is printed, with no logged failure and no numeric code.
        if (status == QVTR_API_ERR_HOST_BUSY_CAQ) {
            PrintLine("%s", ErrorText(status).c_str());
            return CLI_RESULT_FAILED;
        }
        if (status != 0) {
            LogDalFailure(&DalApiTable::QVTR_DAL_HostDisconnect, status);
            PrintLine("Disconnection from Host failed with error: %d: %s", status, ErrorText(status).c_str());
            return CLI_RESULT_FAILED;
        }
    }
    PrintLine("Connecting to host: %s, please wait...", address.c_str());
    status = api_->QVTR_DAL_HostConnect(address.c_str());
    if (status != 0) {
        LogDalFailure(&DalApiTable::QVTR_DAL_HostConnect, status);
        PrintLine("Connection to Host %s failed with error: %d: %s", address.c_str(), status,
                  ErrorText(status).c_str());
        return CLI_RESULT_FAILED;
    }
    // The status is read again after a successful connect call. The printed address then comes
    // from the library, with the loopback tag, rather than from the typed text, and a zero return
    // is not taken alone as proof of a connection.
    status = api_->QVTR_DAL_HostGetConnectionStatus(&connected, &host);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HostGetConnectionStatus, status);
        return CLI_RESULT_FAILED;
    }
    if (connected) {
        const std::string formatted = FormatHostAddress(host);
        // Fills attachedIds_ as soon as the host is up. Its return value is not used: a failure
        // has already printed its own line, and the host connection still counts as made.
        RefreshAttachedDevices();
        PrintLine("Successfully connected to Host: %s", formatted.c_str());
    } else {
        // A connect call that returned 0 but left the host disconnected ends as CLI_RESULT_DONE,
        // with only this message.
        PrintLine("Connection to Host %s failed", address.c_str());
    }
    return CLI_RESULT_DONE;
}

// Disconnects from the host. Having no host, or having a test running, prints a warning and ends
// as done, not failed. Only library errors return CLI_RESULT_FAILED.
CommandLineResult CommandInterpreter_dal::HandleDisconnectHost() {
    IndentScope indent(*this);
    bool connected = false;
    const char* host = nullptr;
    int32_t status = api_->QVTR_DAL_HostGetConnectionStatus(&connected, &host);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HostGetConnectionStatus, status);
        return CLI_RESULT_FAILED;
    }
    if (!connected) {
        PrintLine("Warning: Not connected to Host.");
        return CLI_RESULT_DONE;
    }
    // Read with load(), so the flag can be tested while another thread updates it.
    if (testRunning_.load()) {
        PrintLine("Cannot disconnect the host while a test is running...");
        return CLI_RESULT_DONE;
    }
    // Copies: the library's text goes with the host.
    const std::string hostText = TextOrEmpty(host);
    const std::string formatted = FormatHostAddress(host);
    PrintLine("Disconnecting from host: %s...", hostText.c_str());
    status = api_->QVTR_DAL_HostDisconnect(0);
    if (status == QVTR_API_ERR_HOST_BUSY_CAQ) {
        PrintLine("%s", ErrorText(status).c_str());
        return CLI_RESULT_FAILED;
    }
    if (status != 0) {
        LogDalFailure(&DalApiTable::QVTR_DAL_HostDisconnect, status);
        PrintLine("Disconnection from Host failed with error: %d: %s", status, ErrorText(status).c_str());
        return CLI_RESULT_FAILED;
    }
    // This re-read confirms the disconnect and overwrites host, which is why the messages below
    // use the strings copied before the call.
    status = api_->QVTR_DAL_HostGetConnectionStatus(&connected, &host);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HostGetConnectionStatus, status);
        return CLI_RESULT_FAILED;
    }
    if (connected)
        PrintLine("Disconnection from Host %s failed", hostText.c_str());
    else
        PrintLine("Successfully disconnected from Host: %s", formatted.c_str());
    return CLI_RESULT_DONE;
}

// Connects to the board whose id is the first argument. The host must be connected, and the id
// must appear in attachedIds_ as refreshed by this command. Text the parser rejects becomes -1.
CommandLineResult CommandInterpreter_dal::HandleConnectDevice() {
    IndentScope indent(*this);
    // Validation took only digits that fit 32 bits: the id is the whole value typed.
    const auto id = static_cast<int32_t>(ParseInteger(GetPositional(0)).value_or(-1));
    bool connected = false;
    const char* host = nullptr;
    int32_t status = api_->QVTR_DAL_HostGetConnectionStatus(&connected, &host);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HostGetConnectionStatus, status);
        return CLI_RESULT_DONE;
    }
    if (!connected) {
        PrintLine("%s: Not connected to Host.", kIncorrectFlow);
        return CLI_RESULT_DONE;
    }
    PrintLine("Checking devices attached to host...");
    // Refreshing before the lookup makes the check use the boards attached now, not those seen
    // when the host was connected.
    int count = RefreshAttachedDevices();
    if (count < 0) return CLI_RESULT_FAILED;
    if (count == 0) {
        PrintLine("No device attached to Host");
        return CLI_RESULT_DONE;
    }
    // Example: with attachedIds_ holding {2, 5}, id 5 goes on to connect. Id 3 prints the
    // not-attached line and ends as done, without any connect call to the library.
    if (std::find(attachedIds_.begin(), attachedIds_.end(), id) == attachedIds_.end()) {
        PrintLine("Requested Device ID %d is not attached", id);
        return CLI_RESULT_DONE;
    }
    PrintLine("Connecting to Device ID: %d, please wait...", id);
    status = api_->QVTR_DAL_DeviceConnect(id);
    if (status != 0) {
        PrintLine("Connection to Device ID %d failed", id);
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceConnect, status);
        return CLI_RESULT_FAILED;
    }
    bool online = false;
    int32_t reportedId = -1;
    // On success the line shows reportedId, the id the library says it now holds; on failure it
    // shows the requested id.
    status = api_->QVTR_DAL_DeviceGetConnectionStatus(&connected, &reportedId, &online);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceGetConnectionStatus, status);
        return CLI_RESULT_FAILED;
    }
    if (connected)
        PrintLine("Successfully connected to Device ID: %d", reportedId);
    else
        PrintLine("Connection to Device ID %d failed", id);
    return CLI_RESULT_DONE;
}

// Disconnects the current board, following the same pattern as the host disconnect. No board, or a
// running test, is a warning that ends as done. A busy board prints only the library's error text.
CommandLineResult CommandInterpreter_dal::HandleDisconnectDevice() {
    IndentScope indent(*this);
    bool connected = false;
    bool online = false;
    int32_t id = -1;
    int32_t status = api_->QVTR_DAL_DeviceGetConnectionStatus(&connected, &id, &online);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceGetConnectionStatus, status);
        return CLI_RESULT_FAILED;
    }
    if (!connected) {
        PrintLine("Warning: Not connected to Device.");
        return CLI_RESULT_DONE;
    }
    if (testRunning_.load()) {
        PrintLine("Cannot disconnect the device while a test is running...");
        return CLI_RESULT_DONE;
    }
    status = api_->QVTR_DAL_DeviceDisconnect(0);
    if (status == QVTR_API_ERR_DEVICE_BUSY_CAQ) {
        PrintLine("%s", ErrorText(status).c_str());
        return CLI_RESULT_FAILED;
    }
    if (status != 0) {
        LogDalFailure(&DalApiTable::QVTR_DAL_DeviceDisconnect, status);
        PrintLine("Disconnection from Device failed with error: %d: %s", status, ErrorText(status).c_str());
        return CLI_RESULT_FAILED;
    }
    // The re-read id goes to laterId, so the messages still name id, the board that was connected
    // before the call.
    int32_t laterId = -1;
    status = api_->QVTR_DAL_DeviceGetConnectionStatus(&connected, &laterId, &online);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceGetConnectionStatus, status);
        return CLI_RESULT_FAILED;
    }
    if (connected)
        PrintLine("Disconnection from Device %d failed", id);
    else
        PrintLine("Successfully disconnected from Device: %d", id);
    return CLI_RESULT_DONE;
}

// Opens the HTTP port. This needs only a host connection, not a board. The port number printed is
// the one reported by the status query made after the connect.
CommandLineResult CommandInterpreter_dal::HandleConnectHttp() {
    IndentScope indent(*this);
    bool connected = false;
    const char* host = nullptr;
    int32_t status = api_->QVTR_DAL_HostGetConnectionStatus(&connected, &host);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HostGetConnectionStatus, status);
        return CLI_RESULT_DONE;
    }
    if (!connected) {
        PrintLine("%s: Not connected to Host.", kIncorrectFlow);
        return CLI_RESULT_DONE;
    }
    status = api_->QVTR_DAL_HttpConnect();
    if (status != 0) {
        PrintLine("Connection to HTTP port failed");
        ReportDalFailure(&DalApiTable::QVTR_DAL_HttpConnect, status);
        return CLI_RESULT_FAILED;
    }
    bool open = false;
    int32_t port = 0;
    status = api_->QVTR_DAL_HttpGetConnectionStatus(&open, &port);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HttpGetConnectionStatus, status);
        return CLI_RESULT_FAILED;
    }
    if (open)
        PrintLine("Successfully connected to HTTP port %d", port);
    else
        PrintLine("Connection to HTTP port failed");
    return CLI_RESULT_DONE;
}

CommandLineResult CommandInterpreter_dal::HandleDisconnectHttp() {
    IndentScope indent(*this);
    bool open = false;
    int32_t port = 0;
    int32_t status = api_->QVTR_DAL_HttpGetConnectionStatus(&open, &port);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HttpGetConnectionStatus, status);
        return CLI_RESULT_FAILED;
    }
    if (!open) {
        // A session whose broken connection the library is replacing reads as not open for that
        // moment; it is closed all the same (without a session the call changes nothing).
        status = api_->QVTR_DAL_HttpDisconnect();
        if (status != 0) {
            ReportDalFailure(&DalApiTable::QVTR_DAL_HttpDisconnect, status);
            return CLI_RESULT_FAILED;
        }
        PrintLine("Warning: Not connected to HTTP.");
        return CLI_RESULT_DONE;
    }
    status = api_->QVTR_DAL_HttpDisconnect();
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HttpDisconnect, status);
        return CLI_RESULT_FAILED;
    }
    status = api_->QVTR_DAL_HttpGetConnectionStatus(&open, &port);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HttpGetConnectionStatus, status);
        return CLI_RESULT_FAILED;
    }
    if (open)
        PrintLine("Disconnection from HTTP port failed");
    else
        PrintLine("Successfully disconnected from HTTP port %d", port);
    return CLI_RESULT_DONE;
}

// Prints one line each for the host, the board and the HTTP port, in that order. A failed query is
// reported and ends the printout, so the lines after it are left out. The connected flag is reused
// for both the host and the board.
void CommandInterpreter_dal::PrintConnectionStatus() {
    bool connected = false;
    const char* host = nullptr;
    int32_t status = api_->QVTR_DAL_HostGetConnectionStatus(&connected, &host);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HostGetConnectionStatus, status);
        return;
    }
    if (connected)
        PrintLine("Connected to Host: %s", FormatHostAddress(host).c_str());
    else
        PrintLine("Not connected to Host.");
    bool online = false;
    int32_t id = -1;
    status = api_->QVTR_DAL_DeviceGetConnectionStatus(&connected, &id, &online);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceGetConnectionStatus, status);
        return;
    }
    // The board line adds the library's online flag, so a board can read as connected yet offline.
    if (connected)
        PrintLine("Connected to Device ID: %d | Device is %s", id, online ? "online" : "offline");
    else
        PrintLine("Not connected to Device.");
    bool open = false;
    int32_t port = 0;
    status = api_->QVTR_DAL_HttpGetConnectionStatus(&open, &port);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HttpGetConnectionStatus, status);
        return;
    }
    if (open)
        PrintLine("Connected to HTTP port %d", port);
    else
        PrintLine("Not connected to HTTP port.");
}

CommandLineResult CommandInterpreter_dal::HandleStatusConn() {
    IndentScope indent(*this);
    PrintConnectionStatus();
    return CLI_RESULT_DONE;
}

// Prints a table of the boards attached to a connected host, using a fresh refresh of
// attachedIds_. A failed refresh fails the command; an empty list prints a single line and no
// table.
CommandLineResult CommandInterpreter_dal::HandleListDevices() {
    IndentScope indent(*this);
    bool connected = false;
    const char* host = nullptr;
    int32_t status = api_->QVTR_DAL_HostGetConnectionStatus(&connected, &host);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_HostGetConnectionStatus, status);
        return CLI_RESULT_DONE;
    }
    if (!connected) {
        PrintLine("%s: Not connected to Host.", kIncorrectFlow);
        return CLI_RESULT_DONE;
    }
    int count = RefreshAttachedDevices();
    if (count < 0) return CLI_RESULT_FAILED;
    if (count == 0) {
        PrintLine("No device attached to Host");
        return CLI_RESULT_DONE;
    }
    PrintLine("Number of devices attached to Host: %d", count);
    PrintLine(
        "| Devices attached to Host: --------------------------------------------------------------------------|");
    PrintLine(kDeviceRow, "ID", "Bridge", "S/N", "Fw version", "Target Device");
    // A board text the library can not give leaves its column empty; the reasons follow the
    // table, so that they do not break it.
    std::vector<std::pair<const char*, int32_t>> failures;
    // Returns the value's text when the call succeeded. On failure it returns an empty cell and,
    // if reportFailure is set, records the export name and code for the report after the table.
    // For example, a serial-number failure on board 2 leaves that S/N cell blank and adds one
    // entry to failures.
    auto text = [&failures](const char* exportName, int32_t result, const char* value, bool reportFailure) {
        if (result == 0) return TextOrEmpty(value);
        if (reportFailure) failures.emplace_back(exportName, result);
        return std::string();
    };
    // The loop runs over a copy, so it is unaffected if the member list changes while the rows are
    // printed.
    const std::vector<int32_t> ids = attachedIds_;
    for (int32_t id : ids) {
        const char* value = nullptr;
        int32_t result = api_->QVTR_DAL_GetBridgeName(id, &value);
        const std::string bridge = text(DalExportName(&DalApiTable::QVTR_DAL_GetBridgeName), result, value, true);
        // value is reset before each call, so a call that succeeds without writing a string gives
        // an empty cell instead of the previous column's text.
        value = nullptr;
        result = api_->QVTR_DAL_GetDeviceSN(id, &value);
        const std::string serial = text(DalExportName(&DalApiTable::QVTR_DAL_GetDeviceSN), result, value, true);
        value = nullptr;
        result = api_->QVTR_DAL_GetFwVersion(id, &value);
        const std::string firmware = text(DalExportName(&DalApiTable::QVTR_DAL_GetFwVersion), result, value, true);
        value = nullptr;
        result = api_->QVTR_DAL_GetDeviceName(id, &value);
        // A link that does not support the target-name query leaves the cell empty, with no
        // failure entry; every other error on that call is recorded.
        const std::string target = text(DalExportName(&DalApiTable::QVTR_DAL_GetDeviceName), result, value,
                                        result != QVTR_API_ERR_LINK_NOT_SUPPORTED);
        PrintLine(kDeviceRow, std::to_string(id).c_str(), bridge.c_str(), serial.c_str(), firmware.c_str(),
                  target.c_str());
    }
    PrintLine(
        "|-----------------------------------------------------------------------------------------------------|");
    // Failures are reported below the closing border in the order they happened: board by board,
    // and column by column within each board.
    for (const auto& [exportName, result] : failures) ReportDalFailureNamed(exportName, result);
    ConsolePrint("\n");
    return CLI_RESULT_DONE;
}

// Lists each supported family followed by its parts. The family names are copied into strings
// first, so the loop below does not read the library's family array while it makes more library
// calls.
CommandLineResult CommandInterpreter_dal::HandleListAdc() {
    IndentScope indent(*this);
    const char* const* families = nullptr;
    int32_t familyCount = 0;
    int32_t status = api_->QVTR_DAL_DeviceGetSupportedFamilies(&families, &familyCount);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceGetSupportedFamilies, status);
        return CLI_RESULT_DONE;
    }
    std::vector<std::string> names;
    for (int32_t i = 0; families != nullptr && i < familyCount; ++i) names.push_back(TextOrEmpty(families[i]));
    PrintLine("ADC supported by families:");
    for (const std::string& family : names) {
        const char* const* parts = nullptr;
        int32_t partCount = 0;
        status = api_->QVTR_DAL_DeviceGetSupportedPartNo(family.c_str(), &parts, &partCount);
        // A failed part query for one family is reported and skipped; that family's heading is not
        // printed, and the other families still are.
        if (status != 0) {
            ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceGetSupportedPartNo, status);
            continue;
        }
        PrintLine("%s family:", family.c_str());
        // deeper lives for one loop pass only, so it covers that family's part lines and not the
        // next family's heading.
        IndentScope deeper(*this);
        for (int32_t i = 0; parts != nullptr && i < partCount; ++i) PrintLine("%s", TextOrEmpty(parts[i]).c_str());
    }
    ConsolePrint("\n");
    return CLI_RESULT_DONE;
}

// Prints the API version and then every name in DalFunctionNames. Only a failed main-version query
// stops the command. A failed devel query is reported, and the version line is still printed with
// whatever devel holds, starting from 0.
CommandLineResult CommandInterpreter_dal::HandleListApi() {
    IndentScope indent(*this);
    uint8_t major = 0, minor = 0, patch = 0, devel = 0;
    int32_t status = api_->QVTR_DAL_GetAPIVersion(&major, &minor, &patch);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_GetAPIVersion, status);
        return CLI_RESULT_DONE;
    }
    status = api_->QVTR_DAL_GetAPIDevelVersion(&devel);
    if (status != 0) ReportDalFailure(&DalApiTable::QVTR_DAL_GetAPIDevelVersion, status);
    PrintLine("DAL (Device Access Layer) API v%d.%d.%d.%d", major, minor, patch, devel);
    {
        IndentScope deeper(*this);
        for (const char* name : DalFunctionNames) PrintLine("%s", name);
    }
    ConsolePrint("\n");
    return CLI_RESULT_DONE;
}

}  // namespace qvtr
