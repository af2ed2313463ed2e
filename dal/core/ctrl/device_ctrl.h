// The scheduler and acquisition controller of the library: its timer sets, and later its
// periodic tasks, workers, analysis engines and acquisition guards.
#pragma once

#include "dal/core/timer/timer.h"

namespace qvtr {

class DeviceComm;
class DeviceManager;

inline constexpr int32_t kKeepAliveTickMs = 300;
inline constexpr int32_t kDataTickMs = 2;
inline constexpr int32_t kAttachedDevicesTickMs = 1000;
inline constexpr int32_t kFastExternalTickMs = 5;
inline constexpr int32_t kSlowExternalTickMs = 50;

class DeviceCtrl {
public:
    // The request layer is not owned and outlives the controller. No timer thread runs yet.
    explicit DeviceCtrl(DeviceComm* comm);
    // Stops every timer thread that still runs and waits until each has ended.
    virtual ~DeviceCtrl();

    DeviceCtrl(const DeviceCtrl&) = delete;
    DeviceCtrl& operator=(const DeviceCtrl&) = delete;

    DeviceComm* Comm() const { return comm_; }
    DeviceManager* Catalogue() const { return catalogue_; }

    Timer& KeepAliveTimer() { return keepAliveTimer_; }
    Timer& DataTimer() { return dataTimer_; }
    Timer& AttachedDevicesTimer() { return attachedDevicesTimer_; }
    Timer& FastExternalTimer() { return fastExternalTimer_; }
    Timer& SlowExternalTimer() { return slowExternalTimer_; }

    // Stops the periodic update of attached devices (with wait: until its thread has ended).
    void StopAttachedDevicesUpdate(bool wait);
    // Stops every timer thread (with wait: until each has ended).
    void StopTimers(bool wait);

private:
    DeviceComm* comm_;
    DeviceManager* catalogue_;
    Timer keepAliveTimer_;
    Timer dataTimer_;
    Timer attachedDevicesTimer_;
    Timer fastExternalTimer_;
    Timer slowExternalTimer_;
};

}  // namespace qvtr
