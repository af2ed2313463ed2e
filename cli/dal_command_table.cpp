#include "cli/dal_command_table.h"

#include <iterator>

#include "cli/command_interpreter.h"
#include "cli/host_address.h"

namespace qvtr {
namespace {

// Whole-token patterns (ECMAScript).
constexpr const char* kName = R"(^[a-zA-Z][a-zA-Z0-9_]+$)";
constexpr const char* kFile = R"(^[a-zA-Z./][-a-zA-Z0-9_:./\\]+$)";
constexpr const char* kSize = R"(^[0-9]+[kKmM]?[sS]?$)";
constexpr const char* kNumber = R"(^[0-9]+$)";
constexpr const char* kDecimal = R"(^[0-9.]+$)";
constexpr const char* kMode = R"(^[a-zA-Z][a-zA-Z_-]+$)";
constexpr const char* kPart = R"(^[a-zA-Z][a-zA-Z0-9_-]+$)";
constexpr const char* kValue = R"(^[a-zA-Z./][-a-zA-Z0-9_:./\\]+$|^[0-9]+$)";

constexpr ParamDescriptor Arg(ParamKind kind, const char* name, const char* pattern, const char* error,
                              const char* help) {
    ParamDescriptor p;
    p.argumentName = name;
    p.kind = kind;
    p.help = help;
    p.pattern = pattern;
    p.errorFormat = error;
    return p;
}

constexpr ParamDescriptor Required(const char* name, const char* pattern, const char* error, const char* help) {
    return Arg(PARAM_REQUIRED, name, pattern, error, help);
}

constexpr ParamDescriptor Optional(const char* name, const char* pattern, const char* error, const char* help) {
    return Arg(PARAM_OPTIONAL, name, pattern, error, help);
}

constexpr ParamDescriptor Flag(const char* option, const char* help) {
    ParamDescriptor p;
    p.option = option;
    p.kind = PARAM_FLAG;
    p.help = help;
    return p;
}

constexpr ParamDescriptor Option(const char* option, const char* name, const char* pattern, const char* error,
                                 const char* help) {
    ParamDescriptor p = Arg(PARAM_OPTION, name, pattern, error, help);
    p.option = option;
    return p;
}

template <size_t N>
constexpr ParamDescriptor WithSubcommands(ParamDescriptor p, const CommandDescriptor (&table)[N]) {
    p.subcommands = table;
    p.subcommandCount = static_cast<int32_t>(N);
    return p;
}

bool CheckHostAddress(std::string_view token) { return IsValidHostAddress(token); }

constexpr ParamDescriptor HostAddress() {
    ParamDescriptor p = Required("addr", nullptr, "The parameter '%s' is not a valid host IP address",
                                 "The parameter 'addr' identifies the Host IP address desired to ping.");
    p.check = CheckHostAddress;
    return p;
}

constexpr const char* kCsvHelp = "Specifies the CSV format of the acquisition file (CSV text format, integer, 1 channel)";
constexpr const char* kBinHelp = "Specifies the Binary format of the acquisition file (Binary 16 bit raw data, LE, 1 channel)";
constexpr const char* kSamplesError = "The parameter '%s' is not a valid number of samples";
constexpr const char* kFileError = "The parameter '%s' is not a valid file name";
constexpr const char* kOpError = "The parameter '%s' is not a valid operation name";
constexpr const char* kHostTypeError = "The parameter '%s' is not a valid host type";
constexpr const char* kVarError = "The parameter '%s' is not a valid application settings variable";
constexpr const char* kVarHelp =
    "The parameter 'var' is an alphanumeric symbol corresponding to the application settings variable.";

const CommandDescriptor kPingSubcommands[] = {
    {"host", nullptr, "Ping the Host of USB devices", {HostAddress()}},
};

const CommandDescriptor kConnectSubcommands[] = {
    {"host", nullptr, "Connects to Host of USB devices",
     {Required("addr", nullptr, "The parameter '%s' is not a valid host IP address",
               "The parameter 'addr' identifies the Host IP address desired to connect.")}},
    {"device", nullptr, "Connects to specified USB Device",
     {Required("devid", kNumber, "The parameter '%s' is not a valid Device ID",
               "The parameter 'devid' is the Device ID that identifies the USB Device desired to connect.")}},
    {"http", nullptr, "Connects to HTTP port", {}},
};

const CommandDescriptor kDisconnectSubcommands[] = {
    {"host", nullptr, "Disconnects from the currently connected Host of USB devices", {}},
    {"device", nullptr, "Disconnects from the currently connected USB device", {}},
    {"http", nullptr, "Disconnects from the currently connected HTTP port", {}},
};

const CommandDescriptor kListSubcommands[] = {
    {"tests", nullptr, "Lists all available tests", {}},
    {"api", nullptr, "Lists the DAL module API", {}},
    {"devices", nullptr, "Lists attached devices", {}},
    {"adc", nullptr, "Lists all supported ADC", {}},
    {"settings", nullptr, "Lists all application specific settings", {}},
};

const CommandDescriptor kRunSubcommands[] = {
    {"test", nullptr, "Runs the specified test",
     {Required("testname", kName, "The parameter '%s' is not a valid test name",
               "The parameter 'testname' identifies the desired test to be run.")}},
};

const CommandDescriptor kDoSubcommands[] = {
    {"saq", nullptr, "Performs singleshot acquisition",
     {Required("filename", kFile, kFileError,
               "The parameter 'filename' identifies the file required to save the acquired data."),
      Flag("-csv", kCsvHelp), Flag("-bin", kBinHelp),
      Option("-s", "size", kSize, "The parameter '%s' is not a valid samples acquisition size.",
             "The parameter 'size' specifies the size of the acquisition. It can be entered in samples, "
             "ksamples or Msamples.")}},
};

const CommandDescriptor kStartSubcommands[] = {
    {"caq", nullptr, "Starts continuous acquisition",
     {Required("filename", kFile, kFileError,
               "The parameter 'filename' identifies the file required to save the acquired data."),
      Flag("-csv", kCsvHelp), Flag("-bin", kBinHelp),
      Option("-t", "duration", kNumber,
             "The parameter '%s' is not a valid time duration specified in seconds as an integer",
             "The parameter 'duration' specifies the time duration (in seconds) of the acquisition process")}},
};

const CommandDescriptor kStopSubcommands[] = {
    {"caq", nullptr, "Stops continuous acquisition", {}},
};

const CommandDescriptor kStatusSubcommands[] = {
    {"caq", nullptr, "Status of continuous acquisition", {}},
    {"conn", nullptr, "Status of connection", {}},
};

const CommandDescriptor kSetdevSubcommands[] = {
    {"slot", nullptr, "Sets the active mikroBUS slot",
     {Required("val", kNumber, "The parameter '%s' is not a valid mikroBUS slot",
               "The parameter 'val' identifies the desired mikroBUS slot.")}},
    {"sr", nullptr, "Sets the device sample rate",
     {Required("val", kDecimal, "The parameter '%s' is not a valid sample rate value specified in ksps",
               "The parameter 'val' identifies the desired sample rate value in ksps.")}},
    {"opmode", nullptr, "Sets the device operation mode",
     {Required("val", kMode, "The parameter '%s' is not a valid operation mode",
               "The parameter 'val' identifies the desired operation mode to be set: mcu-sim, fw-spi, gen-spi"),
      Option("-w", "waveform", kName, "The parameter '%s' is not a valid waveform",
             "The parameter 'waveform' specifies the desired MCU simulated waveform")}},
};

const CommandDescriptor kComputeSubcommands[] = {
    {"fft", nullptr, "Performs the FFT analysis",
     {Required("smpl", kSize, kSamplesError,
               "The parameter 'smpl' identifies the desired number of samples used to perform the FFT analysis. "
               "It can be entered in samples, ksamples or Msamples."),
      Optional("filename", kFile, kFileError,
               "The parameter 'filename' identifies the file required to save the FFT results."),
      Option("-w", "window", kName, "The parameter '%s' is not a valid FFT window option",
             "The parameter 'window' specifies the FFT window used for FFT calculation. The following window "
             "options are supported: rect, blackman, hamming, hann, kaiser")}},
    {"hist", nullptr, "Computes the Histogram",
     {Required("smpl", kSize, kSamplesError,
               "The parameter 'smpl' identifies the desired number of samples used to perform the Histogram "
               "analysis. It can be entered in samples, ksamples or Msamples. Only a certain range of values "
               "is allowed."),
      Optional("filename", kFile, kFileError,
               "The parameter 'filename' identifies the file required to save the Histogram.")}},
    {"inldnl", nullptr, "Performs the INL/DNL analysis",
     {Required("smpl", kSize, kSamplesError,
               "The parameter 'smpl' identifies the desired number of Megasamples used to perform the INL/DNL "
               "analysis. It can be entered in samples, ksamples or Msamples. Only a certain range of values "
               "is allowed."),
      Optional("filename", kFile, kFileError,
               "The parameter 'filename' identifies the file required to save the INL/DNL results.")}},
};

}  // namespace

const CommandDescriptor kDalCommandTable[] = {
    {"quit", CommandInterpreter::HandleQuit, "Quits Device Access Layer CLI application", {}},
    {"help", CommandInterpreter::HandleHelp, "Displays all CLI commands available",
     {Optional("topic", kName, "The parameter '%s' is not a valid command option",
               "Displays detailed usage description for requested topic")}},
    {"version", nullptr, "Displays Device Access Layer CLI tool version", {}},
    {"desc", nullptr, "Displays Device Access Layer CLI tool description", {}},
    {"ping", nullptr, "Ping the specified host type",
     {WithSubcommands(Required("host_type", kName, kHostTypeError,
                               "The parameter 'host_type' identifies the host type (host/device) desired to ping"),
                      kPingSubcommands)}},
    {"connect", nullptr, "Connects to specified host type",
     {WithSubcommands(Required("host_type", kName, kHostTypeError,
                               "The parameter 'host_type' identifies the host type (host/device) desired to connect"),
                      kConnectSubcommands)}},
    {"disconnect", nullptr, "Disconnects from the currently connected host type",
     {WithSubcommands(
         Required("host_type", kName, kHostTypeError,
                  "The parameter 'host_type' identifies the host type (host/device) desired to disconnect"),
         kDisconnectSubcommands)}},
    {"list", nullptr, "Lists the required information",
     {WithSubcommands(Required("info", kName, "The parameter '%s' is not a valid info name",
                               "The parameter 'info' identifies the desired information to be listed"),
                      kListSubcommands)}},
    {"run", nullptr, "Runs the specified operation",
     {WithSubcommands(
         Required("op", kName, kOpError, "The parameter 'op' identifies the desired operation to be run"),
         kRunSubcommands)}},
    {"do", nullptr, "Performs the specified operation",
     {WithSubcommands(
         Required("op", kName, kOpError, "The parameter 'op' identifies the desired operation to be performed"),
         kDoSubcommands)}},
    {"start", nullptr, "Starts the specified operation",
     {WithSubcommands(
         Required("op", kName, kOpError, "The parameter 'op' identifies the desired operation to be started"),
         kStartSubcommands)}},
    {"stop", nullptr, "Stops the specified operation",
     {WithSubcommands(
         Required("op", kName, kOpError, "The parameter 'op' identifies the desired operation to be stopped"),
         kStopSubcommands)}},
    {"status", nullptr, "Displays the status of the specified operation",
     {WithSubcommands(
         Optional("op", kName, kOpError, "The parameter 'op' identifies the desired operation to report the status"),
         kStatusSubcommands)}},
    {"setdev", nullptr, "Sets a device specific setting parameter at the specified value",
     {WithSubcommands(Required("param", kName, "The parameter '%s' is not a valid device setting parameter name",
                               "The parameter 'param' identifies the desired device specific setting parameter "
                               "to be set"),
                      kSetdevSubcommands)}},
    {"printdev", nullptr, "Prints the device specific settings (that are set in the MCU firmware)", {}},
    {"setadc", nullptr, "Selects the active ADC device identified by part number",
     {Required("partNo", kPart, "The parameter '%s' is not a valid ADC device part number",
               "The parameter 'partNo' identifies the desired ADC device part number")}},
    {"printadc", nullptr, "Prints the active ADC device HW attributes", {}},
    {"compute", nullptr, "Performs the computation for the specified signal analysis algorithm",
     {WithSubcommands(Required("alg", kName, "The parameter '%s' is not a valid signal analysis algorithm name",
                               "The parameter 'alg' identifies the desired signal analysis algorithm to be "
                               "performed"),
                      kComputeSubcommands)}},
    {"setcli", nullptr, "Sets a specific CLI application settings at the specified value",
     {Required("var", kName, kVarError, kVarHelp),
      Required("val", kValue, "The parameter '%s' is not a valid application settings value",
               "The parameter 'val' is an alphanumeric symbol corresponding to the desired value of the "
               "application settings.")}},
    {"printcli", nullptr, "Prints the CLI application settings", {Optional("var", kName, kVarError, kVarHelp)}},
    {"show", nullptr, "Shows the required document",
     {Required("doc", kName, "The parameter '%s' is not a valid document",
               "The parameter 'doc' identifies the desired document to be shown. The following doc IDs are "
               "available: ug, qrg, docs, dcb")}},
};

const int32_t kDalCommandCount = static_cast<int32_t>(std::size(kDalCommandTable));

}  // namespace qvtr
