#include "dal/core/root/device_access.h"

#include <cstdlib>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/link/device_comm.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/tcpbr_logger.h"

#ifndef VRL_DEFAULT_HOME
#define VRL_DEFAULT_HOME "/usr/local"
#endif

namespace qvtr {
namespace {

std::string InstallFolderFromEnvironment() {
    const char* home = std::getenv("VARNELLO_HOME");
    return home != nullptr && *home != '\0' ? std::string(home) : std::string(VRL_DEFAULT_HOME);
}

}  // namespace

DeviceAccess::DeviceAccess() {
    serviceClient_ = std::make_unique<TcpBridge>(this);
    logAdapter_ = std::make_unique<TcpbrLogger>();
    serviceClient_->SetLogger(logAdapter_.get());
    catalogue_ = std::make_unique<DeviceManager>();  // selects the default part
    comm_ = std::make_unique<DeviceComm>(serviceClient_.get(), catalogue_.get());
    ctrl_ = std::make_unique<DeviceCtrl>(comm_.get());
    installFolder_ = InstallFolderFromEnvironment();
    binFolder_ = installFolder_ + "/bin";
    serviceStartCommand_ = binFolder_ + "/start_service";
}

DeviceAccess::~DeviceAccess() {
    ctrl_.reset();
    comm_.reset();
    catalogue_.reset();
    serviceClient_.reset();
    logAdapter_.reset();
}

// The service client forgets host and device after this, so the model starts afresh. Stopping a
// running continuous acquisition first comes with the acquisition controller.
void DeviceAccess::ConnectionLost() {
    if (auto model = catalogue_->GetActiveModel()) {
        model->Snapshot();
        model->Reset();
    }
}

void DeviceAccess::TxStatus(const TransactionStatus*) {}

void DeviceAccess::RxStatus(const TransactionStatus*) {}

void DeviceAccess::RequestComplete(const TransactionStatus* status) {
    if (status != nullptr && comm_) comm_->OnReply(*status);
}

void DeviceAccess::StopAllWorkers(bool wait) {
    ctrl_->StopAttachedDevicesUpdate(wait);
    comm_->StopPump(wait);
}

}  // namespace qvtr
