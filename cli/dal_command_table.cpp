/*
 * Builds the console's command grammar as constant tables. Each top-level row gives a command
 * word, its handler, a one-line summary and its parameter descriptors, and a parameter can carry a
 * table of subcommand rows of the same shape. Small constexpr builders fill ParamDescriptor fields
 * by kind: required or optional argument, flag, or option with a value. They also attach check
 * functions to some parameters and attach subcommand tables with their counts. kDalCommandTable
 * and kDalCommandCount are what the rest of the program sees.
 */
#include "cli/dal_command_table.h"

#include <iterator>

#include "cli/argument_checks.h"
#include "cli/command_interpreter_dal.h"
#include "cli/host_address.h"

namespace qvtr {
namespace {

// Whole-token patterns (ECMAScript).
constexpr const char* kName = R"(^[a-zA-Z][a-zA-Z0-9_]+$)";
// A file token starts with a letter, '.' or '/', then takes one or more of letters, digits, '-',
// '_', ':', '.', '/' and backslash. So 'out.csv', './data/a.bin' and 'C:\tmp\a.bin' match, while
// '1.csv' and a one-letter name do not.
constexpr const char* kFile = R"(^[a-zA-Z./][-a-zA-Z0-9_:./\\]+$)";
// Digits, then an optional k/K or m/M, then an optional s/S: '4096', '4k' and '2Ms' match, while
// '1.5k' and 'k' do not.
constexpr const char* kSize = R"(^[0-9]+[kKmM]?[sS]?$)";
// Only unsigned digits, so a sign such as '-1' fails the pattern.
constexpr const char* kNumber = R"(^[0-9]+$)";
// Any mix of digits and dots: '1.5' matches, and so does '1.2.3'.
constexpr const char* kDecimal = R"(^[0-9.]+$)";
// A letter, then at least one letter, '_' or '-': 'mcu-sim' and 'fw-spi' match, but a digit
// anywhere fails.
constexpr const char* kMode = R"(^[a-zA-Z][a-zA-Z_-]+$)";
// Like the mode pattern, but digits are allowed after the first letter.
constexpr const char* kPart = R"(^[a-zA-Z][a-zA-Z0-9_-]+$)";
// Either a file-like token or plain digits, so a settings value may be '42' or 'logs/out.txt'.
constexpr const char* kValue = R"(^[a-zA-Z./][-a-zA-Z0-9_:./\\]+$|^[0-9]+$)";

// Common builder for value-taking parameters. It fills name, kind, help, pattern and error format.
// Every other field stays as a default-constructed ParamDescriptor has it, so option, check and
// subcommands remain unset until a later builder sets them.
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

// Required and Optional differ only in the kind they pass to Arg.
constexpr ParamDescriptor Required(const char* name, const char* pattern, const char* error, const char* help) {
    return Arg(PARAM_REQUIRED, name, pattern, error, help);
}

constexpr ParamDescriptor Optional(const char* name, const char* pattern, const char* error, const char* help) {
    return Arg(PARAM_OPTIONAL, name, pattern, error, help);
}

// A flag carries only its option token, its kind and its help. It has no argument name, pattern or
// error format.
constexpr ParamDescriptor Flag(const char* option, const char* help) {
    ParamDescriptor p;
    p.option = option;
    p.kind = PARAM_FLAG;
    p.help = help;
    return p;
}

// An option pairs its token, such as '-s' or '-w', with a named value described exactly like an
// argument.
constexpr ParamDescriptor Option(const char* option, const char* name, const char* pattern, const char* error,
                                 const char* help) {
    ParamDescriptor p = Arg(PARAM_OPTION, name, pattern, error, help);
    p.option = option;
    return p;
}

// N comes from the array's type, so the stored count always equals the attached table's length.
// The descriptor keeps only a pointer; the tables it points to are namespace-scope arrays, which
// live for the whole program.
template <size_t N>
constexpr ParamDescriptor WithSubcommands(ParamDescriptor p, const CommandDescriptor (&table)[N]) {
    p.subcommands = table;
    p.subcommandCount = static_cast<int32_t>(N);
    return p;
}

// Adapters that give the shared argument checks the ParamCheck shape, taking a string_view token.
bool CheckHostAddress(std::string_view token) { return IsValidHostAddress(token); }
bool CheckSampleCount(std::string_view token) { return IsValidSampleCountText(token); }
bool CheckInt32Number(std::string_view token) { return IsValidInt32Number(token); }
bool CheckKsps(std::string_view token) { return IsValidKspsText(token); }

// The pattern stays for the help; the check decides, as it also knows what the value must fit.
constexpr ParamDescriptor Checked(ParamDescriptor p, ParamCheck check) {
    p.check = check;
    return p;
}

using Dal = CommandInterpreter_dal;

constexpr const char* kSamplesError = "The parameter '%s' is not a valid number of samples";

// The shared first parameter of every compute row: the sample count 'smpl' in the forms kSize
// allows, such as '64k' or '1M', plus CheckSampleCount.
constexpr ParamDescriptor SizeArgument(const char* help) {
    return Checked(Required("smpl", kSize, kSamplesError, help), CheckSampleCount);
}

// The address has no pattern; only CheckHostAddress is attached to it.
constexpr ParamDescriptor HostAddress() {
    ParamDescriptor p = Required("addr", nullptr, "The parameter '%s' is not a valid host IP address",
                                 "The parameter 'addr' identifies the Host IP address desired to ping.");
    p.check = CheckHostAddress;
    return p;
}

// Help texts for the -csv and -bin flags, shared by the saq and caq rows.
constexpr const char* kCsvHelp =
    "Specifies the CSV format of the acquisition file (CSV text format, integer, 1 channel)";
constexpr const char* kBinHelp =
    "Specifies the Binary format of the acquisition file (Binary 16 bit raw data, LE, 1 channel)";
// Error formats shared by several rows; each has a single %s for the offending parameter.
constexpr const char* kFileError = "The parameter '%s' is not a valid file name";
constexpr const char* kOpError = "The parameter '%s' is not a valid operation name";
constexpr const char* kHostTypeError = "The parameter '%s' is not a valid host type";
constexpr const char* kVarError = "The parameter '%s' is not a valid application settings variable";
constexpr const char* kVarHelp =
    "The parameter 'var' is an alphanumeric symbol corresponding to the application settings variable.";

// Attached to the 'host_type' parameter of 'ping' in kDalCommandTable; 'host' is its only row.
const CommandDescriptor kPingSubcommands[] = {
    {"host", Dal::Call<&Dal::HandlePingHost>, "Ping the Host of USB devices", {HostAddress()}},
};

// Rows for 'connect'. The device row's 'devid' must match kNumber and also carries
// CheckInt32Number, so '3' fits the pattern while '-1' does not. The 'http' row takes no
// parameters.
const CommandDescriptor kConnectSubcommands[] = {
    {"host",
     Dal::Call<&Dal::HandleConnectHost>,
     "Connects to Host of USB devices",
     {Required("addr", nullptr, "The parameter '%s' is not a valid host IP address",
               "The parameter 'addr' identifies the Host IP address desired to connect.")}},
    {"device",
     Dal::Call<&Dal::HandleConnectDevice>,
     "Connects to specified USB Device",
     {Checked(Required("devid", kNumber, "The parameter '%s' is not a valid Device ID",
                       "The parameter 'devid' is the Device ID that identifies the USB Device desired to connect."),
              CheckInt32Number)}},
    {"http", Dal::Call<&Dal::HandleConnectHttp>, "Connects to HTTP port", {}},
};

// Rows for 'disconnect'; none of the three takes a parameter.
const CommandDescriptor kDisconnectSubcommands[] = {
    {"host", Dal::Call<&Dal::HandleDisconnectHost>, "Disconnects from the currently connected Host of USB devices", {}},
    {"device", Dal::Call<&Dal::HandleDisconnectDevice>, "Disconnects from the currently connected USB device", {}},
    {"http", Dal::Call<&Dal::HandleDisconnectHttp>, "Disconnects from the currently connected HTTP port", {}},
};

// Rows for 'list'; all five take no parameters.
const CommandDescriptor kListSubcommands[] = {
    {"tests", Dal::Call<&Dal::HandleListTests>, "Lists all available tests", {}},
    {"api", Dal::Call<&Dal::HandleListApi>, "Lists the DAL module API", {}},
    {"devices", Dal::Call<&Dal::HandleListDevices>, "Lists attached devices", {}},
    {"adc", Dal::Call<&Dal::HandleListAdc>, "Lists all supported ADC", {}},
    {"settings", Dal::Call<&Dal::HandleListSettings>, "Lists all application specific settings", {}},
};

// Rows for 'run'. The 'testname' argument uses kName, which needs a letter followed by at least
// one letter, digit or '_', so 't' alone fails while 't1' matches.
const CommandDescriptor kRunSubcommands[] = {
    {"test",
     Dal::Call<&Dal::HandleRunTest>,
     "Runs the specified test",
     {Required("testname", kName, "The parameter '%s' is not a valid test name",
               "The parameter 'testname' identifies the desired test to be run.")}},
};

// The single-shot row: a required file name, the -csv and -bin flags, and a '-s' size option in
// kSize form that also carries CheckSampleCount.
const CommandDescriptor kDoSubcommands[] = {
    {"saq",
     Dal::Call<&Dal::HandleDoSaq>,
     "Performs singleshot acquisition",
     {Required("filename", kFile, kFileError,
               "The parameter 'filename' identifies the file required to save the acquired data."),
      Flag("-csv", kCsvHelp), Flag("-bin", kBinHelp),
      Checked(Option("-s", "size", kSize, kSingleShotSizeError,
                     "The parameter 'size' specifies the size of the acquisition. It can be entered in samples, "
                     "ksamples or Msamples."),
              CheckSampleCount)}},
};

// The continuous row has the same file name and format flags as saq. Its option is '-t', whose
// value, such as '10' seconds, must match kNumber and carries CheckInt32Number.
const CommandDescriptor kStartSubcommands[] = {
    {"caq",
     Dal::Call<&Dal::HandleStartCaq>,
     "Starts continuous acquisition",
     {Required("filename", kFile, kFileError,
               "The parameter 'filename' identifies the file required to save the acquired data."),
      Flag("-csv", kCsvHelp), Flag("-bin", kBinHelp),
      Checked(Option("-t", "duration", kNumber,
                     "The parameter '%s' is not a valid time duration specified in seconds as an integer",
                     "The parameter 'duration' specifies the time duration (in seconds) of the acquisition process"),
              CheckInt32Number)}},
};

// Rows for 'stop'; 'caq' is the only one.
const CommandDescriptor kStopSubcommands[] = {
    {"caq", Dal::Call<&Dal::HandleStopCaq>, "Stops continuous acquisition", {}},
};

// Rows for 'status'. Unlike the other parents in kDalCommandTable, 'status' also has its own
// handler, and its 'op' parameter is Optional rather than Required.
const CommandDescriptor kStatusSubcommands[] = {
    {"caq", Dal::Call<&Dal::HandleStatusCaq>, "Status of continuous acquisition", {}},
    {"conn", Dal::Call<&Dal::HandleStatusConn>, "Status of connection", {}},
};

// Rows for 'setdev'. 'slot' takes a kNumber value with CheckInt32Number. 'sr' takes a kDecimal
// rate in ksps, such as '250' or '1.5', with CheckKsps. 'opmode' takes a kMode name plus a '-w'
// waveform option whose value uses kName.
const CommandDescriptor kSetdevSubcommands[] = {
    {"slot",
     Dal::Call<&Dal::HandleSetdevSlot>,
     "Sets the active mikroBUS slot",
     {Checked(Required("val", kNumber, "The parameter '%s' is not a valid mikroBUS slot",
                       "The parameter 'val' identifies the desired mikroBUS slot."),
              CheckInt32Number)}},
    {"sr",
     Dal::Call<&Dal::HandleSetdevSr>,
     "Sets the device sample rate",
     {Checked(Required("val", kDecimal, "The parameter '%s' is not a valid sample rate value specified in ksps",
                       "The parameter 'val' identifies the desired sample rate value in ksps."),
              CheckKsps)}},
    {"opmode",
     Dal::Call<&Dal::HandleSetdevOpmode>,
     "Sets the device operation mode",
     {Required("val", kMode, "The parameter '%s' is not a valid operation mode",
               "The parameter 'val' identifies the desired operation mode to be set: mcu-sim, fw-spi, gen-spi"),
      Option("-w", "waveform", kName, "The parameter '%s' is not a valid waveform",
             "The parameter 'waveform' specifies the desired MCU simulated waveform")}},
};

// Rows for 'compute'. Each starts with the shared 'smpl' argument followed by an Optional output
// file name. Only 'fft' adds a '-w' window option, whose value uses kName.
const CommandDescriptor kComputeSubcommands[] = {
    {"fft",
     Dal::Call<&Dal::HandleComputeFft>,
     "Performs the FFT analysis",
     {SizeArgument("The parameter 'smpl' identifies the desired number of samples used to perform the FFT analysis. "
                   "It can be entered in samples, ksamples or Msamples."),
      Optional("filename", kFile, kFileError,
               "The parameter 'filename' identifies the file required to save the FFT results."),
      Option("-w", "window", kName, "The parameter '%s' is not a valid FFT window option",
             "The parameter 'window' specifies the FFT window used for FFT calculation. The following window "
             "options are supported: rect, blackman, hamming, hann, kaiser")}},
    {"hist",
     Dal::Call<&Dal::HandleComputeHist>,
     "Computes the Histogram",
     {SizeArgument("The parameter 'smpl' identifies the desired number of samples used to perform the Histogram "
                   "analysis. It can be entered in samples, ksamples or Msamples. Only a certain range of values "
                   "is allowed."),
      Optional("filename", kFile, kFileError,
               "The parameter 'filename' identifies the file required to save the Histogram.")}},
    {"inldnl",
     Dal::Call<&Dal::HandleComputeInlDnl>,
     "Performs the INL/DNL analysis",
     {SizeArgument("The parameter 'smpl' identifies the desired number of Megasamples used to perform the INL/DNL "
                   "analysis. It can be entered in samples, ksamples or Msamples. Only a certain range of values "
                   "is allowed."),
      Optional("filename", kFile, kFileError,
               "The parameter 'filename' identifies the file required to save the INL/DNL results.")}},
};

}  // namespace

// The top-level grammar. Every row with a null handler has a Required first parameter carrying a
// subcommand table. 'quit' and 'help' use CommandInterpreter's own handlers, and every other
// handler goes to CommandInterpreter_dal through Dal::Call.
const CommandDescriptor kDalCommandTable[] = {
    {"quit", CommandInterpreter::HandleQuit, "Quits Device Access Layer CLI application", {}},
    {"help",
     CommandInterpreter::HandleHelp,
     "Displays all CLI commands available",
     {Optional("topic", kName, "The parameter '%s' is not a valid command option",
               "Displays detailed usage description for requested topic")}},
    {"version", Dal::Call<&Dal::HandleVersion>, "Displays Device Access Layer CLI tool version", {}},
    {"desc", Dal::Call<&Dal::HandleDesc>, "Displays Device Access Layer CLI tool description", {}},
    {"ping",
     nullptr,
     "Ping the specified host type",
     {WithSubcommands(Required("host_type", kName, kHostTypeError,
                               "The parameter 'host_type' identifies the host type (host/device) desired to ping"),
                      kPingSubcommands)}},
    {"connect",
     nullptr,
     "Connects to specified host type",
     {WithSubcommands(Required("host_type", kName, kHostTypeError,
                               "The parameter 'host_type' identifies the host type (host/device) desired to connect"),
                      kConnectSubcommands)}},
    {"disconnect",
     nullptr,
     "Disconnects from the currently connected host type",
     {WithSubcommands(
         Required("host_type", kName, kHostTypeError,
                  "The parameter 'host_type' identifies the host type (host/device) desired to disconnect"),
         kDisconnectSubcommands)}},
    {"list",
     nullptr,
     "Lists the required information",
     {WithSubcommands(Required("info", kName, "The parameter '%s' is not a valid info name",
                               "The parameter 'info' identifies the desired information to be listed"),
                      kListSubcommands)}},
    {"run",
     nullptr,
     "Runs the specified operation",
     {WithSubcommands(Required("op", kName, kOpError, "The parameter 'op' identifies the desired operation to be run"),
                      kRunSubcommands)}},
    {"do",
     nullptr,
     "Performs the specified operation",
     {WithSubcommands(
         Required("op", kName, kOpError, "The parameter 'op' identifies the desired operation to be performed"),
         kDoSubcommands)}},
    {"start",
     nullptr,
     "Starts the specified operation",
     {WithSubcommands(
         Required("op", kName, kOpError, "The parameter 'op' identifies the desired operation to be started"),
         kStartSubcommands)}},
    {"stop",
     nullptr,
     "Stops the specified operation",
     {WithSubcommands(
         Required("op", kName, kOpError, "The parameter 'op' identifies the desired operation to be stopped"),
         kStopSubcommands)}},
    {"status",
     Dal::Call<&Dal::HandleStatus>,
     "Displays the status of the specified operation",
     {WithSubcommands(
         Optional("op", kName, kOpError, "The parameter 'op' identifies the desired operation to report the status"),
         kStatusSubcommands)}},
    {"setdev",
     nullptr,
     "Sets a device specific setting parameter at the specified value",
     {WithSubcommands(Required("param", kName, "The parameter '%s' is not a valid device setting parameter name",
                               "The parameter 'param' identifies the desired device specific setting parameter "
                               "to be set"),
                      kSetdevSubcommands)}},
    {"printdev",
     Dal::Call<&Dal::HandlePrintdev>,
     "Prints the device specific settings (that are set in the MCU firmware)",
     {}},
    {"setadc",
     Dal::Call<&Dal::HandleSetadc>,
     "Selects the active ADC device identified by part number",
     {Required("partNo", kPart, "The parameter '%s' is not a valid ADC device part number",
               "The parameter 'partNo' identifies the desired ADC device part number")}},
    {"printadc", Dal::Call<&Dal::HandlePrintadc>, "Prints the active ADC device HW attributes", {}},
    {"compute",
     nullptr,
     "Performs the computation for the specified signal analysis algorithm",
     {WithSubcommands(Required("alg", kName, "The parameter '%s' is not a valid signal analysis algorithm name",
                               "The parameter 'alg' identifies the desired signal analysis algorithm to be "
                               "performed"),
                      kComputeSubcommands)}},
    {"setcli",
     Dal::Call<&Dal::HandleSetcli>,
     "Sets a specific CLI application settings at the specified value",
     {Required("var", kName, kVarError, kVarHelp),
      Required("val", kValue, "The parameter '%s' is not a valid application settings value",
               "The parameter 'val' is an alphanumeric symbol corresponding to the desired value of the "
               "application settings.")}},
    {"printcli",
     Dal::Call<&Dal::HandlePrintcli>,
     "Prints the CLI application settings",
     {Optional("var", kName, kVarError, kVarHelp)}},
    {"show",
     Dal::Call<&Dal::HandleShow>,
     "Shows the required document",
     {Required("doc", kName, "The parameter '%s' is not a valid document",
               "The parameter 'doc' identifies the desired document to be shown. The following doc IDs are "
               "available: ug, qrg, docs, dcb")}},
};

// Derived from the array itself, so adding or removing a row changes the count with it.
const int32_t kDalCommandCount = static_cast<int32_t>(std::size(kDalCommandTable));

}  // namespace qvtr
