// The controller's board settings: operation mode, the settings the active bridge carries to the
// board, chip registers, and the part selection that the bridge must follow.

#include <memory>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/board_config.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/device_comm.h"

namespace qvtr {

// The releasing state of the bridge also counts as an acquisition, through IsAcquisitionOngoing.
int32_t DeviceCtrl::CheckNoAcquisition() {
    if (!IsAcquisitionOngoing()) return API_OK;
    LogMessage(LOG_DEBUG, "Request rejected because samples acquisition is ongoing");
    return API_ERR_ACQUISITION_ONGOING;
}

bool DeviceCtrl::IsInjectionBusy() {
    AbstractBridge* bridge = ActiveBridge();
    // Busy while injection runs, or while the bridge is still releasing an injection that has
    // already stopped.
    return IsInjectionRunning() || (bridge != nullptr && bridge->IsInjectionReleasing());
}

bool DeviceCtrl::IsAcquisitionReleasing() {
    AbstractBridge* bridge = ActiveBridge();
    return bridge != nullptr && bridge->IsAcquisitionReleasing();
}

int32_t DeviceCtrl::SetDeviceOpMode(int32_t mode) {
    int32_t code = API_OK;
    SettingClaim setting = ClaimSetting(code);
    if (!setting) return code;
    // The mode may not change during any acquisition. The comm queue is cleared before the bridge
    // is switched, so queued requests do not reach the new bridge.
    code = CheckNoAcquisition();
    if (code != API_OK) return code;
    BridgeManager& bridges = comm_.Bridges();
    comm_.ClearQueue();
    code = bridges.select_active_bridge(mode);
    if (code != API_OK) {
        LogMessage(LOG_ERROR, "select_active_bridge failed with code: %d", code);
        return code;
    }
    AbstractBridge* bridge = bridges.GetActiveBridge();
    code = bridge != nullptr ? bridge->activate_bridge_mode() : API_ERR_OPMODE_NOT_INITIALIZED;
    if (code != API_OK) {
        LogMessage(LOG_ERROR, "Request activate_bridge_mode failed with code: %d", code);
        return code;
    }
    return API_OK;
}

int32_t DeviceCtrl::SetMcuSimWaveform(int32_t waveform) {
    // The waveform shapes the samples that a single shot in MCU simulation reads.
    int32_t code = API_OK;
    SettingClaim setting = ClaimSetting(code);
    if (!setting) return code;
    AbstractBridge* bridge = ActiveBridge();
    if (bridge == nullptr) return API_ERR_OPMODE_NOT_INITIALIZED;
    code = bridge->SetMcuSimWaveform(waveform);
    if (code != API_OK) LogMessage(LOG_ERROR, "Request set mcu simulated waveform failed with code: %d", code);
    return code;
}

int32_t DeviceCtrl::SetBoardConfig(int32_t operationMode, int32_t sampleRateCode, int32_t mcuSimWaveform) {
    int32_t code = API_OK;
    SettingClaim setting = ClaimSetting(code);
    if (!setting) return code;
    AbstractBridge* bridge = ActiveBridge();
    if (bridge == nullptr) return API_ERR_OPMODE_NOT_INITIALIZED;
    // Metadata is requested right after the configuration, so the model reflects what the board
    // now reports. A failed configuration returns before that request.
    code = bridge->SetBoardConfig(BoardConfig{operationMode, sampleRateCode, mcuSimWaveform});
    if (code != API_OK) {
        LogMessage(LOG_ERROR, "Request set board config failed with code: %d", code);
        return code;
    }
    code = bridge->GetMetadata();
    if (code != API_OK) LogMessage(LOG_ERROR, "Request device info failed with code: %d", code);
    return code;
}

// Unlike the other setters here, this takes no setting claim and does not check for a running
// single shot.
int32_t DeviceCtrl::SetSpiBaudrate(int32_t baudrate) {
    AbstractBridge* bridge = ActiveBridge();
    return bridge != nullptr ? bridge->SetSpiBaudrate(baudrate) : API_ERR_OPMODE_NOT_INITIALIZED;
}

int32_t DeviceCtrl::GetSpiBaudrate() {
    AbstractBridge* bridge = ActiveBridge();
    // With no bridge, the error code is returned in the same value that otherwise carries the baud
    // rate.
    return bridge != nullptr ? bridge->GetSpiBaudrate() : API_ERR_INCOMPATIBLE_OPMODE;
}

int32_t DeviceCtrl::ReadRegister(uint32_t address, uint32_t widthBits, int32_t& value) {
    AbstractBridge* bridge = ActiveBridge();
    if (bridge == nullptr) return API_ERR_OPMODE_NOT_INITIALIZED;
    if (int32_t code = CheckNoAcquisition(); code != API_OK) return code;
    std::shared_ptr<DeviceModel> model = catalogue_.GetActiveModel();
    if (model == nullptr || !model->Attr().HasRegisters()) return API_ERR_INVALID_REQUEST;
    // The address and width are cut to their low 8 bits, so 0x1A3 becomes 0xA3. The value returned
    // is the one the model stores for that address after the bridge read; if the model has none,
    // value is set to 0.
    const uint8_t wireAddress = static_cast<uint8_t>(address & 0xFF);
    int32_t code = bridge->ReadRegister(wireAddress, static_cast<uint8_t>(widthBits & 0xFF));
    if (code != API_OK) return code;
    uint32_t stored = 0;
    if (!model->GetRegister(wireAddress, stored)) {
        value = 0;
        return API_ERR_UNKNOWN_VALUE;
    }
    value = static_cast<int32_t>(stored);
    return API_OK;
}

int32_t DeviceCtrl::WriteRegister(uint32_t address, uint32_t widthBits, uint32_t value) {
    AbstractBridge* bridge = ActiveBridge();
    if (bridge == nullptr) return API_ERR_OPMODE_NOT_INITIALIZED;
    if (int32_t code = CheckNoAcquisition(); code != API_OK) return code;
    std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    if (attr == nullptr || !attr->HasRegisters()) return API_ERR_INVALID_REQUEST;
    // The write is handed to the bridge with no readback through the model.
    return bridge->WriteRegister(static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(widthBits & 0xFF), value);
}

int32_t DeviceCtrl::RequestMetadata() {
    AbstractBridge* bridge = ActiveBridge();
    return bridge != nullptr ? bridge->GetMetadata() : API_ERR_OPMODE_NOT_INITIALIZED;
}

// The ring's unit and the bridge follow the part: the same operation mode, served by the new
// family's bridge.
int32_t DeviceCtrl::SelectPartNo(const char* partNo) {
    // Held while the part changes: a single shot sizes its samples by the part, so none may be
    // accepted until the switch is done.
    BusyClaim noSingleShot = singleShot_.TryClaim();
    if (!noSingleShot) return RefuseDuringSingleShot();
    int32_t code = catalogue_.SelectPartNo(partNo);
    if (code != API_OK) return code;
    std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    // The ring's unit follows the new part, so later byte-to-sample sums use the new size.
    if (attr != nullptr) comm_.Ring().SetUnitSize(attr->GetBytesPerSample());

    BridgeManager& bridges = comm_.Bridges();
    AbstractBridge* active = bridges.GetActiveBridge();
    // With no active bridge, or with the HTTP client active, the part change ends here without
    // switching bridges.
    if (active == nullptr || active == bridges.GetHttpClient()) return API_OK;
    code = bridges.FollowActivePart(active->OperationModeOf());
    if (code != API_OK) {
        LogMessage(LOG_ERROR, "select_active_bridge failed with code: %d", code);
        return code;
    }
    // Without a board there is nothing to configure; the next mode switch configures it.
    if (!IsDeviceConnected()) return API_OK;
    AbstractBridge* selected = bridges.GetActiveBridge();
    code = selected != nullptr ? selected->ConfigureSpi() : API_OK;
    // An operation mode that does not take SPI configuration counts as success.
    if (code == API_ERR_INCOMPATIBLE_OPMODE) return API_OK;
    if (code != API_OK) LogMessage(LOG_ERROR, "Request configure SPI failed with code: %d", code);
    return code;
}

RingBuffer& DeviceCtrl::Ring() { return comm_.Ring(); }

void DeviceCtrl::InstallReleaseDone(ReleaseDoneCallback callback, int32_t user) {
    comm_.InstallReleaseDone(callback, user);
}

}  // namespace qvtr
