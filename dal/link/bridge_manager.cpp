/*
 * Picks one bridge class from an operation mode and the catalogue's active part family, creates
 * each bridge once, and keeps it in a cache keyed by mode * 1000 + family. A slot per mode
 * remembers the bridge last resolved for that mode, and active_ is the one bridge in use. Select
 * and the constructor empty the request queue before they change active_. SelectFromFirstMetadata
 * may choose the bridge only until a caller selects one, which sets callerSelected_ until
 * OnDeviceConnected clears it, and never while the HTTP client is active. ActivateHttpClient saves
 * the previous bridge so that RestoreAfterHttp can put it back.
 */
#include "dal/link/bridge_manager.h"

#include <typeinfo>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/device_comm.h"
#include "dal/link/fw_bridge.h"
#include "dal/link/fw_bridge_74x0.h"
#include "dal/link/http_client.h"
#include "dal/link/operation_mode.h"
#include "dal/link/spi_bridge.h"
#include "dal/link/spi_bridge_82xx.h"
#include "dal/link/spi_bridge_dac.h"

namespace qvtr {

namespace {

constexpr int32_t kFamilySar = 0;
constexpr int32_t kFamilyDeltaSigma = 1;
constexpr int32_t kFamilyDacB = 2;
constexpr int32_t kFamilyDacD = 3;

}  // namespace

BridgeManager::BridgeManager(DeviceComm& comm, DeviceManager& catalogue) : comm_(comm), catalogue_(catalogue) {
    httpClient_ = std::make_unique<HTTPClient>(comm_, catalogue_);
    // SlotBridgeFor takes lock_ itself, so it runs before the guard below; std::mutex is not
    // recursive.
    AbstractBridge* initial = SlotBridgeFor(dop_fw_acq_spi);
    comm_.ClearQueue();
    std::lock_guard<std::mutex> guard(lock_);
    active_ = initial;
}

BridgeManager::~BridgeManager() {
    httpClient_.reset();
    cache_.clear();
}

// Looks in three places in turn. A slot that already holds exactly this class (typeid, not a
// base-class match) is reused even if another family's key created it. Otherwise the cached bridge
// under the key is used. Otherwise a new bridge is built, given its mode and board opmode byte,
// and cached. The cache owns every bridge; slots only point into it.
template <class Bridge>
AbstractBridge* BridgeManager::GetOrCreate(int32_t mode, int32_t key, AbstractBridge*& slot) {
    if (slot != nullptr && typeid(*slot) == typeid(Bridge)) {
        return slot;
    }
    auto found = cache_.find(key);
    if (found != cache_.end()) {
        slot = found->second.get();
        return slot;
    }
    auto bridge = std::make_unique<Bridge>(comm_, catalogue_);
    bridge->SetOperationMode(mode, OperationModeToBoardOpmode(mode));
    slot = bridge.get();
    cache_.emplace(key, std::move(bridge));
    return slot;
}

AbstractBridge* BridgeManager::GetFwBridge74x0(int32_t mode, int32_t key, AbstractBridge*& slot) {
    return GetOrCreate<FwBridge_74x0>(mode, key, slot);
}

AbstractBridge* BridgeManager::GetFwBridge(int32_t mode, int32_t key, AbstractBridge*& slot) {
    return GetOrCreate<FwBridge>(mode, key, slot);
}

AbstractBridge* BridgeManager::GetSpiBridge82xx(int32_t mode, int32_t key, AbstractBridge*& slot) {
    return GetOrCreate<SPIBridge_82xx>(mode, key, slot);
}

AbstractBridge* BridgeManager::GetSpiBridgeDac(int32_t mode, int32_t key, AbstractBridge*& slot) {
    return GetOrCreate<SPIBridge_dac>(mode, key, slot);
}

AbstractBridge* BridgeManager::GetSpiBridge(int32_t mode, int32_t key, AbstractBridge*& slot) {
    return GetOrCreate<SPIBridge>(mode, key, slot);
}

AbstractBridge* BridgeManager::SlotBridgeFor(int32_t mode) {
    const int32_t family = catalogue_.GetActiveFamilyId();
    // Keys stay distinct while the family id is below 1000: families 0 to 3 of one mode give
    // mode*1000+0 to mode*1000+3.
    const int32_t key = mode * 1000 + family;
    std::lock_guard<std::mutex> guard(lock_);
    switch (mode) {
        case dop_mcu_sim:
            // The SAR family gets the 74x0 firmware bridge, and every other family gets the
            // generic firmware bridge. The same split holds for dop_fw_acq_spi below.
            return family == kFamilySar ? GetFwBridge74x0(mode, key, mcuSimSlot_) : GetFwBridge(mode, key, mcuSimSlot_);
        case dop_fw_acq_spi:
            return family == kFamilySar ? GetFwBridge74x0(mode, key, fwAcqSpiSlot_)
                                        : GetFwBridge(mode, key, fwAcqSpiSlot_);
        case dop_gen_spi:
            // Delta-sigma parts get the 82xx SPI bridge, both DAC families share the DAC bridge,
            // and the rest get the generic SPI bridge.
            if (family == kFamilyDeltaSigma) {
                return GetSpiBridge82xx(mode, key, genSpiSlot_);
            }
            if (family == kFamilyDacB || family == kFamilyDacD) {
                return GetSpiBridgeDac(mode, key, genSpiSlot_);
            }
            return GetSpiBridge(mode, key, genSpiSlot_);
        // Any other mode, dop_unknown included, has no bridge.
        default: return nullptr;
    }
}

int32_t BridgeManager::select_active_bridge(int32_t mode) { return Select(mode, true); }

int32_t BridgeManager::FollowActivePart(int32_t mode) { return Select(mode, false); }

// A mode value inside the range that matches no case in SlotBridgeFor also ends as
// API_ERR_NOT_SUPPORTED, through the null check.
int32_t BridgeManager::Select(int32_t mode, bool byCaller) {
    if (mode == dop_unknown) {
        return API_ERR_OPMODE_NOT_INITIALIZED;
    }
    if (mode < dop_unknown || mode > dop_gen_spi) {
        return API_ERR_NOT_SUPPORTED;
    }
    AbstractBridge* bridge = SlotBridgeFor(mode);
    if (bridge == nullptr) {
        return API_ERR_NOT_SUPPORTED;
    }
    // Requests posted for the previous bridge are dropped before the new one becomes active.
    comm_.ClearQueue();
    std::lock_guard<std::mutex> guard(lock_);
    active_ = bridge;
    if (byCaller) callerSelected_ = true;
    return API_OK;
}

// Unlike Select, this leaves the queue alone. The lock is released around SlotBridgeFor, which
// locks too, so the condition is checked again afterwards. A caller selection or an HTTP session
// that began in between still wins.
void BridgeManager::SelectFromFirstMetadata(int32_t mode) {
    if (mode <= dop_unknown || mode > dop_gen_spi) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (callerSelected_ || (active_ != nullptr && active_ == httpClient_.get())) {
            return;
        }
    }
    AbstractBridge* bridge = SlotBridgeFor(mode);
    if (bridge == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (!callerSelected_ && active_ != httpClient_.get()) {
        active_ = bridge;
    }
}

void BridgeManager::OnDeviceConnected() {
    std::lock_guard<std::mutex> guard(lock_);
    callerSelected_ = false;
}

AbstractBridge* BridgeManager::GetActiveBridge() {
    std::lock_guard<std::mutex> guard(lock_);
    return active_;
}

// Activating twice does not overwrite beforeHttp_ with the HTTP client itself.
int32_t BridgeManager::ActivateHttpClient() {
    if (!httpClient_) {
        return API_ERR_NOT_SUPPORTED;
    }
    comm_.ClearQueue();
    std::lock_guard<std::mutex> guard(lock_);
    if (active_ != httpClient_.get()) {
        beforeHttp_ = active_;
        active_ = httpClient_.get();
    }
    return API_OK;
}

void BridgeManager::RestoreAfterHttp() {
    std::lock_guard<std::mutex> guard(lock_);
    if (httpClient_ && active_ == httpClient_.get()) {
        // Falls back to the firmware-acquisition slot, which the constructor always fills.
        active_ = beforeHttp_ != nullptr ? beforeHttp_ : fwAcqSpiSlot_;
    }
    beforeHttp_ = nullptr;
}

}  // namespace qvtr
