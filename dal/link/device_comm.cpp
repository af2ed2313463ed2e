/*
 * DeviceComm takes queued requests for the one data path and runs them on a timer-driven pump
 * thread, one at a time, with several back to back in a pass. Each result goes to the request's
 * callback, a per-type history ring and any threads waiting for it; waiters sleep on a generation
 * counter and give up with the link's code once the link is dead. Replies come back through
 * OnReply, which tracks data loss from the metadata block and updates the active model.
 * Single-shot acquisition polls the active bridge until the samples arrive, a loss appears or
 * progress stalls. resultsLock_ guards history, waiters and generation; inProgressLock_ guards the
 * request in hand; lossLock_ guards loss tracking.
 */
#include "dal/link/device_comm.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/operation_mode.h"
#include "dal/link/request_type.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/tcp_bridge_upper_layer_interface.h"
#include "dal/link/transaction_status.h"

namespace qvtr {

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed milliseconds on the steady clock, so changes to the wall clock do not move any deadline
// measured with it.
int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Least significant byte first: bytes 0x10 0x27 0x00 0x00 give 16 + 0x27 * 256 = 10000.
uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Offsets inside the service's metadata block.
constexpr size_t kMetaActiveModule = 10;
constexpr size_t kMetaSampleRate = 12;
// A single byte read only as zero or not, while the service count at offset 36 is four bytes read
// with ReadLe32.
constexpr size_t kMetaMcuDropped = 34;
constexpr size_t kMetaServiceDropped = 36;
constexpr size_t kMetaActiveSlot = 48;

// SetPacketLength makes at most five attempts, 10 ms apart.
constexpr int32_t kSetPacketLengthTries = 5;
// Once a pass has run this long it takes no further request; the one in hand still finishes.
constexpr int64_t kPassBudgetMs = 250;
// Counts failed polls that brought no samples; the fifth such poll ends the acquisition, and
// successful polls do not reset it.
constexpr int32_t kNoProgressCyclesLimit = 4;

// Codes below -99 are link failures except API_ERR_SIMILAR_REQUEST: -100 is one, -99 and 0 are
// not.
bool IsLinkFailure(int32_t code) { return code < -99 && code != API_ERR_SIMILAR_REQUEST; }

}  // namespace

// The catalogue is required, and the ring's unit size is taken from the active attribute only when
// it reports a positive bytes-per-sample.
DeviceComm::DeviceComm(TcpBridge* serviceClient, DeviceManager* catalogue)
    : serviceClient_(serviceClient), catalogue_(catalogue), ring_(kRingBufferCapacity) {
    if (catalogue_ == nullptr) {
        throw std::invalid_argument("the request layer needs the device catalogue");
    }
    if (auto attr = catalogue_->GetActiveAttr(); attr && attr->GetBytesPerSample() > 0) {
        ring_.SetUnitSize(attr->GetBytesPerSample());
    }
    bridges_ = std::make_unique<BridgeManager>(*this, *catalogue_);
    // LatestHistoryEntry rejects negative types, so -1 marks an empty slot that no real type
    // compares equal to.
    current_.type = -1;
    inProgress_.type = -1;

    pumpTimer_.SetName("Tx dev comm");
    pumpTimer_.SetDescription("Tx Device communication");
    // The task id is kept so StopPump can disable this task and wait for its callback; the timer
    // starts only after the bridges and request slots exist.
    pumpTaskId_ = pumpTimer_.AddTimer(0, &DeviceComm::PumpTask, this);
    pumpTimer_.Start(kPumpTickMs);
}

DeviceComm::~DeviceComm() {
    // Stopping first means the queue flush and the bridge teardown below happen with no pass left
    // to touch them.
    StopPump(true);  // no pass may run while what it uses goes away
    ClearQueue();
    bridges_.reset();
}

void DeviceComm::PumpTask(uint32_t, void* user) {
    auto* self = static_cast<DeviceComm*>(user);
    // Stored on every pass so that OnPumpThread can refuse waits made from inside a request's own
    // processing.
    self->pumpThread_.store(std::this_thread::get_id());
    // Requests that already wait run back to back instead of one per tick. A stop ends the pass
    // after the request in hand, and the pass has a budget for those who disable the task
    // directly.
    const auto begin = Clock::now();
    // The loop body is empty: RunOneRequest does the work and returns false when nothing ran or
    // the link died, which also ends the pass.
    while (self->RunOneRequest() && !self->pumpStopping_.load() && self->queue_.Size() != 0 &&
           MsSince(begin) < kPassBudgetMs) {}
}

void DeviceComm::StopPump(bool wait) {
    // Set before disabling, so a pass already running ends after its current request instead of
    // draining the queue.
    pumpStopping_.store(true);
    if (pumpTaskId_ != 0) {
        pumpTimer_.DisableTimer(pumpTaskId_);
        if (wait) {
            // With wait, returns only after a running callback has left, so no pass overlaps what
            // the caller tears down next.
            pumpTimer_.WaitWhileInCallback(pumpTaskId_);
        }
    }
    pumpTimer_.Stop(wait);
}

// ---------------------------------------------------------------------------------------------
// The pump.

void DeviceComm::ProcessNextRequest() { (void)RunOneRequest(); }

// True only when an executable request ran and the link is still alive, which is what lets
// PumpTask take the next one.
bool DeviceComm::RunOneRequest() {
    if (serviceClient_ == nullptr) {
        return false;
    }
    DataPath& dataPath = serviceClient_->GetDataPath();
    // Fails when the link is not open and alive or another pass holds the pump; nothing is taken
    // from the queue then, so requests stay queued.
    if (!dataPath.TryBeginPump()) {
        return false;
    }
    // A request that makes no transaction must not report the code of an older one.
    dataPath.ResetLastCode();

    {
        // Taken from the queue and published in one step, so a waiter never sees it in neither.
        std::lock_guard<std::mutex> guard(inProgressLock_);
        // Reset before TakeNext so that, with an empty queue, the slot keeps type -1 and no stale
        // request is republished.
        current_ = TxRequest{};
        current_.type = -1;
        queue_.TakeNext(current_);
        inProgress_ = current_;
    }

    const int32_t type = current_.type;
    const bool executable = IsExecutableRequestType(type);
    int32_t result = 0;
    if (executable) {
        if (current_.executor != nullptr) {
            result = current_.executor->ProcessRequest(current_);
        }
        // An executor that returns API_OK is judged by the transaction it made; one that made none
        // reports the 0 left by ResetLastCode.
        if (result == API_OK) {
            result = dataPath.LastCode();
        }
    }
    // On a live link the result is published before the pump is freed, so a waiter that sees the
    // pump idle can already find the result.
    if (dataPath.IsLinkAlive()) {
        if (executable) {
            Publish(current_, result);
        }
        dataPath.EndPump();
        return executable;
    }
    // On a dead link the let-go runs first and the result is published after it; the pass ends
    // here whatever the queue holds.
    LetDeadLinkGo(dataPath);
    // Whoever reads the result of the request that found the link dead finds the library without
    // that link, so a connect made on that news is never undone by a let-go still under way.
    if (executable) {
        Publish(current_, result);
    }
    return false;
}

void DeviceComm::LetDeadLinkGo(DataPath& dataPath) {
    const bool httpLink = dataPath.IsHttpLink();
    // Set before the pump is free, so that a wait queued behind the link never finds the pump
    // free with the board's host and device still kept.
    if (!httpLink) {
        // A waiter reads lettingBoardGo_ together with IsPumpBusy, so this flag covers the gap
        // between EndPump and DisconnectHost.
        lettingBoardGo_.store(true);
    }
    dataPath.EndPump();
    // Waiters are woken to re-test liveness, since what is queued behind the dead link cannot run.
    NotifyHistoryWaiters();  // requests queued behind a dead link will never run
    if (TcpBridgeUpperLayerInterface* upper = serviceClient_->UpperLayer()) {
        upper->ConnectionLost();
    }
    // The root lets an HTTP link go together with the host; a board's host goes here.
    if (!httpLink) {
        // Only board links are disconnected here; after it the flag clears and waiters are woken
        // again, now free to report DeadLinkCode.
        serviceClient_->GetControlPath().DisconnectHost();
        LogMessage(LOG_WARNING, "Host disconnected due to %s", dataPath.GetErrorMessage(dataPath.Status().result));
        lettingBoardGo_.store(false);
        NotifyHistoryWaiters();
    }
}

// The callback runs first, without resultsLock_; the history slot, the waiters' copy and the
// generation are then updated together under the lock.
void DeviceComm::Publish(const TxRequest& request, int32_t result) {
    if (request.done != nullptr) {
        request.done(result, request.user);
    }
    {
        std::lock_guard<std::mutex> guard(resultsLock_);
        HistoryRow& row = history_[static_cast<size_t>(request.type)];
        row.entries[static_cast<size_t>(row.next)] = HistoryEntry{request.id, result};
        // next wraps to 0 after the last slot, so each row holds the latest kHistoryDepth results
        // of its type and overwrites the oldest.
        row.next = (row.next + 1) % static_cast<int32_t>(kHistoryDepth);
        // The awaited_ copy keeps the result for registered waiters even after the ring has
        // overwritten it.
        KeepForWaiters(request.type, request.id, result);
        ++historyGeneration_;
    }
    // Notified after the lock is released; waiters test the generation, not this wake-up alone.
    historyChanged_.notify_all();
}

void DeviceComm::OnReply(const TransactionStatus& status) {
    TrackDataLoss(status);

    TxRequest request;
    {
        std::lock_guard<std::mutex> guard(inProgressLock_);
        // Copied under the lock so the executor's reply handling runs without holding
        // inProgressLock_.
        request = inProgress_;
    }
    if (!IsExecutableRequestType(request.type) || request.executor == nullptr) {
        return;
    }
    request.executor->ProcessReply(request, status);

    const uint8_t* block = status.rx.metadata;
    auto model = catalogue_->GetActiveModel();
    if (block == nullptr || !model) {
        return;
    }
    // Read before the metadata is stored, so the bridge selection below happens only for a reply
    // that arrives while the mode was still dop_unknown.
    const int32_t modeBefore = model->GetOpMode();
    MetadataBlock copy;
    std::memcpy(copy.data(), block, copy.size());
    model->StoreMetadata(copy);

    const uint8_t modeByte = block[kMetaActiveModule];
    model->SetReportedOpMode(modeByte);
    if (modeByte == kBoardOpmodeMcuSim || modeByte == kBoardOpmodeFwAcqSpi) {
        // The block carries samples per second and the model takes kilo-samples: 2000000 gives
        // 2000, while rates below 1000 give 0 and are not applied.
        const auto ksps = static_cast<int32_t>(ReadLe32(block + kMetaSampleRate)) / 1000;
        if (ksps != 0) {
            model->SetQvtrSampleRate(model->Attr().ConvertKspsToQvtr(static_cast<uint32_t>(ksps)));
        }
        if (modeByte == kBoardOpmodeFwAcqSpi) {
            // Only the FwAcqSpi mode reports an active slot at offset 48.
            model->SetActiveSlot(block[kMetaActiveSlot]);
        }
    }
    if (modeBefore == dop_unknown) {
        bridges_->SelectFromFirstMetadata(model->GetOpMode());
    }
}

void DeviceComm::TrackDataLoss(const TransactionStatus& status) {
    const uint8_t* block = status.rx.metadata;
    if (block == nullptr) {
        return;
    }
    // Any nonzero byte counts as a drop flag of 1.
    const uint8_t mcu = block[kMetaMcuDropped] != 0 ? 1 : 0;
    const uint32_t dropped = ReadLe32(block + kMetaServiceDropped);
    std::lock_guard<std::mutex> guard(lossLock_);
    if (status.tx.letter != 'p' || status.result != API_OK) {
        // A metadata reply (or a data reply whose data never arrived) between two data replies:
        // its flag belongs to the next data reply, and the dropped count keeps growing from the
        // last data reply.
        mcuDroppedSinceData_ |= mcu;
        return;
    }
    // The first data reply after BeginDataStream measures from the data path's PreviousDropped;
    // later ones measure from the last data reply's count.
    const uint32_t base =
        haveDataBase_ || serviceClient_ == nullptr ? lastDataDropped_ : serviceClient_->GetDataPath().PreviousDropped();
    pendingLoss_.mcuDropped |= static_cast<uint8_t>(mcuDroppedSinceData_ | mcu);
    // Only growth counts: base 100 and dropped 150 add 50, while a count at or below the base adds
    // nothing.
    if (dropped > base) {
        pendingLoss_.serviceDroppedBytes += dropped - base;
    }
    mcuDroppedSinceData_ = 0;
    lastDataDropped_ = dropped;
    haveDataBase_ = true;
}

void DeviceComm::BeginDataStream() {
    std::lock_guard<std::mutex> guard(lossLock_);
    // Clears the base as well, so a new stream does not count drops from an earlier one.
    pendingLoss_ = DataLoss{};
    mcuDroppedSinceData_ = 0;
    haveDataBase_ = false;
}

bool DeviceComm::HasPendingDataLoss() const {
    std::lock_guard<std::mutex> guard(lossLock_);
    return pendingLoss_.Any();
}

DataLoss DeviceComm::TakeDataLoss() {
    std::lock_guard<std::mutex> guard(lossLock_);
    // Read and cleared under one lock, so each loss is reported by exactly one TakeDataLoss.
    DataLoss loss = pendingLoss_;
    pendingLoss_ = DataLoss{};
    return loss;
}

// ---------------------------------------------------------------------------------------------
// Queue, history and waits.

uint32_t DeviceComm::Post(TxRequest& request, int32_t maxSame, bool awaited) {
    // An id of 0 means the queue refused the request; no waiter is counted and the pump is not
    // nudged then.
    uint32_t id = 0;
    if (awaited && IsExecutableRequestType(request.type)) {
        // The pump stores results under the results lock, so it cannot finish the request
        // before its poster is counted.
        std::lock_guard<std::mutex> guard(resultsLock_);
        id = queue_.Push(&request, maxSame);
        if (id != 0) {
            // Counting the poster at push time keeps the result in awaited_ even if the pump
            // finishes before the poster starts its wait.
            AddWaiterLocked(request.type, id, Waiter::kPosterAtPush);
        }
    } else {
        id = queue_.Push(&request, maxSame);
    }
    if (id != 0) {
        pumpTimer_.Nudge();  // an idle pump starts it now rather than at its next tick
    }
    return id;
}

void DeviceComm::ClearQueue() { queue_.Flush(); }

void DeviceComm::PurgeRequests(int32_t type) { queue_.Purge(type); }

uint32_t DeviceComm::FindQueuedIdByType(int32_t type) const { return queue_.FindIdByType(type); }

uint32_t DeviceComm::InProgressIdOfType(int32_t type) const {
    std::lock_guard<std::mutex> guard(inProgressLock_);
    // Zero when the request in hand is of another type or there is none.
    return inProgress_.type == type ? inProgress_.id : 0;
}

bool DeviceComm::LatestHistoryEntry(int32_t type, uint32_t& id, int32_t& result) const {
    // Negative and out-of-range types are refused before any row is indexed.
    if (type < 0 || static_cast<size_t>(type) >= kHistoryRows) {
        return false;
    }
    std::lock_guard<std::mutex> guard(resultsLock_);
    const HistoryEntry& latest = LatestEntryOf(type);
    id = latest.id;
    result = latest.result;
    return true;
}

const DeviceComm::HistoryEntry& DeviceComm::LatestEntryOf(int32_t type) const {
    const HistoryRow& row = history_[static_cast<size_t>(type)];
    const int32_t depth = static_cast<int32_t>(kHistoryDepth);
    // The slot just before next holds the newest: with a depth of 4 and next 0 it is slot 3. With
    // nothing published yet, that slot has id 0.
    return row.entries[static_cast<size_t>((row.next + depth - 1) % depth)];
}

bool DeviceComm::FindInHistory(int32_t type, uint32_t id, int32_t& result) const {
    std::lock_guard<std::mutex> guard(resultsLock_);
    // awaited_ is searched first because it keeps results that the history ring may already have
    // overwritten.
    for (const AwaitedRequest& awaited : awaited_) {
        if (awaited.id == id && awaited.type == type && awaited.finished) {
            result = awaited.result;
            return true;
        }
    }
    if (const HistoryEntry* entry = HistoryEntryOf(type, id)) {
        result = entry->result;
        return true;
    }
    return false;
}

const DeviceComm::HistoryEntry* DeviceComm::HistoryEntryOf(int32_t type, uint32_t id) const {
    for (const HistoryEntry& entry : history_[static_cast<size_t>(type)].entries) {
        // Id 0 marks an empty slot, so it never matches.
        if (entry.id == id && id != 0) {
            return &entry;
        }
    }
    return nullptr;
}

void DeviceComm::AddWaiter(int32_t type, uint32_t id, Waiter who) {
    std::lock_guard<std::mutex> guard(resultsLock_);
    AddWaiterLocked(type, id, who);
}

// One entry per type and id with a waiter count. A poster whose push already counted it takes over
// that count: the push leaves 1, WaitRequestCompletion keeps 1, and its RemoveWaiter drops the
// count to 0 and erases the entry.
void DeviceComm::AddWaiterLocked(int32_t type, uint32_t id, Waiter who) {
    for (AwaitedRequest& awaited : awaited_) {
        if (awaited.id == id && awaited.type == type) {
            if (who == Waiter::kPoster && awaited.posterCounted) {
                awaited.posterCounted = false;  // the poster's wait goes on with the push's count
            } else {
                ++awaited.waiters;
            }
            return;
        }
    }
    AwaitedRequest awaited;
    awaited.type = type;
    awaited.id = id;
    awaited.waiters = 1;
    awaited.posterCounted = who == Waiter::kPosterAtPush;
    // Finished before its first waiter came: kept from now on, although its history row would
    // forget it.
    if (const HistoryEntry* entry = HistoryEntryOf(type, id)) {
        awaited.finished = true;
        awaited.result = entry->result;
    }
    awaited_.push_back(awaited);
}

void DeviceComm::RemoveWaiter(int32_t type, uint32_t id) {
    std::lock_guard<std::mutex> guard(resultsLock_);
    for (auto it = awaited_.begin(); it != awaited_.end(); ++it) {
        if (it->id == id && it->type == type) {
            // The entry goes with its last waiter; its result then lives on only in the history
            // ring.
            if (--it->waiters == 0) {
                awaited_.erase(it);
            }
            return;
        }
    }
}

// The caller holds resultsLock_.
void DeviceComm::KeepForWaiters(int32_t type, uint32_t id, int32_t result) {
    for (AwaitedRequest& awaited : awaited_) {
        if (awaited.id == id && awaited.type == type) {
            awaited.finished = true;
            awaited.result = result;
        }
    }
}

bool DeviceComm::IsAlive(int32_t type, uint32_t id, bool& inProgress) const {
    std::lock_guard<std::mutex> guard(inProgressLock_);
    inProgress = inProgress_.type == type && inProgress_.id == id;
    // Alive means in the pump's hands or still in the queue.
    return inProgress || queue_.IsQueued(id);
}

uint64_t DeviceComm::HistoryGeneration() const {
    std::lock_guard<std::mutex> guard(resultsLock_);
    return historyGeneration_;
}

void DeviceComm::WaitForHistory(uint64_t seen, Clock::time_point until) const {
    std::unique_lock<std::mutex> lock(resultsLock_);
    // Returns at the deadline or once any publish or notify has moved the generation past the
    // value read before the search.
    historyChanged_.wait_until(lock, until, [&] { return historyGeneration_ != seen; });
}

void DeviceComm::NotifyHistoryWaiters() {
    {
        std::lock_guard<std::mutex> guard(resultsLock_);
        ++historyGeneration_;
    }
    historyChanged_.notify_all();
}

int32_t DeviceComm::DeadLinkCode() const {
    if (serviceClient_ == nullptr) {
        return API_ERR_REQUEST_ON_CLOSED;
    }
    // A link marked dead without a code, or with a code that is not a link failure, yields
    // API_ERR_COMM_UNKNOWN.
    const int32_t code = serviceClient_->GetDataPath().DeathCode();
    return IsLinkFailure(code) ? code : API_ERR_COMM_UNKNOWN;
}

bool DeviceComm::OnPumpThread() const { return pumpThread_.load() == std::this_thread::get_id(); }

void DeviceComm::LogWaitOnPumpThread(int32_t type) {
    LogMessage(LOG_ERROR, "Wait request completion: message (%s) waited for on the pump thread", RequestTypeName(type));
}

int32_t DeviceComm::WaitRequestCompletion(int32_t type, uint32_t id) {
    if (!IsExecutableRequestType(type)) {
        return API_ERR_INVALID_INPUT;
    }
    // On the pump thread the wait is refused at once, since that thread runs the requests and
    // could not see this one finish while it waits.
    AddWaiter(type, id, Waiter::kPoster);  // takes over an awaited post's count, which the wait's end gives back
    if (OnPumpThread()) {
        RemoveWaiter(type, id);
        LogWaitOnPumpThread(type);
        return API_ERR_INVALID_INPUT;
    }
    return WaitAsWaiter(type, id);
}

int32_t DeviceComm::WaitLatestRequest(int32_t type) {
    if (!IsExecutableRequestType(type)) {
        return API_ERR_INVALID_INPUT;
    }
    const bool onPumpThread = OnPumpThread();
    uint32_t id = 0;
    {
        std::lock_guard<std::mutex> guard(resultsLock_);
        // The queued id is looked up before the in-progress one, so the newest request of the type
        // is awaited; both are found under resultsLock_, so its result cannot be published before
        // the waiter is counted.
        id = FindQueuedIdByType(type);
        if (id == 0) {
            id = InProgressIdOfType(type);
        }
        if (id == 0) {
            const HistoryEntry& latest = LatestEntryOf(type);
            // A type that never ran and has nothing queued gives API_ERR_COMM_UNKNOWN.
            return latest.id != 0 ? latest.result : API_ERR_COMM_UNKNOWN;
        }
        if (!onPumpThread) {
            AddWaiterLocked(type, id, Waiter::kOther);
        }
    }
    if (onPumpThread) {
        LogWaitOnPumpThread(type);  // outside the results lock
        return API_ERR_INVALID_INPUT;
    }
    return WaitAsWaiter(type, id);
}

int32_t DeviceComm::WaitAsWaiter(int32_t type, uint32_t id) {
    struct WaiterLeaves {
        DeviceComm& comm;
        int32_t type;
        uint32_t id;
        // The destructor gives the waiter's count back on every return from the loop.
        ~WaiterLeaves() { comm.RemoveWaiter(type, id); }
    } leaves{*this, type, id};
    const auto begin = Clock::now();
    auto lastCheck = begin;
    for (;;) {
        // Read before the search, so a result published between the search and WaitForHistory
        // changes the generation and ends that wait at once.
        const uint64_t seen = HistoryGeneration();
        int32_t result = 0;
        if (FindInHistory(type, id, result)) {
            return result;
        }
        // A dead link is tested at once: what waits behind it never runs.
        if (MsSince(lastCheck) >= kLivenessCheckMs || !IsLinkUsable()) {
            lastCheck = Clock::now();
            bool inProgress = false;
            const bool alive = IsAlive(type, id, inProgress);
            // It may have finished between the search and the test.
            if (FindInHistory(type, id, result)) {
                return result;
            }
            // Dropped from the queue while the board link is still being let go: its code comes
            // once host and device are gone.
            if (!alive && !lettingBoardGo_.load()) {
                LogMessage(LOG_WARNING,
                           "Wait request completion: message (%s) is not alive (not being processed nor in the Tx "
                           "queue, which means it was long ago completed)",
                           RequestTypeName(type));
                // Dropped from the queue with a link that died: the waiter learns the link's code.
                return DeadLinkCode();
            }
            // While the pass that found the link dead still runs, it may put a new connection in
            // place of the broken one.
            if (!inProgress && !IsLinkUsable() && !IsPumpPassRunning()) {
                // Queued behind a closed or lost link: the next connect empties the queue, so it
                // never runs.
                LogMessage(LOG_WARNING,
                           "Wait request completion: message (%s) cannot be processed because the connection is "
                           "lost",
                           RequestTypeName(type));
                return DeadLinkCode();
            }
            // Past kWaitLimitMs a request that is still queued or in progress is given up as
            // stuck.
            if (MsSince(begin) > kWaitLimitMs) {
                if (inProgress) {
                    LogMessage(LOG_ERROR,
                               "Wait request completion timeout: somehow the message (%s) was stuck for too long "
                               "(although is still alive and being processed)",
                               RequestTypeName(type));
                } else {
                    LogMessage(LOG_ERROR,
                               "Wait request completion timeout: somehow the message (%s) was stuck for too long "
                               "(although is still alive in the Tx queue)",
                               RequestTypeName(type));
                }
                return API_ERR_COMM_UNKNOWN;
            }
        }
        // Woken by the request's result (or any other, or a lost link); the liveness test keeps
        // its period.
        WaitForHistory(seen, lastCheck + std::chrono::milliseconds(kLivenessCheckMs));
    }
}

// ---------------------------------------------------------------------------------------------
// Transactions.

bool DeviceComm::IsLinkUsable() const {
    // False with no service client.
    return serviceClient_ != nullptr && serviceClient_->GetDataPath().IsLinkUsable();
}

bool DeviceComm::IsPumpPassRunning() const {
    // Read in this order: the let-go begins before the pump is free.
    return serviceClient_ != nullptr && (serviceClient_->GetDataPath().IsPumpBusy() || lettingBoardGo_.load());
}

int32_t DeviceComm::SendAscii(char letter, void* destination) {
    if (serviceClient_ == nullptr) {
        return API_ERR_REQUEST_ON_CLOSED;
    }
    DataPath& dataPath = serviceClient_->GetDataPath();
    // Zeroing first leaves the byte after the letter at 0, so the buffer reads as one-character
    // text.
    dataPath.ClearBuffers();
    dataPath.TransmitBuffer()[0] = static_cast<uint8_t>(letter);
    dataPath.SetRequestLetter(letter);
    return dataPath.ProcessRequest(PROTOCOL_ASCII, destination, 1);
}

int32_t DeviceComm::SendBinary(char letter, const uint8_t* payload, int32_t length) {
    if (length < 0) {
        return API_ERR_INVALID_INPUT;
    }
    const bool withPayload = payload != nullptr && length > 0;
    // Checked before the letter, so that a refused command leaves no traffic behind.
    if (withPayload && static_cast<uint32_t>(length) > kMaxTxPayload) {
        LogMessage(LOG_ERROR, "Dropping Tx message too long");
        return API_ERR_TX_TOO_LONG;
    }
    // A binary command is two transactions: the letter alone, then the header with its payload; a
    // failed letter returns its code and sends no header.
    int32_t code = SendAscii(letter, nullptr);
    if (code != API_OK) {
        return code;
    }
    DataPath& dataPath = serviceClient_->GetDataPath();
    dataPath.ClearBuffers();
    uint8_t* transmit = dataPath.TransmitBuffer();
    std::memcpy(transmit, header_.data(), CommandHeader::kSize);
    // A null payload sends the header alone even when length is positive: 100 payload bytes send
    // CommandHeader::kSize + 100, none send kSize.
    const int32_t payloadLength = withPayload ? length : 0;
    if (withPayload) {
        std::memcpy(transmit + CommandHeader::kSize, payload, static_cast<size_t>(length));
    }
    return dataPath.ProcessRequest(PROTOCOL_BINARY, nullptr,
                                   static_cast<int32_t>(CommandHeader::kSize) + payloadLength);
}

int32_t DeviceComm::set_data_size(uint32_t size) {
    if (size == 0) {
        return API_ERR_INVALID_INPUT;
    }
    if (serviceClient_ == nullptr) {
        return API_ERR_REQUEST_ON_CLOSED;
    }
    DataPath& dataPath = serviceClient_->GetDataPath();
    dataPath.ClearBuffers();
    // Seven digits is the field's width; 10000000 would need eight.
    if (size > 9999999) {
        LogMessage(LOG_ERROR, "Requested Data length is too long (bigger than 7 digits)");
        return API_ERR_INVALID_INPUT;
    }
    char text[16];
    // Zero-padded to seven digits: 1500 becomes "l0001500", exactly the 8 bytes copied and sent.
    std::snprintf(text, sizeof(text), "l%07u", size);
    std::memcpy(dataPath.TransmitBuffer(), text, 8);
    dataPath.SetRequestLetter('l');
    int32_t code = dataPath.ProcessRequest(PROTOCOL_ASCII, nullptr, 8);
    if (code != API_OK) {
        return code;
    }
    LogMessage(LOG_INFO, "operation succeeded: set_data_size to %d bytes", static_cast<int32_t>(size));
    return API_OK;
}

void DeviceComm::SetNextRetryOverride(int32_t code, int32_t attempts) {
    if (serviceClient_ != nullptr) {
        // Takes effect for the next transaction only, as ProcessRequest forgets overrides
        // afterwards.
        serviceClient_->GetDataPath().SetRetryOverride(code, attempts);
    }
}

void DeviceComm::SilenceNextCode(int32_t code) {
    if (serviceClient_ != nullptr) {
        serviceClient_->GetDataPath().SilenceCode(code);
    }
}

// ---------------------------------------------------------------------------------------------
// Acquisition.

int32_t DeviceComm::SetPacketLength(uint32_t size) {
    int32_t code = API_OK;
    for (int32_t attempt = 1; attempt <= kSetPacketLengthTries; ++attempt) {
        // The active bridge is fetched again on each attempt; without one the attempt fails with
        // API_ERR_INCOMPATIBLE_OPMODE.
        AbstractBridge* bridge = bridges_->GetActiveBridge();
        code = bridge != nullptr ? bridge->SetDataSize(size) : API_ERR_INCOMPATIBLE_OPMODE;
        if (code == API_OK) {
            return API_OK;
        }
        if (attempt < kSetPacketLengthTries) {
            LogMessage(LOG_INFO, "Retry request to set packet length after it failed with code: %d", code);
            SleepMs(10);
        }
    }
    LogMessage(LOG_ERROR, "Request to set packet length failed with code: %d", code);
    return code;
}

int32_t DeviceComm::AcquireSamples(uint8_t* buffer, uint32_t samples, std::vector<GapRecord>* gaps) {
    if (buffer == nullptr) {
        return API_ERR_INVALID_INPUT;
    }
    // Reset before any early return, so StoreSingleShotSamples on the reply path writes from
    // offset 0 and stops at this count.
    requestedSamples_.store(samples);
    receivedSamples_.store(0);
    if (samples == 0) {
        return API_OK;
    }
    AbstractBridge* bridge = bridges_->GetActiveBridge();
    if (bridge == nullptr) {
        return API_ERR_INCOMPATIBLE_OPMODE;
    }
    if (gaps != nullptr) {
        // Cleared only once the buffer is valid and at least one sample is requested.
        gaps->clear();  // only the losses of this attempt describe the buffer
    }
    int32_t code = bridge->StartContinuousAcquisition(samples);
    if (code != API_OK) {
        return code;
    }
    // Loss tracking restarts only after acquisition starts, so the first data reply measures drops
    // from the data path's previous count.
    BeginDataStream();

    auto attr = catalogue_->GetActiveAttr();
    const uint32_t bytesPerSample = attr ? attr->GetBytesPerSample() : 0;
    const uint32_t packetLength = bridge->GetSingleShotPacketLength(samples);
    LogMessage(LOG_INFO, "Setting the service packetlen to: %u bytes", packetLength);
    (void)SetPacketLength(packetLength);

    uint32_t previous = 0;
    // It stays 0 until a poll has stored samples, so a loss reported before anything was written
    // does not end the run.
    uint64_t gapPosition = 0;  // a buffer may pass 4 GiB
    int32_t cyclesWithoutProgress = 0;
    auto idleSince = Clock::now();
    for (;;) {
        if (shuttingDown_.load()) {
            LogMessage(LOG_INFO, "Singleshot acquisition cut short by the cleanup of the library");
            code = API_ERR_CONNECTION_SHUTDOWN;
            break;
        }
        code = bridge->AcquireDataAndWait(buffer);
        const bool failed = IsLinkFailure(code);
        if (failed) {
            LogMessage(LOG_WARNING, "One individual request for singleshot data polling failed with code: %d", code);
        }

        const DataLoss loss = TakeDataLoss();
        if (gapPosition != 0 && loss.Any()) {
            if (gaps != nullptr) {
                // Clamped to the 32-bit field: a position past 4 GiB records as UINT32_MAX.
                const auto position = static_cast<uint32_t>(std::min<uint64_t>(gapPosition, UINT32_MAX));
                gaps->push_back(GapRecord{position, loss.serviceDroppedBytes, loss.mcuDropped, 0});
            }
            // What was stored so far no longer joins what follows.
            code = API_ERR_DATA_LOSS;
            break;
        }

        const uint32_t received = receivedSamples_.load();
        if (received >= samples) {
            LogMessage(LOG_INFO, "Requested continuous data was entirely received: %u samples (= %llu bytes)", samples,
                       static_cast<unsigned long long>(uint64_t{samples} * bytesPerSample));
            break;
        }

        if (received > previous) {
            idleSince = Clock::now();
        }
        // A failed poll that brought samples resets the count; without samples, the count passing
        // its limit or an unusable link ends the loop keeping the failure's code.
        if (failed) {
            if (received > previous) {
                cyclesWithoutProgress = 0;
            } else if (++cyclesWithoutProgress > kNoProgressCyclesLimit || !IsLinkUsable()) {
                LogMessage(LOG_ERROR, "No data received on samples acquisition for too long");
                break;
            }
        } else if (received == previous && MsSince(idleSince) > kIdleCyclesLimitMs) {
            LogMessage(LOG_ERROR, "No data received on samples acquisition for too long");
            code = API_ERR_DATA_NOT_AVAILABLE;
            break;
        }

        // Only a length capped at the maximum is revisited: once the remaining samples fit below
        // kPacketLengthShrinkBelow, the service packet shrinks to that remainder.
        if (packetLength == AbstractBridge::kMaxPacketLength) {
            const uint32_t remaining = bridge->GetSingleShotPacketLength(samples - received);
            if (remaining < kPacketLengthShrinkBelow) {
                LogMessage(LOG_INFO, "Updating the service packetlen to: %u bytes", remaining);
                (void)SetPacketLength(remaining);
            }
        }

        // A poll that brought samples is followed by the next at once; one that found none
        // gives the board time to produce them.
        if (received == previous) {
            SleepMs(10);
        }
        previous = receivedSamples_.load();
        // Bytes stored so far: 1000 samples at 4 bytes each put the next gap at 4000.
        gapPosition = uint64_t{previous} * bytesPerSample;
    }

    // Every exit from the loop is a break, so acquisition stops on success, loss, stall, failure
    // and shutdown alike.
    bridge->StopContinuousAcquisition();
    return code;
}

void DeviceComm::StoreSingleShotSamples(void* destination, const uint8_t* bytes, uint32_t samples,
                                        uint32_t bytesPerSample) {
    const uint32_t received = receivedSamples_.load();
    const uint32_t requested = requestedSamples_.load();
    if (destination == nullptr || received >= requested) {
        return;
    }
    // Excess samples are dropped: with 1000 requested, 900 received and 250 arriving, 100 are
    // copied and the count reaches 1000.
    const uint32_t count = std::min(samples, requested - received);
    std::memcpy(static_cast<uint8_t*>(destination) + static_cast<size_t>(received) * bytesPerSample, bytes,
                static_cast<size_t>(count) * bytesPerSample);
    receivedSamples_.store(received + count);
}

void DeviceComm::StoreContinuousSamples(const uint8_t* bytes, uint32_t samples, uint32_t bytesPerSample,
                                        const DataLoss& loss) {
    // The byte count for both the benchmark and the ring write.
    const uint32_t count = samples * bytesPerSample;
    {
        // Counted before the write: a reader that has taken these bytes from the ring and then
        // asks for the report must find them counted.
        std::lock_guard<std::mutex> guard(benchmarkLock_);
        if (benchmark_.on) {
            const auto now = Clock::now();
            // A zero byte count marks the first write after enabling or a reset, which stamps the
            // start time.
            if (benchmark_.bytes == 0) {
                benchmark_.first = now;
            }
            benchmark_.bytes += count;
            benchmark_.last = now;
        }
    }
    ring_.Write(bytes, count, loss.mcuDropped, loss.serviceDroppedBytes);
}

// ---------------------------------------------------------------------------------------------
// Connection and callers' settings.

void DeviceComm::OnDeviceConnected() {
    // The board abort is armed before the bridges learn of the connection.
    ArmBoardAbort();
    bridges_->OnDeviceConnected();
}

void DeviceComm::InstallReleaseDone(ReleaseDoneCallback callback, int32_t user) {
    // The callback and its user value are replaced together, so NotifyReleaseDone never pairs one
    // with the other's predecessor.
    std::lock_guard<std::mutex> guard(releaseLock_);
    releaseDone_ = callback;
    releaseDoneUser_ = user;
}

void DeviceComm::NotifyReleaseDone(int32_t stage) {
    ReleaseDoneCallback callback = nullptr;
    int32_t user = 0;
    {
        std::lock_guard<std::mutex> guard(releaseLock_);
        // Copied under the lock and called after it is released, so the callback runs without
        // releaseLock_ held.
        callback = releaseDone_;
        user = releaseDoneUser_;
    }
    if (callback != nullptr) {
        callback(user, stage);
    }
}

void DeviceComm::EnableBenchmark(bool on) {
    std::lock_guard<std::mutex> guard(benchmarkLock_);
    benchmark_.on = on;
    // Each enable or disable restarts the count, and the next stored bytes set a new start time.
    benchmark_.bytes = 0;
}

void DeviceComm::ResetBenchmarkBytes() {
    std::lock_guard<std::mutex> guard(benchmarkLock_);
    benchmark_.bytes = 0;
}

BenchmarkCounters DeviceComm::GetBenchmark() const {
    std::lock_guard<std::mutex> guard(benchmarkLock_);
    // A copy taken under the lock, consistent with itself even while samples are being stored.
    return benchmark_;
}

}  // namespace qvtr
