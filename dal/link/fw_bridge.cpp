/*
 * Drives the board in the firmware modes. The public Post forms queue at normal priority and the
 * blocking forms wait via PostAndWait at urgent priority; both check operation mode and arguments
 * on the caller's thread first. ProcessRequest later executes each request: it fills the command
 * header, sends it as a 'w' binary command without body, then updates the model. A board config
 * travels as a heap copy, released after execution or when queueing fails.
 */
#include "dal/link/fw_bridge.h"

#include <array>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/command_header.h"
#include "dal/link/device_comm.h"
#include "dal/link/operation_mode.h"
#include "dal/link/request_type.h"

namespace qvtr {

namespace {

constexpr uint8_t kSubWaveform = 1;
constexpr uint8_t kSubSampleRate = 2;

constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

}  // namespace

// Rate codes 1 to 13 index the table at code minus 1: code 3 gives 22 and code 13 gives 120, while
// 0 or 14 give 0.
uint8_t FwBridge::RateCodeWireByte(int32_t rateCode) {
    static constexpr std::array<uint8_t, 13> kWire = {10, 20, 22, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    if (rateCode < 1 || rateCode > static_cast<int32_t>(kWire.size())) {
        return 0;
    }
    return kWire[static_cast<size_t>(rateCode - 1)];
}

uint8_t FwBridge::WaveformWireByte(int32_t waveform) {
    // Passes 1 to 4 through unchanged, so 5 goes on the wire as 0.
    return waveform >= kMcuSimWaveformFirst && waveform <= kMcuSimWaveformLast ? static_cast<uint8_t>(waveform) : 0;
}

int32_t FwBridge::activate_bridge_mode() {
    // The realtime request is posted only after the operation mode was set successfully.
    int32_t code = SetDeviceOpMode(operationMode_);
    if (code != API_OK) {
        return code;
    }
    return PostSetRealtime(kPriorityUrgent);
}

// ---------------------------------------------------------------------------------------------
// Post and wait forms.

int32_t FwBridge::CheckSlot(uint8_t slot) const {
    // Slot selection is refused in MCU simulation mode, and only slots 1 and 2 are accepted.
    if (operationMode_ == dop_mcu_sim) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    if (slot != 1 && slot != 2) {
        return API_ERR_INVALID_INPUT;
    }
    return API_OK;
}

int32_t FwBridge::PostSelectSlot(uint8_t slot) {
    int32_t code = CheckSlot(slot);
    return code != API_OK ? code : PostSimple(T(RequestType::SelectSlot), kPriorityNormal, slot);
}

int32_t FwBridge::SelectSlot(uint8_t slot) {
    int32_t code = CheckSlot(slot);
    return code != API_OK ? code : PostAndWait(T(RequestType::SelectSlot), kPriorityUrgent, slot);
}

int32_t FwBridge::CheckBoardConfig(const BoardConfig& config) {
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        return code;
    }
    // mcuSimWaveform is not checked here, so a zero waveform is refused only at execution, after
    // the rate command has gone out.
    if (config.operationMode == 0 || config.sampleRateCode == 0) {
        return API_ERR_INVALID_INPUT;
    }
    return API_OK;
}

int32_t FwBridge::PostSetBoardConfig(const BoardConfig& config) {
    int32_t code = CheckBoardConfig(config);
    if (code != API_OK) {
        return code;
    }
    // Only this queued form checks requestsDisabled_, which is reported as an incompatible
    // operation mode.
    if (requestsDisabled_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    void* copy = CopyPayload(&config, sizeof(config));
    // A zero result means nothing was queued, so the copy is released here and the call reports a
    // similar request.
    if (PostRequest(T(RequestType::SetBoardConfig), kPriorityNormal, 0, copy, &ReleasePayload, nullptr, nullptr) == 0) {
        ReleasePayload(this, copy);
        return API_ERR_SIMILAR_REQUEST;
    }
    return API_OK;
}

int32_t FwBridge::SetBoardConfig(const BoardConfig& config) {
    int32_t code = CheckBoardConfig(config);
    if (code != API_OK) {
        return code;
    }
    // The copy and ReleasePayload both go to PostAndWait; nothing is released here.
    return PostAndWait(T(RequestType::SetBoardConfig), kPriorityUrgent, 0, CopyPayload(&config, sizeof(config)),
                       &ReleasePayload);
}

int32_t FwBridge::PostSetSampleRate(uint32_t rateCode) {
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        return code;
    }
    // Only 0 is refused; codes above 13 are queued and go on the wire as 0.
    if (rateCode == 0) {
        return API_ERR_INVALID_INPUT;
    }
    return PostSimple(T(RequestType::SetSampleRate), kPriorityNormal, static_cast<int32_t>(rateCode));
}

int32_t FwBridge::SetSampleRate(uint32_t rateCode) {
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        return code;
    }
    if (rateCode == 0) {
        return API_ERR_INVALID_INPUT;
    }
    return PostAndWait(T(RequestType::SetSampleRate), kPriorityUrgent, static_cast<int32_t>(rateCode));
}

int32_t FwBridge::CheckWaveform(int32_t waveform) {
    // Waveforms apply only in MCU simulation mode. A nonzero waveform outside 1 to 4, such as 7,
    // passes and is sent as 0.
    if (operationMode_ != dop_mcu_sim) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    int32_t code = CheckOpMode();
    if (code != API_OK) {
        return code;
    }
    return waveform == 0 ? API_ERR_INVALID_INPUT : API_OK;
}

int32_t FwBridge::PostSetMcuSimWaveform(int32_t waveform) {
    int32_t code = CheckWaveform(waveform);
    return code != API_OK ? code : PostSimple(T(RequestType::SetMcuSimWaveform), kPriorityNormal, waveform);
}

int32_t FwBridge::SetMcuSimWaveform(int32_t waveform) {
    int32_t code = CheckWaveform(waveform);
    return code != API_OK ? code : PostAndWait(T(RequestType::SetMcuSimWaveform), kPriorityUrgent, waveform);
}

// ---------------------------------------------------------------------------------------------
// Execution on the pump thread.

int32_t FwBridge::ProcessRequest(TxRequest& request) {
    switch (static_cast<RequestType>(request.type)) {
        case RequestType::SetMcuSimWaveform: {
            int32_t code = SendMcuSimWaveform(request.argument);
            if (code != API_OK) {
                return code;
            }
            // The model is updated only after the command was sent successfully.
            if (auto model = Model()) {
                model->SetMcuSimWaveform(request.argument);
            }
            LogMessage(LOG_INFO, "operation succeeded: set_mcusim_waveform to %d", request.argument);
            return API_OK;
        }
        case RequestType::SetSampleRate: return set_sample_rate(request);
        case RequestType::SetBoardConfig: {
            int32_t code = set_board_config(request);
            // Released whatever the result, and nulled so the request no longer points at freed
            // memory.
            ReleasePayload(this, request.payload);
            request.payload = nullptr;
            return code;
        }
        default: return AbstractBridge::ProcessRequest(request);
    }
}

int32_t FwBridge::SendMcuSimWaveform(int32_t waveform) {
    if (waveform == 0) {
        return API_ERR_INVALID_INPUT;
    }
    auto model = Model();
    // The model's current raw mode must equal this bridge's mode byte. The command uses that byte
    // with sub-command 1 and the waveform byte as parameter 0.
    if (!model || static_cast<uint8_t>(model->GetRawOpMode()) != modeByte_) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    comm_.Header().SetControl(modeByte_, kSubWaveform);
    comm_.Header().SetParameter(0, WaveformWireByte(waveform));
    return comm_.SendBinary('w', nullptr, 0);
}

int32_t FwBridge::set_sample_rate(const TxRequest& request) {
    auto model = Model();
    // The command targets the model's current raw mode. No model or a zero mode gives 0 and the
    // not-initialized error, which also ensures model is non-null at the log call below.
    const auto target = static_cast<uint8_t>(model ? model->GetRawOpMode() : 0);
    if (target == 0) {
        return API_ERR_OPMODE_NOT_INITIALIZED;
    }
    comm_.Header().SetControl(target, kSubSampleRate);
    comm_.Header().SetParameter(0, RateCodeWireByte(request.argument));
    int32_t code = comm_.SendBinary('w', nullptr, 0);
    if (code != API_OK) {
        return code;
    }
    LogMessage(LOG_INFO, "operation succeeded (without metadata confirmation): set_sample_rate to %d ksps",
               model->Attr().ConvertQvtrToKsps(static_cast<uint32_t>(request.argument)));
    return API_OK;
}

int32_t FwBridge::set_board_config(const TxRequest& request) {
    if (request.payload == nullptr) {
        return API_ERR_INVALID_INPUT;
    }
    const BoardConfig config = *static_cast<const BoardConfig*>(request.payload);
    // The rate is sent in the configured mode, then the waveform. SendMcuSimWaveform compares
    // against the model's mode, which changes only below, so the model must already be in this
    // bridge's mode. The model is updated only when both sends succeed; a failed waveform after a
    // sent rate leaves it unchanged.
    const uint8_t target = OperationModeToBoardOpmode(config.operationMode);
    comm_.Header().SetControl(target, kSubSampleRate);
    comm_.Header().SetParameter(0, RateCodeWireByte(config.sampleRateCode));
    int32_t code = comm_.SendBinary('w', nullptr, 0);
    if (code != API_OK) {
        return code;
    }
    code = SendMcuSimWaveform(config.mcuSimWaveform);
    if (code != API_OK) {
        return code;
    }
    if (auto model = Model()) {
        model->SetRawOpMode(target);
        model->SetMcuSimWaveform(config.mcuSimWaveform);
        model->SetQvtrSampleRate(static_cast<uint32_t>(config.sampleRateCode));
    }
    LogMessage(LOG_INFO, "operation succeeded: set_board_config");
    return API_OK;
}

}  // namespace qvtr
