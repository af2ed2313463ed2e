// The board configuration family of the C interface: operation mode, mikroBUS slot, sample
// rate, MCU-simulated waveform, SPI clock and chip registers, and what the board reported.

#include <span>
#include <vector>

#include "dal/core/api/api_boundary.h"
#include "dal/core/catalog/catalog_tables.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/root/device_access.h"

namespace {

using namespace qvtr::api;
using qvtr::DeviceAccess;
using qvtr::DeviceAttr;
using qvtr::DeviceModel;
using qvtr::LogMessage;
using enum qvtr::ApiErrorCode;
using enum qvtr::LogLevel;

// The count QVTR_DAL_GetSupportedMikrobusSlots reports; it is fixed here and not read from the
// board.
constexpr uint8_t kMikrobusSlots = 2;
// Bounds reported by QVTR_DAL_GetSpiBaudRange without asking the board.
constexpr int32_t kSpiBaudMin = 1;
constexpr int32_t kSpiBaudMax = 100000000;
// The bit resolution that Verdict demands for MCU-simulated mode; any other resolution makes that
// mode unsupported.
constexpr uint8_t kMcuSimBits = 16;

// Holds the ksps array handed out by QVTR_DAL_GetSupportedKsps, so the pointer outlives the call.
ArraySnapshot<int32_t> g_kspsSnapshot;

// The body with the active model and attributes; API_ERR_INVALID_REQUEST when the catalogue has none.
template <typename Body>
ApiErrorCode WithModel(const char* exportName, Body body) {
    // A missing active model ends the call with API_ERR_INVALID_REQUEST before the body runs, so
    // every body can use the model reference.
    return WithRoot(exportName, [&](DeviceAccess& root) -> ApiErrorCode {
        std::shared_ptr<DeviceModel> model = ActiveModel(root);
        if (model == nullptr) return API_ERR_INVALID_REQUEST;
        return body(root, *model);
    });
}

// The body after the guards of every request to the board.
template <typename Body>
ApiErrorCode WithBoardLink(const char* exportName, Body body) {
    return WithRoot(exportName, [&](DeviceAccess& root) -> ApiErrorCode {
        // CheckBoardLink goes first; when it fails its code is returned and the controller is not
        // touched.
        if (int32_t code = CheckBoardLink(root); code != API_OK) return code;
        return body(root.Ctrl());
    });
}

// The board's guards, then the controller's setter.
int32_t SetRateCodeOnBoard(DeviceAccess& root, uint32_t rateCode) {
    // Shared by the rate-code and ksps setters, so both reach the controller through the same
    // guard.
    if (int32_t code = CheckBoardLink(root); code != API_OK) return code;
    return root.Ctrl().SetQvtrSampleRate(rateCode);
}

// Ranks the configuration in a fixed order, and the first failing check decides. The checks are:
// no reported mode, a mode not in the family's list, MCU-simulated mode at the wrong bit
// resolution, a mode outside the three accepted ones, and no reported rate. Last comes whether the
// model supports the rate for that mode.
int32_t Verdict(const DeviceModel& model, const qvtr::FamilyEntry* family) {
    const int32_t mode = model.GetOpMode();
    if (mode == 0) return QVTR_CONFIG_NOT_REPORTED;
    bool listed = false;
    // The scan stops after kFamilyOpModesReported entries or at the first zero entry, whichever
    // comes first. With no active family nothing is listed, so every nonzero mode is unsupported.
    // listed stays true once a match is found.
    for (int i = 0; family != nullptr && i < qvtr::kFamilyOpModesReported && family->opModes[i] != 0; ++i) {
        listed = listed || family->opModes[i] == mode;
    }
    if (!listed) return QVTR_CONFIG_MODE_UNSUPPORTED;
    if (mode == QVTR_DOP_MCU_SIM && model.Attr().GetBitResolution() != kMcuSimBits) return QVTR_CONFIG_MODE_UNSUPPORTED;
    // A mode can be listed by the family and still be rejected here if it is not one of these
    // three.
    if (mode != QVTR_DOP_MCU_SIM && mode != QVTR_DOP_FW_ACQ_SPI && mode != QVTR_DOP_GEN_SPI) {
        return QVTR_CONFIG_MODE_UNSUPPORTED;
    }
    const int32_t sps = model.GetSampleRate();
    // A negative rate counts as not reported rather than as a rate. For example, with FW_ACQ_SPI
    // listed and a rate reported, IsSampleRateSupported alone decides between VALID and
    // RATE_UNSUPPORTED.
    if (sps < 0) return QVTR_CONFIG_NOT_REPORTED;
    return model.IsSampleRateSupported(mode, static_cast<uint32_t>(sps)) ? QVTR_CONFIG_VALID
                                                                         : QVTR_CONFIG_RATE_UNSUPPORTED;
}

}  // namespace

extern "C" {

QVTR_DAL_API ApiErrorCode QVTR_DAL_SetDeviceOpMode(QVTR_OperationMode mode) {
    Trace("QVTR_DAL_SetDeviceOpMode: device opMode = %d", mode);
    return WithBoardLink("QVTR_DAL_SetDeviceOpMode",
                         [&](qvtr::DeviceCtrl& ctrl) -> ApiErrorCode { return ctrl.SetDeviceOpMode(mode); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_SetActiveMikrobusSlot(uint8_t slot) {
    Trace("QVTR_DAL_SetActiveMikrobusSlot: mikroBUS slot = %d", slot);
    return WithRoot("QVTR_DAL_SetActiveMikrobusSlot", [&](DeviceAccess& root) -> ApiErrorCode {
        if (int32_t code = CheckBoardLink(root); code != API_OK) return code;
        int32_t code = root.Ctrl().SetActiveMikrobusSlot(slot);
        // The three listed refusals return quietly; any other failing code is logged with its
        // value before being returned.
        if (code != API_OK && code != API_ERR_INVALID_INPUT && code != API_ERR_INVALID_REQUEST &&
            code != API_ERR_DATA_NOT_AVAILABLE) {
            LogMessage(LOG_ERROR, "Slot select failed with code: %d", code);
        }
        return code;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_SetMcuSimulatedWaveform(int32_t waveform) {
    Trace("QVTR_DAL_SetMcuSimulatedWaveform: waveform = %d", waveform);
    return WithBoardLink("QVTR_DAL_SetMcuSimulatedWaveform",
                         [&](qvtr::DeviceCtrl& ctrl) -> ApiErrorCode { return ctrl.SetMcuSimWaveform(waveform); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_SetQvtrSampleRate(uint32_t rateCode) {
    Trace("QVTR_DAL_SetQvtrSampleRate: sampleRate = %d", static_cast<int32_t>(rateCode));
    return WithRoot("QVTR_DAL_SetQvtrSampleRate",
                    [&](DeviceAccess& root) -> ApiErrorCode { return SetRateCodeOnBoard(root, rateCode); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_SetKspsSampleRate(uint32_t ksps) {
    Trace("QVTR_DAL_SetKspsSampleRate: sampleRate = %d ksps", static_cast<int32_t>(ksps));
    return WithRoot("QVTR_DAL_SetKspsSampleRate", [&](DeviceAccess& root) -> ApiErrorCode {
        std::shared_ptr<DeviceAttr> attr = ActiveAttr(root);
        // The ksps value is turned into a rate code through the active attributes, and without
        // them the code is 0. Either way it goes to the same guarded setter, and the second trace
        // shows the converted code.
        const uint32_t rateCode = attr != nullptr ? attr->ConvertKspsToQvtr(ksps) : 0;
        Trace("QVTR_DAL_SetQvtrSampleRate: sampleRate = %d", static_cast<int32_t>(rateCode));
        return SetRateCodeOnBoard(root, rateCode);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_SetBoardConfig(BoardConfig config) {
    Trace("QVTR_DAL_SetBoardConfig");
    return WithBoardLink("QVTR_DAL_SetBoardConfig", [&](qvtr::DeviceCtrl& ctrl) -> ApiErrorCode {
        // The three fields of the struct go to the controller in one call.
        return ctrl.SetBoardConfig(config.operationMode, config.sampleRateCode, config.mcuSimWaveform);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetActiveMikrobusSlot(uint8_t* slot) {
    Trace("QVTR_DAL_GetActiveMikrobusSlot");
    if (slot == nullptr) return RefuseNull("QVTR_DAL_GetActiveMikrobusSlot");
    *slot = 0;
    return WithModel("QVTR_DAL_GetActiveMikrobusSlot", [&](DeviceAccess&, DeviceModel& model) -> ApiErrorCode {
        const int32_t mode = model.GetOpMode();
        if (mode == QVTR_DOP_UNKNOWN) return API_ERR_DATA_NOT_AVAILABLE;
        // An unknown mode means nothing is reported yet, and MCU-simulated mode is refused. A slot
        // of 0 still counts as not available, even though it has been written out.
        if (mode == QVTR_DOP_MCU_SIM) return API_ERR_INVALID_REQUEST;
        *slot = model.GetActiveSlot();
        return *slot == 0 ? API_ERR_DATA_NOT_AVAILABLE : API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSupportedMikrobusSlots(uint8_t* count) {
    Trace("QVTR_DAL_GetSupportedMikrobusSlots");
    if (count == nullptr) return RefuseNull("QVTR_DAL_GetSupportedMikrobusSlots");
    *count = kMikrobusSlots;
    return API_OK;
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetDeviceOpMode(int32_t* mode) {
    Trace("QVTR_DAL_GetDeviceOpMode");
    if (mode == nullptr) return RefuseNull("QVTR_DAL_GetDeviceOpMode");
    return WithModel("QVTR_DAL_GetDeviceOpMode", [&](DeviceAccess&, DeviceModel& model) -> ApiErrorCode {
        *mode = model.GetOpMode();
        // The mode is written even when it is unknown; only the status says it is not available.
        return *mode == QVTR_DOP_UNKNOWN ? API_ERR_DATA_NOT_AVAILABLE : API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetMcuSimulatedWaveform(int32_t* waveform) {
    Trace("QVTR_DAL_GetMcuSimulatedWaveform");
    if (waveform == nullptr) return RefuseNull("QVTR_DAL_GetMcuSimulatedWaveform");
    return WithModel("QVTR_DAL_GetMcuSimulatedWaveform", [&](DeviceAccess&, DeviceModel& model) -> ApiErrorCode {
        const int32_t mode = model.GetOpMode();
        if (mode == QVTR_DOP_UNKNOWN) return API_ERR_DATA_NOT_AVAILABLE;
        // The waveform is answered only in MCU-simulated mode. In any other known mode the call
        // returns API_ERR_INVALID_REQUEST and *waveform is left as it was.
        if (mode != QVTR_DOP_MCU_SIM) return API_ERR_INVALID_REQUEST;
        *waveform = model.GetMcuSimWaveform();
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetQvtrSampleRate(int32_t* rateCode) {
    Trace("QVTR_DAL_GetQvtrSampleRate");
    if (rateCode == nullptr) return RefuseNull("QVTR_DAL_GetQvtrSampleRate");
    return WithModel("QVTR_DAL_GetQvtrSampleRate", [&](DeviceAccess&, DeviceModel& model) -> ApiErrorCode {
        uint32_t ksps = 0;
        int32_t code = model.GetMetadataKsps(ksps);
        // These two codes are returned without logging; any other failure is logged first.
        if (code == API_ERR_INVALID_REQUEST || code == API_ERR_DATA_NOT_AVAILABLE) return code;
        if (code != API_OK) {
            LogMessage(LOG_ERROR, "QVTR_DAL_GetQvtrSampleRate failed...");
            return code;
        }
        *rateCode = static_cast<int32_t>(model.Attr().ConvertKspsToQvtr(ksps));
        // A conversion result of 0 means the ksps has no rate code. *rateCode is then 0, an error
        // naming the ksps is logged, and API_ERR_NOT_SUPPORTED is returned.
        if (*rateCode != 0) return API_OK;
        LogMessage(LOG_ERROR, "Invalid sample rate: %d Ksps (is not supported)", static_cast<int32_t>(ksps));
        return API_ERR_NOT_SUPPORTED;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetKspsSampleRate(int32_t* ksps) {
    Trace("QVTR_DAL_GetKspsSampleRate");
    if (ksps == nullptr) return RefuseNull("QVTR_DAL_GetKspsSampleRate");
    *ksps = 0;
    return WithModel("QVTR_DAL_GetKspsSampleRate", [&](DeviceAccess&, DeviceModel& model) -> ApiErrorCode {
        int32_t value = 0;
        int32_t code = model.GetKspsSampleRate(value);
        // A value flagged API_WARN_INACCURATE is still handed out along with the warning. Only
        // codes other than OK, that warning and API_ERR_DATA_NOT_AVAILABLE are logged.
        if (code == API_OK || code == API_WARN_INACCURATE) *ksps = value;
        if (code != API_OK && code != API_WARN_INACCURATE && code != API_ERR_DATA_NOT_AVAILABLE) {
            LogMessage(LOG_ERROR, "QVTR_DAL_GetKspsSampleRate failed...");
        }
        return code;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSupportedKsps(const int32_t** ksps, int32_t* count) {
    if (AnyNull(ksps, count)) return RefuseNull("QVTR_DAL_GetSupportedKsps");
    // Inside the body the snapshot is first handed an empty array, so any later refusal leaves the
    // caller with a count of 0 instead of an earlier list. A missing model returns before that and
    // leaves both outputs as they were.
    return WithModel("QVTR_DAL_GetSupportedKsps", [&](DeviceAccess&, DeviceModel& model) -> ApiErrorCode {
        *ksps = g_kspsSnapshot.Hand({}, *count);
        const int32_t mode = model.GetOpMode();
        if (mode == QVTR_DOP_UNKNOWN) {
            LogMessage(LOG_INFO,
                       "Data not available: the current device operation mode is not yet available to get ksps "
                       "supported by active device and operation mode");
            return API_ERR_DATA_NOT_AVAILABLE;
        }
        std::span<const uint32_t> codes = model.Attr().GetSupportedQvtrSampleRates(mode);
        // An op mode with no rate codes is refused. Otherwise each code is converted to ksps in
        // the order the attributes list them, and the new array replaces the empty one.
        if (codes.empty()) return API_ERR_INVALID_REQUEST;
        std::vector<int32_t> rates;
        for (uint32_t code : codes) rates.push_back(model.Attr().ConvertQvtrToKsps(code));
        *ksps = g_kspsSnapshot.Hand(std::move(rates), *count);
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSampleRate(int32_t* sampleRate) {
    if (sampleRate == nullptr) return RefuseNull("QVTR_DAL_GetSampleRate");
    *sampleRate = 0;
    return WithModel("QVTR_DAL_GetSampleRate", [&](DeviceAccess&, DeviceModel& model) -> ApiErrorCode {
        const int32_t value = model.GetSampleRate();
        // A negative value from the model is returned as the status itself, with *sampleRate left
        // at 0.
        if (value < 0) return value;
        *sampleRate = value;
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_ValidateDeviceConfiguration(int32_t* verdict) {
    if (verdict == nullptr) return RefuseNull("QVTR_DAL_ValidateDeviceConfiguration");
    // The call succeeds whenever a model exists, and the verdict carries the outcome, so API_OK
    // can come with a verdict of unsupported or not reported.
    return WithModel("QVTR_DAL_ValidateDeviceConfiguration",
                     [&](DeviceAccess& root, DeviceModel& model) -> ApiErrorCode {
                         *verdict = Verdict(model, root.Catalogue().GetActiveFamily());
                         return API_OK;
                     });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_SetSpiBaudrate(int32_t baudrate) {
    return WithBoardLink("QVTR_DAL_SetSpiBaudrate",
                         [&](qvtr::DeviceCtrl& ctrl) -> ApiErrorCode { return ctrl.SetSpiBaudrate(baudrate); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSpiBaudrate(int32_t* baudrate) {
    if (baudrate == nullptr) return RefuseNull("QVTR_DAL_GetSpiBaudrate");
    return WithRoot("QVTR_DAL_GetSpiBaudrate", [&](DeviceAccess& root) -> ApiErrorCode {
        // For example, a value of -5 gives *baudrate 0 and a return of -5; any value of 0 or more
        // is the clock, and the call answers API_OK.
        const int32_t value = root.Ctrl().GetSpiBaudrate();
        // A refusal is a status, never a clock.
        *baudrate = value < 0 ? 0 : value;
        return value < 0 ? value : API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_GetSpiBaudRange(int32_t* minimum, int32_t* maximum) {
    // Answered from the constants above without entering WithRoot, so no board or root is
    // consulted.
    if (AnyNull(minimum, maximum)) return RefuseNull("QVTR_DAL_GetSpiBaudRange");
    *minimum = kSpiBaudMin;
    *maximum = kSpiBaudMax;
    return API_OK;
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_ReadRegister(uint32_t address, uint32_t widthBits, int32_t* value) {
    if (value == nullptr) return RefuseNull("QVTR_DAL_ReadRegister");
    return WithBoardLink("QVTR_DAL_ReadRegister", [&](qvtr::DeviceCtrl& ctrl) -> ApiErrorCode {
        // The controller writes the register value through the reference to *value.
        return ctrl.ReadRegister(address, widthBits, *value);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_WriteRegister(uint32_t address, uint32_t widthBits, uint32_t value) {
    return WithBoardLink("QVTR_DAL_WriteRegister", [&](qvtr::DeviceCtrl& ctrl) -> ApiErrorCode {
        // widthBits and value are handed on unchanged, and the controller's code is the answer.
        return ctrl.WriteRegister(address, widthBits, value);
    });
}

}  // extern "C"
