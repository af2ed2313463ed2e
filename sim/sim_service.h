// The state that every port of the running simulator shares: the boards, the armed faults, the
// upload folder and the stop request of the command channel.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/board.h"
#include "sim/fault_plan.h"
#include "sim/upload_store.h"

namespace qvtr::sim {

class SimService {
public:
    using Clock = std::chrono::steady_clock;

    SimService(std::vector<std::unique_ptr<Board>> boards, std::filesystem::path uploadFolder,
               size_t uploadMaxFileBytes, size_t uploadMaxTotalBytes);

    const std::vector<std::unique_ptr<Board>>& Boards() const { return boards_; }
    Board* FindBoard(int32_t id) const;
    // The board whose application runs at this path, or whose bootloader does.
    Board* FindByPath(const std::string& path, Clock::time_point now) const;
    Board* FindByBootloaderPath(const std::string& path, Clock::time_point now) const;

    // {"boards":[...],"bootloaders":[...]} as of now.
    std::string DeviceList(Clock::time_point now) const;

    FaultPlan& Faults() { return faults_; }
    UploadStore& Uploads() { return uploads_; }

    void SetPortsText(std::string text);
    std::string PortsText() const;

    void RequestQuit() { quit_.store(true); }
    bool QuitRequested() const { return quit_.load(); }

private:
    std::vector<std::unique_ptr<Board>> boards_;
    FaultPlan faults_;
    UploadStore uploads_;
    mutable std::mutex portsLock_;
    std::string portsText_;
    std::atomic<bool> quit_{false};
};

}  // namespace qvtr::sim
