/*
 * Implements the controller's scheduling side: three timers whose tasks forward to the active
 * bridge, the attached-devices refresh, the routing of callers' timers, and five worker threads
 * that serve posted requests. Each static task gets the controller back through its user pointer
 * and acts only when the id matches the task registered for it. The data and injection tasks share
 * the data timer but are registered disabled, so starting that timer's thread runs neither until
 * one is enabled. Workers poll their WorkerSlot, run the request, free the slot and its claim, and
 * only then call back. Teardown goes BeginShutdown, then workers, then timers, then job threads.
 */
#include "dal/core/ctrl/device_ctrl.h"

#include <exception>
#include <thread>
#include <utility>

#include "dal/analysis/fft_single_tone.h"
#include "dal/analysis/fft_two_tone.h"
#include "dal/analysis/inl_dnl.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/tcp_bridge.h"
#include "platform/threads.h"

namespace qvtr {

// comm must not be null: it is dereferenced at once, and the catalogue is taken from it. The three
// engines are all built on that same catalogue.
DeviceCtrl::DeviceCtrl(DeviceComm* comm)
    : comm_(*comm),
      catalogue_(*comm->Catalogue()),
      singleTone_(std::make_unique<FFT_SingleTone>(catalogue_)),
      twoTone_(std::make_unique<FFT_TwoTone>(catalogue_)),
      inlDnl_(std::make_unique<InlDnl>(catalogue_)) {
    keepAliveTimer_.SetName("Low-Speed");
    keepAliveTimer_.SetDescription("Device connection operations");
    dataTimer_.SetName("High-Speed");
    dataTimer_.SetDescription("Data acquisition operations");
    attachedTimer_.SetName("Low-Speed");
    attachedTimer_.SetDescription("Update Attached Devices operations");

    // The keep-alive task stays enabled; its timer's thread starts with a connection.
    keepAliveTaskId_ = keepAliveTimer_.AddTimer(kKeepAlivePeriodMs, &task_timer_keep_alive, this);
    // Both tasks are added to the same timer and disabled straight away, so a connection that
    // starts the data timer runs neither of them.
    dataTaskId_ = dataTimer_.AddTimer(kDataPeriodMs, &task_timer_data_acq, this);
    dataTimer_.DisableTimer(dataTaskId_);
    injectionTaskId_ = dataTimer_.AddTimer(kInjectionPeriodMs, &task_timer_signal_inj, this);
    dataTimer_.DisableTimer(injectionTaskId_);

    // Workers run from construction, so a chunk or analysis request can be placed before any
    // connection exists.
    StartWorkers();
}

DeviceCtrl::~DeviceCtrl() {
    // Workers go first: BeginShutdown inside StopWorkers stops continuous acquisition, which ends
    // any worker's wait for ring data, so the joins below can return.
    StopWorkers(true);
    StopTimers(true);
    jobs_.JoinAll();
}

void DeviceCtrl::StopTimers(bool wait) {
    // The first pass only signals every timer and both external sets, so they wind down together.
    // The second pass then waits for each one in turn.
    for (Timer* timer : {&keepAliveTimer_, &dataTimer_, &attachedTimer_}) {
        timer->Stop(false);
    }
    fastExternal_.Shutdown(false);
    slowExternal_.Shutdown(false);
    if (!wait) {
        return;
    }
    for (Timer* timer : {&keepAliveTimer_, &dataTimer_, &attachedTimer_}) {
        timer->Stop(true);
    }
    fastExternal_.Shutdown(true);
    slowExternal_.Shutdown(true);
}

AbstractBridge* DeviceCtrl::ActiveBridge() { return comm_.Bridges().GetActiveBridge(); }

bool DeviceCtrl::IsDeviceConnected() {
    TcpBridge* client = comm_.ServiceClient();
    // A negative device id on the service client's control path means no device is open.
    return client != nullptr && client->GetControlPath().DeviceId() >= 0;
}

// ---------------------------------------------------------------------------------------------
// Periodic tasks.

void DeviceCtrl::task_timer_keep_alive(uint32_t id, void* user) {
    auto* self = static_cast<DeviceCtrl*>(user);
    // All four tasks pass this controller as user, so the id check keeps one task's callback from
    // serving another's tick.
    if (id != self->keepAliveTaskId_) {
        return;
    }
    LogMessage(LOG_DEBUG, "Timer Keep-Alive task: task_timer_keep_alive");
    // An upload runs its own exchanges; a status request between them would only delay it.
    if (self->uploadRunning_.load()) {
        return;
    }
    if (AbstractBridge* bridge = self->ActiveBridge()) {
        bridge->KeepAlive();
    }
}

void DeviceCtrl::task_timer_data_acq(uint32_t id, void* user) {
    auto* self = static_cast<DeviceCtrl*>(user);
    if (id != self->dataTaskId_) {
        return;
    }
    LogMessage(LOG_DEBUG, "High-speed Acquisition task: task_timer_data_acq");
    // The bridge may be null, for example with no operation mode set, and then the tick does
    // nothing.
    if (AbstractBridge* bridge = self->ActiveBridge()) {
        bridge->AcquireData(nullptr);
    }
}

void DeviceCtrl::task_timer_signal_inj(uint32_t id, void* user) {
    auto* self = static_cast<DeviceCtrl*>(user);
    if (id != self->injectionTaskId_) {
        return;
    }
    LogMessage(LOG_DEBUG, "Signal injection task: task_timer_signal_inj");
    if (AbstractBridge* bridge = self->ActiveBridge()) {
        bridge->InjectSignal();
    }
}

void DeviceCtrl::task_timer_update_attached_devices(uint32_t id, void* user) {
    auto* self = static_cast<DeviceCtrl*>(user);
    if (id != self->attachedTaskId_) {
        return;
    }
    LogMessage(LOG_DEBUG, "Update attached devices task: task_timer_update_attached_devices");
    TcpBridge* client = self->comm_.ServiceClient();
    if (client == nullptr) {
        return;
    }
    // Over a non-HTTP link the device list is refreshed through the control path. Over HTTP a
    // bootloader scan is posted instead, unless an upload is running.
    if (!client->GetDataPath().IsHttpLink()) {
        client->GetControlPath().RefreshDeviceList();
    } else if (!self->uploadRunning_.load()) {
        if (AbstractBridge* bridge = self->ActiveBridge()) {
            bridge->PostBootloaderScan();
        }
    }
}

void DeviceCtrl::StartConnectionTimers(bool withDataTimer) {
    // A new connection learns the board's mode and rate from its first metadata: ask for it at
    // the first pass, not a whole period after the last keep-alive of an earlier connection.
    // Armed before the serving thread starts, so that its first pass asks once: a re-arm after
    // that pass would ask again on the next.
    keepAliveTimer_.FireOnNextPass(keepAliveTaskId_);
    keepAliveTimer_.EnableTimer(keepAliveTaskId_);
    keepAliveTimer_.Start(kKeepAliveTickMs);
    if (withDataTimer) {
        dataTimer_.Start(kDataTickMs);
    }
}

void DeviceCtrl::StopConnectionTimers(bool withDataTimer, bool wait) {
    // The task is disabled before the stop, so only StartConnectionTimers, which enables it again,
    // lets it fire.
    keepAliveTimer_.DisableTimer(keepAliveTaskId_);
    keepAliveTimer_.Stop(false);
    if (withDataTimer) {
        dataTimer_.Stop(false);
    }
    // As in StopTimers, every thread is signalled first and waited on afterwards.
    if (wait) {
        keepAliveTimer_.Stop(true);
        if (withDataTimer) {
            dataTimer_.Stop(true);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Attached devices.

int32_t DeviceCtrl::SetPeriodicUpdateForAttachedDevices(int32_t seconds) {
    if (seconds < 1 || seconds > kAttachedDevicesMaxSeconds) {
        return API_ERR_INVALID_INPUT;
    }
    // The product is taken in 64 bits: the upper bound 4294967 s gives 4294967000 ms, which still
    // fits in uint32, while the same product in int32 would overflow above 2147483 s.
    const auto periodMs = static_cast<uint32_t>(static_cast<int64_t>(seconds) * 1000);
    std::lock_guard<std::mutex> guard(attachedLock_);
    // Id 0 means no task has been added yet. A known id that the timer no longer holds is added
    // afresh rather than having its period set.
    if (attachedTaskId_ != 0 && attachedTimer_.HasTimer(attachedTaskId_)) {
        attachedTimer_.SetTimerPeriod(attachedTaskId_, periodMs);
    } else {
        attachedTaskId_ = attachedTimer_.AddTimer(periodMs, &task_timer_update_attached_devices, this);
    }
    attachedPeriodMs_.store(periodMs);
    // The task is enabled only after the thread has been asked to start, with the period already
    // stored.
    attachedTimer_.Start(kAttachedDevicesTickMs);
    attachedTimer_.EnableTimer(attachedTaskId_);
    return API_OK;
}

void DeviceCtrl::StopAttachedDevicesUpdate(bool wait) {
    std::lock_guard<std::mutex> guard(attachedLock_);
    if (attachedTaskId_ != 0) {
        attachedTimer_.DisableTimer(attachedTaskId_);
        if (wait) {
            // With wait, the method returns only after a callback that is already running has
            // finished.
            attachedTimer_.WaitWhileInCallback(attachedTaskId_);
        }
    }
    if (attachedTimer_.IsRunning()) {
        attachedTimer_.Stop(wait);
    }
}

// ---------------------------------------------------------------------------------------------
// External timers.

int32_t DeviceCtrl::StartExternalTimer(int32_t* id, uint32_t periodMs, ExternalTimerCallback callback, int32_t user) {
    if (id == nullptr) {
        return API_ERR_INVALID_INPUT;
    }
    // For example, any period below kSlowFromMs goes to the fast set. Ids are told apart later by
    // kFastIdOffset, since fast ids are offset from the slow ones.
    ExternalTimers& timers = periodMs < ExternalTimers::kSlowFromMs ? fastExternal_ : slowExternal_;
    return timers.Start(periodMs, callback, user, *id);
}

int32_t DeviceCtrl::StopExternalTimer(int32_t id) {
    return (id >= ExternalTimers::kFastIdOffset ? fastExternal_ : slowExternal_).Stop(id);
}

// ---------------------------------------------------------------------------------------------
// Workers.

void DeviceCtrl::StartWorkers() {
    for (int i = 0; i < kWorkerCount; ++i) {
        WorkerSlot& slot = workers_[i];
        // A slot whose thread is still joinable is left alone: assigning a new std::thread over a
        // joinable one would call std::terminate.
        if (slot.thread.joinable()) {
            continue;
        }
        slot.keepRunning.store(true);
        // running is set before the thread exists, so IsWorkerRunning is already true when this
        // returns.
        slot.running.store(true);
        slot.thread = std::thread(&DeviceCtrl::WorkerLoop, this, i);
    }
}

void DeviceCtrl::BeginShutdown() {
    shuttingDown_.store(true);
    comm_.BeginShutdown();
    // A worker or a caller may be waiting for ring data: stopping the acquisition ends that wait
    // with API_ERR_CAQ_NOT_RUNNING (and a worker's callback), so the workers can be joined.
    if (continuousRunning_.load()) {
        StopContinuousAcquisition();
    }
}

void DeviceCtrl::StopWorkers(bool wait) {
    BeginShutdown();
    for (WorkerSlot& slot : workers_) {
        slot.keepRunning.store(false);
    }
    if (!wait) {
        return;
    }
    for (WorkerSlot& slot : workers_) {
        // A worker never joins itself, which std::thread::join would reject. This covers
        // StopWorkers being called from a worker's own callback.
        if (slot.thread.joinable() && slot.thread.get_id() != std::this_thread::get_id()) {
            slot.thread.join();
        }
    }
}

void DeviceCtrl::WorkerLoop(int index) {
    vrl::platform::ModuleThreadScope moduleThread;
    WorkerSlot& slot = workers_[index];
    slot.running.store(true);
    while (slot.keepRunning.load()) {
        WorkerRequest request;
        if (slot.TakePending(request)) {
            // For workers 2 to 5 this is the engine claim taken when the request was posted; it is
            // held for the whole job.
            BusyClaim claim = TakeWorkerClaim(index);
            // If the job throws, the callback still runs and gets this code.
            int32_t code = API_ERR_INVALID_REQUEST;
            try {
                code = RunWorkerJob(index, request);
            } catch (const std::exception& e) {
                LogMessage(LOG_ERROR, "Worker %d job failed: %s", index + 1, e.what());
            }
            // Both freed before the callback, which may post the next request.
            slot.Finish();
            claim.Release();
            if (request.callback != nullptr) {
                request.callback(request.user, code);
            }
        }
        // Each loop sleeps kPollMs, so a new request may wait up to about 10 ms before a worker
        // picks it up.
        vrl::platform::SleepMilliseconds(kPollMs);
    }
    // A request that arrived as the worker was stopping is answered all the same.
    WorkerRequest request;
    // This request is never run; its caller is still answered, and the slot is left free.
    if (slot.TakePending(request)) {
        BusyClaim claim = TakeWorkerClaim(index);
        slot.Finish();
        claim.Release();
        if (request.callback != nullptr) {
            request.callback(request.user, API_ERR_CAQ_NOT_RUNNING);
        }
    }
    slot.running.store(false);
}

int32_t DeviceCtrl::RunWorkerJob(int index, const WorkerRequest& request) {
    if (index == kChunkWorker) {
        return GetChunk(request.buffer, request.count);
    }
    // Workers 2 to 5 serve the analyses of continuous data.
    return RunWorkerAnalysis(index, request);
}

int32_t DeviceCtrl::PostChunkRequest(uint8_t* destination, int32_t count, ResultCallback callback, int32_t user) {
    WorkerSlot& slot = workers_[kChunkWorker];
    // Tested first: while worker 1 serves a request, this says more than its busy ring flags.
    if (slot.IsPending()) {
        return API_ERR_SAME_OPERATION_RUNNING;
    }
    int32_t code = CheckChunkRequest();
    if (code != API_OK) {
        return code;
    }
    // A null destination is accepted only when count is 0 or negative; CheckRingCount then refuses
    // a negative count.
    if (destination == nullptr && count > 0) {
        return API_ERR_INVALID_INPUT;
    }
    code = CheckRingCount(count);
    if (code != API_OK) {
        return code;
    }
    // Once shutdown has begun or the worker has been told to stop, nothing would serve the
    // request.
    if (shuttingDown_.load() || !slot.keepRunning.load()) {
        return API_ERR_INVALID_REQUEST;
    }
    // Place fails if another request was placed after the IsPending test, and that case is
    // reported the same way.
    if (!slot.Place(WorkerRequest{count, destination, callback, user})) {
        return API_ERR_SAME_OPERATION_RUNNING;
    }
    return API_OK;
}

}  // namespace qvtr
