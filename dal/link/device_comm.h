// The request layer between the device operations and the board link: the message queue, the
// request pump that executes one queued request per pass, the per-type result history the waiting
// callers poll, the ring buffer of continuous data, the bridges and the single-shot loop.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dal/core/queue/message_queue.h"
#include "dal/core/queue/tx_request.h"
#include "dal/core/ring/gap_record.h"
#include "dal/core/ring/ring_buffer.h"
#include "dal/core/timer/timer.h"
#include "dal/link/command_header.h"

namespace qvtr {

class BridgeManager;
class DataPath;
class DeviceManager;
class TcpBridge;
struct TransactionStatus;

inline constexpr uint32_t kRingBufferCapacity = 100000000;
inline constexpr int32_t kPumpTickMs = 1;

// Called with (user value, stage): 1 when the release of a stopped acquisition begins, 2 when done.
using ReleaseDoneCallback = void (*)(int32_t user, int32_t stage);

// Data lost since the last data reply, as the metadata of the next data reply tells it.
struct DataLoss {
    uint8_t mcuDropped = 0;
    uint32_t serviceDroppedBytes = 0;
    bool Any() const { return mcuDropped != 0 || serviceDroppedBytes != 0; }
};

struct BenchmarkCounters {
    bool on = false;
    uint64_t bytes = 0;  // 64 bits: a long benchmark passes 4 GiB
    std::chrono::steady_clock::time_point first{};
    std::chrono::steady_clock::time_point last{};
};

class DeviceComm {
public:
    static constexpr size_t kHistoryRows = 29;
    static constexpr size_t kHistoryDepth = 15;
    static constexpr int kWaitPollMs = 10;
    static constexpr int kLivenessCheckMs = 400;
    static constexpr int kWaitLimitMs = 15000;
    static constexpr uint32_t kMaxTxPayload = 5000 - CommandHeader::kSize;
    static constexpr uint32_t kPacketLengthShrinkBelow = 1572864;
    // Single-shot cycles that succeed without bringing samples give up after this long.
    static constexpr int kIdleCyclesLimitMs = 15000;

    // Neither is owned; both outlive the request layer. Without a service client the pump runs
    // but never executes anything. The pump timer starts here.
    DeviceComm(TcpBridge* serviceClient, DeviceManager* catalogue);
    DeviceComm(const DeviceComm&) = delete;
    DeviceComm& operator=(const DeviceComm&) = delete;
    virtual ~DeviceComm();

    // --- The pump ---------------------------------------------------------------------------
    // One pass: the next request, executed by its bridge, its result recorded.
    void ProcessNextRequest();
    // End of every data-path transaction (through the root's RequestComplete).
    void OnReply(const TransactionStatus& status);
    // Disables the pump task (with wait: until a running pass of it has finished) and stops the
    // pump timer's thread (with wait: until it has ended).
    void StopPump(bool wait);

    // --- Queue and waits --------------------------------------------------------------------
    // With awaited, the poster is counted as the request's waiter from the push on, so that its
    // result cannot pass by before the poster's WaitRequestCompletion; such a post must be
    // followed by that wait.
    uint32_t Post(TxRequest& request, int32_t maxSame, bool awaited = false);
    void ClearQueue();
    void PurgeRequests(int32_t type);
    // The poster's wait: the request's result, COMM_UNKNOWN when it vanished or waited too long,
    // API_ERR_INVALID_INPUT for type 0 or 29 (or a call on the pump thread, which would wait for itself).
    int32_t WaitRequestCompletion(int32_t type, uint32_t id);
    // Waits for the type's first queued request, else its request in progress; without either,
    // the type's latest result (COMM_UNKNOWN when it has none). The request is chosen and its
    // waiter counted in one step, so that its result cannot pass by in between.
    int32_t WaitLatestRequest(int32_t type);
    uint32_t FindQueuedIdByType(int32_t type) const;
    // Id of the request in progress when it has this type, else 0.
    uint32_t InProgressIdOfType(int32_t type) const;
    // The type's latest finished request; false for a type outside the history.
    bool LatestHistoryEntry(int32_t type, uint32_t& id, int32_t& result) const;

    // --- Transactions (pump thread) ---------------------------------------------------------
    int32_t SendAscii(char letter, void* destination);
    int32_t SendBinary(char letter, const uint8_t* payload, int32_t length);
    int32_t set_data_size(uint32_t size);
    CommandHeader& Header() { return header_; }
    // The link is open and no transaction found it dead.
    bool IsLinkUsable() const;
    // The code of the transaction that found the link dead (COMM_UNKNOWN when none did), for operations
    // that end at once on a dead link.
    int32_t DeadLinkCode() const;
    // For the next transaction only.
    void SetNextRetryOverride(int32_t code, int32_t attempts);
    void SilenceNextCode(int32_t code);

    // --- Acquisition ------------------------------------------------------------------------
    int32_t SetPacketLength(uint32_t size);
    // One single shot into buffer: 0, API_ERR_DATA_LOSS when data was lost after the first samples (gaps gets
    // the record), API_ERR_CONNECTION_SHUTDOWN once the library is being cleaned up, or the code that ended it.
    int32_t AcquireSamples(uint8_t* buffer, uint32_t samples, std::vector<GapRecord>* gaps);
    // The clean-up has begun: a single shot ends at its next poll instead of filling its buffer,
    // so that the clean-up, which waits for its caller, does not wait for the board.
    void BeginShutdown() { shuttingDown_.store(true); }
    // A new stream of data replies: losses count from its first reply on.
    void BeginDataStream();
    bool HasPendingDataLoss() const;
    DataLoss TakeDataLoss();
    void StoreSingleShotSamples(void* destination, const uint8_t* bytes, uint32_t samples, uint32_t bytesPerSample);
    void StoreContinuousSamples(const uint8_t* bytes, uint32_t samples, uint32_t bytesPerSample, const DataLoss& loss);
    uint32_t ReceivedSamples() const { return receivedSamples_.load(); }

    // --- Connection and callers' settings ---------------------------------------------------
    // A board was connected: arms the one-time board abort and lets the first metadata report
    // choose the bridge again.
    void OnDeviceConnected();
    void ArmBoardAbort() { boardAbortArmed_.store(true); }
    bool ConsumeBoardAbort() { return boardAbortArmed_.exchange(false); }
    void InstallReleaseDone(ReleaseDoneCallback callback, int32_t user);
    void NotifyReleaseDone(int32_t stage);
    void EnableBenchmark(bool on);
    void ResetBenchmarkBytes();
    BenchmarkCounters GetBenchmark() const;

    TcpBridge* ServiceClient() const { return serviceClient_; }
    DeviceManager* Catalogue() const { return catalogue_; }
    BridgeManager& Bridges() { return *bridges_; }
    MessageQueue& Queue() { return queue_; }
    RingBuffer& Ring() { return ring_; }
    Timer& PumpTimer() { return pumpTimer_; }
    uint32_t PumpTaskId() const { return pumpTaskId_; }

private:
    struct HistoryEntry {
        uint32_t id = 0;
        int32_t result = 0;
    };
    struct HistoryRow {
        std::array<HistoryEntry, kHistoryDepth> entries{};
        int32_t next = 0;
    };
    // A request somebody waits for: its result stays here until the last of its waiters took it,
    // however many results of its type the history has taken since.
    struct AwaitedRequest {
        int32_t type = 0;
        uint32_t id = 0;
        int32_t waiters = 0;
        bool posterCounted = false;  // posted awaited: one waiter counted before its wait began
        bool finished = false;
        int32_t result = 0;
    };

    static void PumpTask(uint32_t id, void* user);
    // True when it executed a request and the link is still alive.
    bool RunOneRequest();
    // The pass found the link dead: frees the pump, tells the root and, for a board link, forgets
    // host and device. Until then the waits behind the link go on as while the pass runs.
    void LetDeadLinkGo(DataPath& dataPath);
    // Calls the request's done function and records its result for the waiters.
    void Publish(const TxRequest& request, int32_t result);
    // A pass holds the link for a request (it may still replace a broken connection), or lets a
    // dead board link go.
    bool IsPumpPassRunning() const;
    bool FindInHistory(int32_t type, uint32_t id, int32_t& result) const;
    // Under resultsLock_: the request's entry in its type's history row, or nullptr.
    const HistoryEntry* HistoryEntryOf(int32_t type, uint32_t id) const;
    // A waiter is counted from its first look at the results (or, for the poster of an awaited
    // request, from the push) until it returns. The poster's own wait takes over the count of its
    // push; anyone else waiting for the same request counts as a waiter of its own, so that one
    // who leaves first never takes the poster's count with it. AddWaiterLocked runs under
    // resultsLock_.
    enum class Waiter { kPosterAtPush, kPoster, kOther };
    void AddWaiter(int32_t type, uint32_t id, Waiter who);
    void AddWaiterLocked(int32_t type, uint32_t id, Waiter who);
    void RemoveWaiter(int32_t type, uint32_t id);
    // The wait loop of a counted waiter; it leaves the count when it returns.
    int32_t WaitAsWaiter(int32_t type, uint32_t id);
    // A wait on the pump thread would wait for itself: it is refused and logged.
    bool OnPumpThread() const;
    static void LogWaitOnPumpThread(int32_t type);
    // Under resultsLock_: the type's latest history entry (id 0 when it has none).
    const HistoryEntry& LatestEntryOf(int32_t type) const;
    // Under resultsLock_: keeps the finished request's result for its waiters.
    void KeepForWaiters(int32_t type, uint32_t id, int32_t result);
    bool IsAlive(int32_t type, uint32_t id, bool& inProgress) const;
    // Waiters sleep until the history changes, the link is found dead or until is reached.
    uint64_t HistoryGeneration() const;
    void WaitForHistory(uint64_t seen, std::chrono::steady_clock::time_point until) const;
    void NotifyHistoryWaiters();

    void TrackDataLoss(const TransactionStatus& status);

    TcpBridge* serviceClient_;
    DeviceManager* catalogue_;
    MessageQueue queue_;
    RingBuffer ring_;
    std::unique_ptr<BridgeManager> bridges_;

    TxRequest current_{};
    mutable std::mutex inProgressLock_;
    TxRequest inProgress_{};
    CommandHeader header_{};

    uint32_t pumpTaskId_ = 0;  // 0 until the pump task is installed
    std::atomic<bool> pumpStopping_{false};
    std::atomic<std::thread::id> pumpThread_{};
    std::atomic<bool> lettingBoardGo_{false};  // the pump lets a dead board link go

    std::atomic<uint32_t> requestedSamples_{0};
    std::atomic<uint32_t> receivedSamples_{0};
    std::atomic<bool> boardAbortArmed_{true};
    std::atomic<bool> shuttingDown_{false};

    mutable std::mutex benchmarkLock_;
    BenchmarkCounters benchmark_;

    mutable std::mutex releaseLock_;
    ReleaseDoneCallback releaseDone_ = nullptr;
    int32_t releaseDoneUser_ = 0;

    // Where it nests with the queue's lock or inProgressLock_ (an awaited post, choosing the
    // request to wait for), it is taken first; nothing takes it while holding either.
    mutable std::mutex resultsLock_;
    mutable std::condition_variable historyChanged_;
    uint64_t historyGeneration_ = 0;  // grows with every result and every lost link
    std::array<HistoryRow, kHistoryRows> history_{};
    std::vector<AwaitedRequest> awaited_;  // a few at most: one per waiting thread

    // Loss accounting between data replies; the pump writes, the single-shot loop reads.
    mutable std::mutex lossLock_;
    DataLoss pendingLoss_;
    uint8_t mcuDroppedSinceData_ = 0;
    bool haveDataBase_ = false;
    uint32_t lastDataDropped_ = 0;

    Timer pumpTimer_;  // last member: its thread is joined before the rest goes
};

}  // namespace qvtr
