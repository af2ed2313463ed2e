// The request layer between the library's operations and the board link: the transmit queue,
// the ring buffer of continuous data and the timer that drives the request pump.
#pragma once

#include <cstdint>

#include "dal/core/queue/message_queue.h"
#include "dal/core/ring/ring_buffer.h"
#include "dal/core/timer/timer.h"

namespace qvtr {

class DeviceManager;
class TcpBridge;

inline constexpr uint32_t kRingBufferCapacity = 100000000;
inline constexpr int32_t kPumpTickMs = 1;

class DeviceComm {
public:
    // Neither is owned; both outlive the request layer. The pump timer starts here.
    DeviceComm(TcpBridge* serviceClient, DeviceManager* catalogue);
    // Stops and joins the pump timer first, then drops what is still queued.
    virtual ~DeviceComm();

    DeviceComm(const DeviceComm&) = delete;
    DeviceComm& operator=(const DeviceComm&) = delete;

    TcpBridge* ServiceClient() const { return serviceClient_; }
    DeviceManager* Catalogue() const { return catalogue_; }
    MessageQueue& Queue() { return queue_; }
    RingBuffer& Ring() { return ring_; }
    Timer& PumpTimer() { return pumpTimer_; }
    uint32_t PumpTaskId() const { return pumpTaskId_; }

    // Drops all queued requests, or those of one type, releasing their payloads; done functions
    // of dropped requests are not called.
    void ClearQueue();
    void PurgeRequests(int32_t type);

    // Disables the pump task (with wait: until a running pass of it has finished) and stops the
    // pump timer's thread (with wait: until it has ended).
    void StopPump(bool wait);

private:
    TcpBridge* serviceClient_;
    DeviceManager* catalogue_;
    MessageQueue queue_;
    RingBuffer ring_;
    uint32_t pumpTaskId_ = 0;  // 0 until the pump task is installed
    Timer pumpTimer_;          // last member: its thread is joined before the rest goes
};

}  // namespace qvtr
