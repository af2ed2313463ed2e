#include "dal/core/ctrl/device_ctrl.h"

#include "dal/link/device_comm.h"

namespace qvtr {

DeviceCtrl::DeviceCtrl(DeviceComm* comm)
    : comm_(comm), catalogue_(comm != nullptr ? comm->Catalogue() : nullptr) {
    keepAliveTimer_.SetName("Low-Speed");
    keepAliveTimer_.SetDescription("Device connection operations");
    dataTimer_.SetName("High-Speed");
    dataTimer_.SetDescription("Data acquisition operations");
    attachedDevicesTimer_.SetName("Low-Speed");
    attachedDevicesTimer_.SetDescription("Update Attached Devices operations");
    fastExternalTimer_.SetName("High-Speed");
    fastExternalTimer_.SetDescription("Fast External Timer");
    slowExternalTimer_.SetName("Low-Speed");
    slowExternalTimer_.SetDescription("Slow External Timer");
}

DeviceCtrl::~DeviceCtrl() { StopTimers(true); }

void DeviceCtrl::StopAttachedDevicesUpdate(bool wait) { attachedDevicesTimer_.Stop(wait); }

void DeviceCtrl::StopTimers(bool wait) {
    for (Timer* t : {&keepAliveTimer_, &dataTimer_, &attachedDevicesTimer_, &fastExternalTimer_, &slowExternalTimer_}) {
        t->Stop(wait);
    }
}

}  // namespace qvtr
