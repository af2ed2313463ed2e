/*
 * Builds and tears down the root's object graph and moves it between link states: a board link,
 * whose data port is requested over the service's control port, and an HTTP link whose opening and
 * closing hold httpLinkLock_. Connecting a board first drops whatever link is open, then opens the
 * board socket, records the device id, clears the request queue and starts the controller's
 * timers. A board disconnect and a lost link stop the running acquisition and injection through
 * StopDeviceActivity, then snapshot and reset the active model.
 */
#include "dal/core/root/device_access.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/tcpbr_logger.h"
#include "platform/tcp_socket.h"

#ifndef VRL_DEFAULT_HOME
#define VRL_DEFAULT_HOME "/usr/local"
#endif

namespace qvtr {
namespace {

// A variable that is set but empty counts as unset, so VARNELLO_HOME="" gives VRL_DEFAULT_HOME.
std::string InstallFolderFromEnvironment() {
    const char* home = std::getenv("VARNELLO_HOME");
    return home != nullptr && *home != '\0' ? std::string(home) : std::string(VRL_DEFAULT_HOME);
}

}  // namespace

// The order matters: comm_ is handed the service client and the catalogue, and ctrl_ is handed
// comm_, so each must exist first.
DeviceAccess::DeviceAccess() {
    serviceClient_ = std::make_unique<TcpBridge>(this);
    logAdapter_ = std::make_unique<TcpbrLogger>();
    serviceClient_->SetLogger(logAdapter_.get());
    catalogue_ = std::make_unique<DeviceManager>();  // selects the default part
    comm_ = std::make_unique<DeviceComm>(serviceClient_.get(), catalogue_.get());
    ctrl_ = std::make_unique<DeviceCtrl>(comm_.get());
    installFolder_ = InstallFolderFromEnvironment();
    // With VARNELLO_HOME=/opt/v these give /opt/v/bin and /opt/v/bin/start_service.
    binFolder_ = installFolder_ + "/bin";
    serviceStartCommand_ = binFolder_ + "/start_service";
}

DeviceAccess::~DeviceAccess() {
    // Both disconnects run before any reset, because they use ctrl_ and comm_.
    if (serviceClient_->GetControlPath().DeviceId() >= 0) DisconnectDevice(true);
    if (serviceClient_->GetDataPath().IsHttpLink()) DisconnectHttp();
    ctrl_.reset();
    comm_.reset();
    catalogue_.reset();
    serviceClient_.reset();
    logAdapter_.reset();
}

void DeviceAccess::SaveAndResetModel() {
    // Without an active model nothing happens; the snapshot is taken before the reset clears it.
    if (auto model = catalogue_->GetActiveModel()) {
        model->Snapshot();
        model->Reset();
    }
}

// The result of StopSignalInjection is ignored, so only a failed acquisition stop turns into an
// error, and in that case the injection is left running.
int32_t DeviceAccess::StopDeviceActivity() {
    if (ctrl_->IsContinuousRunning()) {
        const int32_t code = ctrl_->StopContinuousAcquisition();
        // Not running any more is what was asked for.
        if (code != API_OK && code != API_ERR_CAQ_NOT_RUNNING) return code;
    }
    if (ctrl_->IsInjectionRunning()) ctrl_->StopSignalInjection();
    return API_OK;
}

// The service client forgets host and device after this, so the model starts afresh.
void DeviceAccess::ConnectionLost() {
    // Read before LetLostHttpLinkGo, which can clear the HTTP flag, so the queue decision below
    // still sees which link was lost.
    const bool httpLink = serviceClient_->GetDataPath().IsHttpLink();
    if (httpLink) LetLostHttpLinkGo();
    // When a stop fails, the queue is kept and the model is not reset.
    if (StopDeviceActivity() != API_OK) return;
    // A dead board link runs nothing queued behind it: dropped, the clean-ups that the stops
    // just queued end the releases they stand for, which would hold the library busy until the
    // next board connect.
    if (!httpLink) comm_->ClearQueue();
    SaveAndResetModel();
}

void DeviceAccess::LetLostHttpLinkGo() {
    DataPath& data = serviceClient_->GetDataPath();
    std::lock_guard<std::mutex> guard(httpLinkLock_);
    if (!data.IsHttpLink() || data.IsLinkUsable()) return;
    // The code is taken before the close. The close and ForgetHost run under one lock hold, so
    // code that takes httpLinkLock_ sees both changes or neither.
    const int32_t code = data.DeathCode();
    CloseHttpLinkLocked();
    serviceClient_->GetControlPath().ForgetHost();
    LogMessage(LOG_WARNING, "Host disconnected due to %s", data.GetErrorMessage(code));
}

int32_t DeviceAccess::ConnectDevice(int32_t deviceId) {
    ControlPath& control = serviceClient_->GetControlPath();
    DataPath& data = serviceClient_->GetDataPath();
    if (!control.HasHost()) return API_ERR_NO_HOST;
    // One link at a time: what is connected goes first, so no socket is left open.
    if (control.DeviceId() >= 0) {
        // A running continuous acquisition refuses the connect instead of being stopped.
        if (ctrl_->IsContinuousRunning()) return API_ERR_DEVICE_BUSY_CAQ;
        const int32_t code = DisconnectDevice(false);
        if (code != API_OK) return code;
    }
    if (data.IsHttpLink()) {
        if (ctrl_->IsUploadRunning()) return API_ERR_SAME_OPERATION_RUNNING;
        DisconnectHttp();
    }
    int32_t port = 0;
    {
        // The connect, port request and close of the control port run as one exchange under
        // ControlLock.
        std::lock_guard<std::mutex> guard(control.ControlLock());
        int32_t code = control.ConnectControlPort();
        if (code != API_OK) return code;
        // The request's own code is dropped: the control port is closed and the fixed connection
        // code returned.
        if (control.RequestDevicePort(deviceId, port) != API_OK) {
            control.CloseControlPort();
            return API_ERR_REQUEST_DEVICE_CONNECTION;
        }
        code = control.CloseControlPort();
        if (code != API_OK) return code;
    }
    vrl::platform::TcpSocket socket;
    if (control.OpenSocket(socket, static_cast<uint16_t>(port), 5000) != 0) return API_ERR_DEVICE_CONNECT;
    data.OpenLink(std::move(socket));
    // The id is set only once the socket is open, so DeviceId() >= 0 implies an open board socket.
    control.SetDeviceId(deviceId);
    // Requests queued for the previous link are not sent on the new socket.
    comm_->ClearQueue();
    // The earlier session's bridge choice goes before the first metadata can be handled.
    comm_->OnDeviceConnected();  // arms the one-time board abort
    // true selects the board link's timers; CloseHttpLinkLocked passes false for the HTTP link's.
    ctrl_->StartConnectionTimers(true);
    return API_OK;
}

int32_t DeviceAccess::DisconnectDevice(bool force) {
    ControlPath& control = serviceClient_->GetControlPath();
    if (control.DeviceId() >= 0) {
        // force only lifts this refusal; StopDeviceActivity then ends the acquisition.
        if (ctrl_->IsContinuousRunning() && !force) return API_ERR_DEVICE_BUSY_CAQ;
        const int32_t code = StopDeviceActivity();
        if (code != API_OK) return code;
        // The first call signals the timers to stop, and the second waits for their threads, so
        // the log line appears while they wind down.
        ctrl_->StopConnectionTimers(true, false);
        LogMessage(LOG_INFO, "Waiting device connection threads to finish...");
        LogEmptyLine(LOG_INFO);
        ctrl_->StopConnectionTimers(true, true);
        comm_->ClearQueue();
    }
    // With no device id, only this close and the model reset run; if the close fails, the reset is
    // skipped.
    const int32_t code = control.CloseDeviceSocket();
    if (code != API_OK) return code;
    SaveAndResetModel();
    return API_OK;
}

int32_t DeviceAccess::DisconnectHttp() {
    std::lock_guard<std::mutex> guard(httpLinkLock_);
    CloseHttpLinkLocked();
    return API_OK;
}

void DeviceAccess::CloseHttpLinkLocked() {
    DataPath& data = serviceClient_->GetDataPath();
    if (!data.IsHttpLink()) return;
    // Timers are stopped and waited for before the queue is cleared and the socket closed.
    ctrl_->StopConnectionTimers(false, false);
    LogMessage(LOG_INFO, "Waiting device connection threads to finish...");
    LogEmptyLine(LOG_INFO);
    ctrl_->StopConnectionTimers(false, true);
    comm_->ClearQueue();
    logAdapter_->LogLine(LOG_INFO, "Closing the HTTP socket");
    data.CloseSocket();
    data.SetHttpLink(false);
    // Board operations go through the bridge that was active before the HTTP session again.
    comm_->Bridges().RestoreAfterHttp();
    logAdapter_->LogLine(LOG_INFO, "HTTP socket closed");
    logAdapter_->LogLine(LOG_INFO, "------------------");
    logAdapter_->EndLine(LOG_INFO);
}

void DeviceAccess::RequestComplete(const TransactionStatus* status) {
    // comm_ is reset before serviceClient_ during destruction, so a late reply meets a null comm_
    // here and is dropped.
    if (status != nullptr && comm_) comm_->OnReply(*status);
}

void DeviceAccess::EndWaits() { ctrl_->BeginShutdown(); }

// Controller workers stop first, then the attached-device updates, then the request pump.
void DeviceAccess::StopAllWorkers(bool wait) {
    ctrl_->StopWorkers(wait);
    ctrl_->StopAttachedDevicesUpdate(wait);
    comm_->StopPump(wait);
}

}  // namespace qvtr
