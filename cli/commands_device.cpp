// The board's settings (slot, sample rate, operation mode) and the active part.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_interpreter_dal.h"
#include "cli/number_parse.h"
#include "dal/core/log/log.h"
#include "dal/core/qvtr_dal.h"

namespace qvtr {
namespace {

// Links a command-line word to a library constant and a display name. The tables below use it both
// to parse input (word to value) and to print settings (value to name).
struct NamedValue {
    const char* word;
    int32_t value;
    const char* name;
};

// The operation modes the opmode command accepts. This order is also the order of the list printed
// when a word is refused.
constexpr NamedValue kOpModes[] = {
    {"mcu-sim", QVTR_DOP_MCU_SIM, "MCU simulated data"},
    {"fw-spi", QVTR_DOP_FW_ACQ_SPI, "Firmware data acquisition via SPI"},
    {"gen-spi", QVTR_DOP_GEN_SPI, "Generic SPI Bridge"},
};

// Waveforms for the simulated-data mode, chosen with the -w option.
constexpr NamedValue kWaveforms[] = {
    {"s1sine", QVTR_MCU_SIM_S1SINE, "Signed Sine Simple"},
    {"s2sine", QVTR_MCU_SIM_S2SINE, "Signed Sine Sum"},
    {"u1sine", QVTR_MCU_SIM_U1SINE, "Unsigned Sine Simple"},
    {"u2sine", QVTR_MCU_SIM_U2SINE, "Unsigned Sine Sum"},
};

// Linear search for an exact, case-sensitive match. It returns null when nothing matches; for
// example, "FW-SPI" finds no entry.
template <size_t N>
const NamedValue* FindWord(const NamedValue (&table)[N], std::string_view word) {
    for (const NamedValue& entry : table)
        if (word == entry.word) return &entry;
    return nullptr;
}

// Reverse lookup used for printing; a value not in kOpModes prints as "Unknown".
const char* OpModeName(int32_t mode) {
    for (const NamedValue& entry : kOpModes)
        if (entry.value == mode) return entry.name;
    return "Unknown";
}

const char* WaveformName(int32_t waveform) {
    // A waveform of 0 prints as "None" before the table is searched.
    if (waveform == 0) return "None";
    for (const NamedValue& entry : kWaveforms)
        if (entry.value == waveform) return entry.name;
    return "Unknown";
}

// A validated decimal number of ksps in samples per second, digit by digit: "1.001" is 1001, never
// 1000.9999; digits past the third decimal are dropped.
uint32_t KspsTextToSamplesPerSecond(std::string_view text) {
    // The value is built in 64 bits and clamped to UINT32_MAX at the end. Example: "12.5" gives 12
    // from the integer part, then the fraction digits 5, 0, 0 make 12500.
    uint64_t sps = 0;
    size_t dot = text.find('.');
    for (char c : text.substr(0, dot)) sps = sps * 10 + static_cast<uint64_t>(c - '0');
    // With no dot, the whole text is the integer part and the fraction is empty. Three zero digits
    // are then appended, so "3" gives 3000.
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    for (size_t i = 0; i < 3; ++i)
        sps = sps * 10 + (i < fraction.size() ? static_cast<uint64_t>(fraction[i] - '0') : 0);
    return static_cast<uint32_t>(std::min<uint64_t>(sps, UINT32_MAX));
}

}  // namespace

// Sets the active slot from the first argument. Text the parser rejects becomes -1, which the
// range check below refuses. With no host or board connected, the gate prints the reason and the
// command ends as done.
CommandLineResult CommandInterpreter_dal::HandleSetdevSlot() {
    IndentScope indent(*this);
    const int64_t slot = ParseInteger(GetPositional(0)).value_or(-1);
    if (CheckConnected(nullptr) != 0) return CLI_RESULT_DONE;
    uint8_t count = 0;
    int32_t status = api_->QVTR_DAL_GetSupportedMikrobusSlots(&count);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_GetSupportedMikrobusSlots, status);
        return CLI_RESULT_FAILED;
    }
    // Checked against the library's slot count. With count 2, slots 0, 1 and 2 pass here and 3 is
    // refused. count is a uint8_t, so any slot that passes fits the cast below. The library can
    // still refuse the slot, which is handled next.
    if (slot < 0 || slot > count) {
        PrintLine("Unsupported mikroBUS slot: %lld", static_cast<long long>(slot));
        PrintLine("Number of mikroBUS slots supported by this device: %d", count);
        return CLI_RESULT_DONE;
    }
    status = api_->QVTR_DAL_SetActiveMikrobusSlot(static_cast<uint8_t>(slot));
    // These two refusals are user errors: one message is printed and logged at debug level, and
    // the command ends as done. Any other error fails it.
    if (status == QVTR_API_ERR_INVALID_INPUT || status == QVTR_API_ERR_INVALID_REQUEST) {
        const char* message = status == QVTR_API_ERR_INVALID_INPUT
                                  ? "The requested mikroBUS slot is not supported by this device"
                                  : "mikroBUS slot selection doesn't make sense for currently selected module";
        PrintLine("%s", message);
        LogMessage(LOG_DEBUG, "%s", message);
        return CLI_RESULT_DONE;
    }
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_SetActiveMikrobusSlot, status);
        return CLI_RESULT_FAILED;
    }
    PrintLine("Active mikroBUS slot successfully set to: %lld", static_cast<long long>(slot));
    // Warns if the new slot leaves an invalid combination of settings. Its result is not used, so
    // the command still succeeds.
    CheckDeviceConfiguration();
    return CLI_RESULT_DONE;
}

// Sets the sample rate. The path depends on the active part type: delta-sigma parts take a decimal
// ksps value, DAC parts are not changed, and every other type takes a whole ksps value that must
// be in the library's supported list.
CommandLineResult CommandInterpreter_dal::HandleSetdevSr() {
    IndentScope indent(*this);
    const std::string text = GetPositional(0);
    // One acquisition file holds one rate: nothing in it could tell two rates apart.
    if (IsContinuousAcquisitionRunning()) {
        PrintLine("Cannot change the sample rate while continuous acquisition is running...");
        return CLI_RESULT_DONE;
    }
    if (CheckConnected(nullptr) != 0) return CLI_RESULT_DONE;
    int32_t type = -1;
    int32_t status = api_->QVTR_DAL_DeviceGetActiveTypeId(&type);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceGetActiveTypeId, status);
        return CLI_RESULT_FAILED;
    }
    constexpr const char* kRefused = "The requested sample rate is not supported by this device";
    if (type == QVTR_MDT_DS_ADC) {
        int32_t actual = 0;
        // Delta-sigma parts take samples per second, so "12.5" is sent as 12500. The printed rate
        // is the value the library returns in actual, which for 12500 prints as 12.500 ksps.
        status = api_->QVTR_DAL_DSAdcSetSampleRate(KspsTextToSamplesPerSecond(text), &actual);
        if (status == QVTR_API_ERR_INVALID_INPUT) {
            LogMessage(LOG_DEBUG, "%s", kRefused);
            PrintLine("%s", kRefused);
            return CLI_RESULT_DONE;
        }
        if (status != 0) {
            ReportDalFailure(&DalApiTable::QVTR_DAL_DSAdcSetSampleRate, status);
            return CLI_RESULT_FAILED;
        }
        PrintLine("Sample rate successfully set to: %.03f ksps", actual / 1000.0);
        CheckDeviceConfiguration();
        return CLI_RESULT_DONE;
    }
    if (type == QVTR_MDT_DAC) {
        // Nothing is sent to the board; without this line the command would end without a word.
        PrintLine("The sample rate of a DAC part is not set with this command");
        CheckDeviceConfiguration();
        return CLI_RESULT_DONE;
    }

    // SAR parts take whole ksps, read as every integer argument is (a leading "0" is octal), up to
    // the first character that is no digit. Validation capped the text far below 32 bits.
    const auto ksps = static_cast<int32_t>(ParseLeadingInteger(text).value_or(0));
    const int32_t* rates = nullptr;
    int32_t rateCount = 0;
    status = api_->QVTR_DAL_GetSupportedKsps(&rates, &rateCount);
    // This code gets an extra explanatory line before the usual failure report.
    if (status == QVTR_API_ERR_DATA_NOT_AVAILABLE) {
        PrintLine("Data not available: the current device operation mode is not yet available");
        ReportDalFailure(&DalApiTable::QVTR_DAL_GetSupportedKsps, status);
        return CLI_RESULT_FAILED;
    }
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_GetSupportedKsps, status);
        return CLI_RESULT_FAILED;
    }
    // The list is copied with a negative count treated as 0. A null pointer gives an empty list,
    // so every requested rate is refused and the printed list is empty.
    const std::vector<int32_t> supported(rates, rates + (rates != nullptr ? std::max(rateCount, 0) : 0));
    // Example: with {10, 20, 50} supported, "20" is applied. "25" prints the three supported rates
    // and ends as done without changing the board.
    if (std::find(supported.begin(), supported.end(), ksps) == supported.end()) {
        PrintLine("Unsupported sample rate: %d ksps", ksps);
        PrintLine("Sample rates supported by this device:");
        IndentScope deeper(*this);
        for (int32_t rate : supported) PrintLine("%d ksps", rate);
        return CLI_RESULT_DONE;
    }
    status = api_->QVTR_DAL_SetKspsSampleRate(static_cast<uint32_t>(ksps));
    if (status == QVTR_API_ERR_INVALID_INPUT) {
        LogMessage(LOG_DEBUG, "%s", kRefused);
        PrintLine("%s", kRefused);
        return CLI_RESULT_DONE;
    }
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_SetKspsSampleRate, status);
        return CLI_RESULT_FAILED;
    }
    PrintLine("Sample rate successfully set to: %d ksps", ksps);
    CheckDeviceConfiguration();
    return CLI_RESULT_DONE;
}

// Sets the operation mode, optionally with a waveform. The mode word and the -w option are both
// checked before any library call, so a bad waveform leaves the board's mode unchanged.
CommandLineResult CommandInterpreter_dal::HandleSetdevOpmode() {
    IndentScope indent(*this);
    const std::string word = GetPositional(0);
    // The mode decides how the recording's samples are read; the library refuses the change.
    if (IsContinuousAcquisitionRunning()) {
        PrintLine("Cannot change the operation mode while continuous acquisition is running...");
        return CLI_RESULT_DONE;
    }
    if (CheckConnected(nullptr) != 0) return CLI_RESULT_DONE;
    const NamedValue* mode = FindWord(kOpModes, word);
    if (mode == nullptr) {
        PrintLine("Unsupported operation mode: %s", word.c_str());
        PrintLine("Operation modes supported by this device:");
        IndentScope deeper(*this);
        for (const NamedValue& entry : kOpModes) PrintLine("%s: %s", entry.word, entry.name);
        return CLI_RESULT_FAILED;
    }
    const NamedValue* waveform = nullptr;
    if (HasOption("-w")) {
        // -w is accepted only with the simulated-data mode; any other mode refuses it before
        // anything is set.
        if (mode->value != QVTR_DOP_MCU_SIM) {
            PrintLine("Unsupported option '-w' for operation mode: %s", word.c_str());
            return CLI_RESULT_FAILED;
        }
        const std::string& waveformWord = GetOptionValue("-w");
        waveform = FindWord(kWaveforms, waveformWord);
        if (waveform == nullptr) {
            PrintLine("Unsupported waveform: %s", waveformWord.c_str());
            PrintLine("Waveforms supported:");
            IndentScope deeper(*this);
            for (const NamedValue& entry : kWaveforms) PrintLine("%s: %s", entry.word, entry.name);
            return CLI_RESULT_FAILED;
        }
    }
    // The mode is set before the waveform. If setting the waveform then fails, the new mode stays
    // in place and the command still returns failed.
    int32_t status = api_->QVTR_DAL_SetDeviceOpMode(mode->value);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_SetDeviceOpMode, status);
        return CLI_RESULT_FAILED;
    }
    PrintLine("Operation mode successfully set to: %s", mode->name);
    if (waveform != nullptr) {
        status = api_->QVTR_DAL_SetMcuSimulatedWaveform(waveform->value);
        if (status != 0) {
            ReportDalFailure(&DalApiTable::QVTR_DAL_SetMcuSimulatedWaveform, status);
            return CLI_RESULT_FAILED;
        }
        PrintLine("MCU simulated waveform successfully set to: %s", waveform->name);
    }
    CheckDeviceConfiguration();
    return CLI_RESULT_DONE;
}

// Prints the mode, the waveform (simulated-data mode only), the slot and the sample rate. Data
// that is not yet available prints as N/A and the printout continues; any other error stops the
// command, so the later lines are left out.
CommandLineResult CommandInterpreter_dal::HandlePrintdev() {
    IndentScope indent(*this);
    PrintLine("Device configuration:");
    IndentScope deeper(*this);

    int32_t mode = 0;
    int32_t status = api_->QVTR_DAL_GetDeviceOpMode(&mode);
    if (status == 0) {
        PrintLine("Operation mode: %s", OpModeName(mode));
    } else if (status == QVTR_API_ERR_DATA_NOT_AVAILABLE) {
        PrintLine("Operation mode: N/A");
    } else {
        PrintLine("Unable to retrieve the operation mode");
        ReportDalFailure(&DalApiTable::QVTR_DAL_GetDeviceOpMode, status);
        return CLI_RESULT_FAILED;
    }

    // The status test is needed because mode holds only its initial value when the mode could not
    // be read.
    if (status == 0 && mode == QVTR_DOP_MCU_SIM) {
        int32_t waveform = 0;
        int32_t result = api_->QVTR_DAL_GetMcuSimulatedWaveform(&waveform);
        if (result == 0) {
            PrintLine(" `-MCU simulated waveform: %s", WaveformName(waveform));
        } else if (result == QVTR_API_ERR_DATA_NOT_AVAILABLE) {
            PrintLine(" `-MCU simulated waveform: N/A");
        } else if (result == QVTR_API_ERR_INVALID_REQUEST) {
            // This refusal is only logged at debug level; no waveform line is printed.
            LogMessage(LOG_DEBUG, "MCU simulated waveform doesn't make sense for currently selected operation mode");
        } else {
            PrintLine("Unable to retrieve the MCU simulated waveform");
            ReportDalFailure(&DalApiTable::QVTR_DAL_GetMcuSimulatedWaveform, result);
            return CLI_RESULT_FAILED;
        }
    }

    uint8_t slot = 0;
    status = api_->QVTR_DAL_GetActiveMikrobusSlot(&slot);
    if (status == 0) {
        PrintLine("Active mikroBUS slot: %d", slot);
    } else if (status == QVTR_API_ERR_DATA_NOT_AVAILABLE) {
        PrintLine("Active mikroBUS slot: N/A");
    } else if (status == QVTR_API_ERR_INVALID_REQUEST) {
        PrintLine("Active mikroBUS slot: N/A (for current operation mode)");
        LogMessage(LOG_DEBUG, "mikroBUS slot selection doesn't make sense for currently selected operation mode");
    } else {
        PrintLine("Unable to retrieve the active mikroBUS slot");
        ReportDalFailure(&DalApiTable::QVTR_DAL_GetActiveMikrobusSlot, status);
        return CLI_RESULT_FAILED;
    }

    int32_t ksps = 0;
    status = api_->QVTR_DAL_GetKspsSampleRate(&ksps);
    if (status == 0) {
        PrintLine("Sample rate: %d ksps", ksps);
    } else if (status == QVTR_API_WARN_INACCURATE) {
        int32_t sps = 0;
        int32_t result = api_->QVTR_DAL_GetSampleRate(&sps);
        if (result != 0) {
            PrintLine("Unable to retrieve ADC sample rate");
            ReportDalFailure(&DalApiTable::QVTR_DAL_GetSampleRate, result);
            return CLI_RESULT_FAILED;
        }
        PrintLine("Sample rate: %.03f ksps", sps / 1000.0);
    } else if (status == QVTR_API_ERR_DATA_NOT_AVAILABLE) {
        PrintLine("Sample rate: N/A");
    } else {
        PrintLine("Unable to retrieve ADC sample rate");
        ReportDalFailure(&DalApiTable::QVTR_DAL_GetKspsSampleRate, status);
        return CLI_RESULT_FAILED;
    }
    return CLI_RESULT_DONE;
}

// Selects the active part by name. The supported list is fetched before the selection so it can be
// printed if the library refuses the part. A refusal fails the command, and no setting is changed.
CommandLineResult CommandInterpreter_dal::HandleSetadc() {
    IndentScope indent(*this);
    const std::string part = GetPositional(0);
    // The acquisition task sizes and decodes samples by the active part.
    if (IsContinuousAcquisitionRunning()) {
        PrintLine("Cannot change the active ADC part while continuous acquisition is running...");
        return CLI_RESULT_DONE;
    }
    const char* const* parts = nullptr;
    int32_t partCount = 0;
    int32_t status = api_->QVTR_DAL_DeviceGetSupportedPartNo(nullptr, &parts, &partCount);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceGetSupportedPartNo, status);
        return CLI_RESULT_FAILED;
    }
    std::vector<std::string> supported;
    // Null entries in the library's list become empty strings.
    for (int32_t i = 0; parts != nullptr && i < partCount; ++i) supported.emplace_back(parts[i] ? parts[i] : "");

    status = api_->QVTR_DAL_DeviceSelectPartNo(part.c_str());
    if (status == QVTR_API_ERR_PART_NOT_SUPPORTED) {
        LogMessage(LOG_DEBUG, "The requested ADC part number is not supported");
        PrintLine("The requested ADC part number is not supported");
        PrintLine("The following ADC part numbers are supported:");
        for (const std::string& name : supported) PrintLine("  %s", name.c_str());
        return CLI_RESULT_FAILED;
    }
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceSelectPartNo, status);
        return CLI_RESULT_FAILED;
    }
    // catalogue_ is kept in step with the library's selection. If it lacks the part, an error is
    // logged, but the library has already switched parts and the command succeeds.
    if (catalogue_.SelectPartNo(part.c_str()) != 0)
        LogMessage(LOG_ERROR, "The console's own catalogue has no part %s", part.c_str());
    PrintLine("Active ADC part number successfully set to: %s", part.c_str());
    CheckDeviceConfiguration();
    return CLI_RESULT_DONE;
}

// Prints the active part and four of its attributes. Each attribute that is not yet available
// prints as N/A; any other error stops the command, and the lines after it are left out.
CommandLineResult CommandInterpreter_dal::HandlePrintadc() {
    IndentScope indent(*this);
    const char* part = nullptr;
    int32_t status = api_->QVTR_DAL_DeviceGetActivePartNo(&part);
    if (status == 0) {
        PrintLine("Active ADC device: %s", part != nullptr ? part : "");
    } else if (status == QVTR_API_ERR_DATA_NOT_AVAILABLE) {
        PrintLine("Active ADC device: N/A");
    } else {
        PrintLine("Unable to retrieve the ADC Part number");
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceGetActivePartNo, status);
        return CLI_RESULT_FAILED;
    }

    int32_t code = 0;
    // The top rate is first read as a rate code and converted to ksps. If the part refuses that
    // request, the branch below reads the rate in samples per second instead.
    status = api_->QVTR_DAL_DeviceAttrGetTopQvtrSampleRate(&code);
    if (status == 0) {
        uint32_t ksps = 0;
        int32_t result = api_->QVTR_DAL_ConvertQvtrToKspsSampleRate(static_cast<uint32_t>(code), &ksps);
        if (result != 0) {
            PrintLine("Unable to convert ADC top sample rate to ksps");
            ReportDalFailure(&DalApiTable::QVTR_DAL_ConvertQvtrToKspsSampleRate, result);
            return CLI_RESULT_FAILED;
        }
        PrintLine("Top sample rate: %d ksps", static_cast<int32_t>(ksps));
    } else if (status == QVTR_API_ERR_INVALID_REQUEST) {
        // A part without rate codes.
        int32_t sps = 0;
        int32_t result = api_->QVTR_DAL_DeviceAttrGetTopSampleRate(&sps);
        if (result != 0) {
            PrintLine("Unable to retrieve ADC top sample rate");
            ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceAttrGetTopSampleRate, result);
            return CLI_RESULT_FAILED;
        }
        PrintLine("Top sample rate: %.03f ksps", sps / 1000.0);
    } else if (status == QVTR_API_ERR_DATA_NOT_AVAILABLE) {
        PrintLine("Top sample rate: N/A");
    } else {
        PrintLine("Unable to retrieve the ADC top sample rate");
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceAttrGetTopQvtrSampleRate, status);
        return CLI_RESULT_FAILED;
    }

    uint8_t bits = 0;
    status = api_->QVTR_DAL_DeviceAttrGetBitResolution(&bits);
    if (status == 0) {
        PrintLine("Bit resolution: %d bit", bits);
    } else if (status == QVTR_API_ERR_DATA_NOT_AVAILABLE) {
        PrintLine("Bit resolution: N/A");
    } else {
        PrintLine("Unable to retrieve the ADC bit resolution");
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceAttrGetBitResolution, status);
        return CLI_RESULT_FAILED;
    }

    int32_t inputMode = 0;
    status = api_->QVTR_DAL_DeviceAttrGetInputMode(&inputMode);
    if (status == 0) {
        // Any input-mode value outside the three known constants prints as "Unknown".
        const char* name = inputMode == QVTR_INPUT_SINGLE_ENDED   ? "Single-Ended"
                           : inputMode == QVTR_INPUT_DIFFERENTIAL ? "Differential"
                           : inputMode == QVTR_INPUT_CONFIGURABLE ? "Configurable SE/Diff"
                                                                  : "Unknown";
        PrintLine("Input mode: %s", name);
    } else if (status == QVTR_API_ERR_DATA_NOT_AVAILABLE) {
        PrintLine("Input mode: N/A");
    } else {
        PrintLine("Unable to retrieve the ADC input mode");
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceAttrGetInputMode, status);
        return CLI_RESULT_FAILED;
    }

    int32_t encoding = 0;
    status = api_->QVTR_DAL_DeviceAttrGetEncodingScheme(&encoding);
    if (status == 0) {
        // Only the two known encodings have names; every other value prints as "Unknown".
        const char* name = encoding == QVTR_ENCODING_UNSIGNED_BINARY   ? "Binary Unsigned format"
                           : encoding == QVTR_ENCODING_TWOS_COMPLEMENT ? "Binary Signed format (Two's complement)"
                                                                       : "Unknown";
        PrintLine("Encoding scheme: %s", name);
    } else if (status == QVTR_API_ERR_DATA_NOT_AVAILABLE) {
        PrintLine("Encoding scheme: N/A");
    } else {
        PrintLine("Unable to retrieve the ADC encoding scheme");
        ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceAttrGetEncodingScheme, status);
        return CLI_RESULT_FAILED;
    }
    return CLI_RESULT_DONE;
}

}  // namespace qvtr
