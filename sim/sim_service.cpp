/*
 * Holds the boards and finds them by id, application path or bootloader path. A path lookup counts
 * a board only when its listing at `now` shows it in that mode. DeviceList builds the JSON from
 * both listings of every board. The ports text is the one field guarded by a mutex, so it can be
 * set and read from different threads.
 */
#include "sim/sim_service.h"

#include "sim/device_list_json.h"

namespace qvtr::sim {

SimService::SimService(std::vector<std::unique_ptr<Board>> boards, std::filesystem::path uploadFolder,
                       size_t uploadMaxFileBytes, size_t uploadMaxTotalBytes)
    : boards_(std::move(boards)), uploads_(std::move(uploadFolder), uploadMaxFileBytes, uploadMaxTotalBytes) {}

Board* SimService::FindBoard(int32_t id) const {
    for (const auto& b : boards_) {
        // A linear scan; if ids repeat, the first board with the id wins.
        if (b->Id() == id) return b.get();
    }
    return nullptr;
}

Board* SimService::FindByPath(const std::string& path, Clock::time_point now) const {
    for (const auto& b : boards_) {
        // Both conditions must hold, so a board whose application listing is absent at `now` is
        // not found even when its path matches.
        if (b->Spec().path == path && b->AsBoard(now)) return b.get();
    }
    return nullptr;
}

Board* SimService::FindByBootloaderPath(const std::string& path, Clock::time_point now) const {
    for (const auto& b : boards_) {
        if (b->Spec().bootloaderPath == path && b->AsBootloader(now)) return b.get();
    }
    return nullptr;
}

std::string SimService::DeviceList(Clock::time_point now) const {
    std::vector<BoardListing> boards;
    std::vector<BootloaderListing> bootloaders;
    for (const auto& b : boards_) {
        // A board whose two listings are both present at `now` appears in both arrays.
        if (auto listing = b->AsBoard(now)) boards.push_back(std::move(*listing));
        if (auto listing = b->AsBootloader(now)) bootloaders.push_back(std::move(*listing));
    }
    return DeviceListJson(boards, bootloaders);
}

void SimService::SetPortsText(std::string text) {
    std::lock_guard<std::mutex> guard(portsLock_);
    portsText_ = std::move(text);
}

std::string SimService::PortsText() const {
    std::lock_guard<std::mutex> guard(portsLock_);
    return portsText_;
}

}  // namespace qvtr::sim
