// Creates the bridges on first use, keeps them for reuse and holds the one active bridge through
// which every device operation goes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace qvtr {

class AbstractBridge;
class DeviceComm;
class DeviceManager;

class BridgeManager {
public:
    BridgeManager(DeviceComm& comm, DeviceManager& catalogue);
    BridgeManager(const BridgeManager&) = delete;
    BridgeManager& operator=(const BridgeManager&) = delete;
    virtual ~BridgeManager();

    // A caller's choice of mode: 0, API_ERR_OPMODE_NOT_INITIALIZED (no mode) or API_ERR_NOT_SUPPORTED (no
    // bridge serves it). Empties the queue.
    int32_t select_active_bridge(int32_t mode);
    // The same mode served by the bridge of a newly selected part's family. Not a choice of mode:
    // until the board's first metadata report, that report may still choose the bridge.
    int32_t FollowActivePart(int32_t mode);
    // The board's mode from its first metadata report. Ignored once a caller chose a bridge since
    // the last connect; keeps what callers queued.
    void SelectFromFirstMetadata(int32_t mode);
    // A new board connection: the first metadata report may choose the bridge again.
    void OnDeviceConnected();

    // The pointer stays valid until the manager is destroyed; call it without holding any lock.
    AbstractBridge* GetActiveBridge();

    // The HTTP session: API_ERR_NOT_SUPPORTED when there is no HTTP client. Closing the session gives back
    // the bridge that was active before it.
    int32_t ActivateHttpClient();
    void RestoreAfterHttp();
    AbstractBridge* GetHttpClient() const { return httpClient_.get(); }

    AbstractBridge* GetFwBridge74x0(int32_t mode, int32_t key, AbstractBridge*& slot);
    AbstractBridge* GetFwBridge(int32_t mode, int32_t key, AbstractBridge*& slot);
    AbstractBridge* GetSpiBridge82xx(int32_t mode, int32_t key, AbstractBridge*& slot);
    AbstractBridge* GetSpiBridgeDac(int32_t mode, int32_t key, AbstractBridge*& slot);
    AbstractBridge* GetSpiBridge(int32_t mode, int32_t key, AbstractBridge*& slot);

private:
    template <class Bridge>
    AbstractBridge* GetOrCreate(int32_t mode, int32_t key, AbstractBridge*& slot);
    // Fills the slot of the mode for the active family; the slot, or null when no class serves it.
    AbstractBridge* SlotBridgeFor(int32_t mode);
    int32_t Select(int32_t mode, bool byCaller);

    DeviceComm& comm_;
    DeviceManager& catalogue_;
    AbstractBridge* active_ = nullptr;
    AbstractBridge* fwAcqSpiSlot_ = nullptr;
    AbstractBridge* mcuSimSlot_ = nullptr;
    AbstractBridge* genSpiSlot_ = nullptr;
    AbstractBridge* beforeHttp_ = nullptr;
    bool callerSelected_ = false;
    std::unique_ptr<AbstractBridge> httpClient_;
    // Guards the active pointer, the slots and the cache; never held while a bridge runs.
    std::mutex lock_;
    std::map<int32_t, std::unique_ptr<AbstractBridge>> cache_;
};

}  // namespace qvtr
