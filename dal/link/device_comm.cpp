#include "dal/link/device_comm.h"

#include "dal/core/catalog/device_manager.h"

namespace qvtr {

DeviceComm::DeviceComm(TcpBridge* serviceClient, DeviceManager* catalogue)
    : serviceClient_(serviceClient), catalogue_(catalogue), ring_(kRingBufferCapacity) {
    if (catalogue_ != nullptr) {
        auto attr = catalogue_->GetActiveAttr();
        if (attr && attr->GetBytesPerSample() > 0) ring_.SetUnitSize(attr->GetBytesPerSample());
    }
    pumpTimer_.SetName("Tx dev comm");
    pumpTimer_.SetDescription("Tx Device communication");
    pumpTimer_.Start(kPumpTickMs);
}

DeviceComm::~DeviceComm() {
    StopPump(true);
    ClearQueue();
}

void DeviceComm::ClearQueue() { queue_.Flush(); }

void DeviceComm::PurgeRequests(int32_t type) { queue_.Purge(type); }

void DeviceComm::StopPump(bool wait) {
    if (pumpTaskId_ != 0) {
        pumpTimer_.DisableTimer(pumpTaskId_);
        if (wait) pumpTimer_.WaitWhileInCallback(pumpTaskId_);
    }
    pumpTimer_.Stop(wait);
}

}  // namespace qvtr
