/*
 * Keeps two copies of the attached boards and bootloaders: a working set that the parsers write
 * under listLock_ and a published set that every lookup reads under publishLock_. ParseDeviceList,
 * parse_response and ClearDeviceLists change the working set, rebuild its id vector and copy it
 * whole into the published set while still holding the list lock. Readers therefore see either the
 * old set or the new one, never a half-parsed one. Whenever both locks are held, the list lock is
 * taken first and the publish lock second.
 */
#include "dal/link/device_lists.h"

#include "dal/core/log/log.h"
#include "dal/link/comm_error_code.h"
#include "dal/link/devinfo_extractor.h"
#include "dal/link/logger_interface.h"

namespace qvtr {
namespace {

// Board ids come first, then bootloader ids, each in list order, and duplicates are kept; boards 3
// and 5 plus one bootloader give {3, 5, that bootloader's id}. The vector is stored rather than
// derived, so every change to either list must call this before publishing.
void RebuildIds(DeviceListSet& set) {
    set.ids.clear();
    set.ids.reserve(set.boards.size() + set.bootloaders.size());
    for (const BoardInfo& b : set.boards) set.ids.push_back(b.id);
    for (const BootloaderInfo& b : set.bootloaders) set.ids.push_back(b.id);
}

// Returns a pointer to the first record with the id, or nullptr; the pointer is only usable while
// the lock over that list is held and the list stays unchanged.
template <typename List>
auto FindById(const List& list, int32_t id) -> decltype(&list.front()) {
    for (const auto& record : list) {
        if (record.id == id) return &record;
    }
    return nullptr;
}

}  // namespace

DeviceLists::DeviceLists(DevinfoExtractor& extractor) : extractor_(extractor) {}

// Copies the entire working set. The caller holds listLock_, so working_ cannot change during the
// copy.
void DeviceLists::PublishLocked() {
    std::lock_guard<std::mutex> guard(publishLock_);
    published_ = working_;
}

void DeviceLists::PublishDeviceLists() {
    std::lock_guard<std::mutex> guard(listLock_);
    PublishLocked();
}

// Empty input returns before any lock is taken. Parsing goes into a fresh set, so an extractor
// failure leaves both working_ and published_ as they were.
int32_t DeviceLists::ParseDeviceList(const char* text) {
    if (text == nullptr || *text == '\0') return COMM_OK;
    std::lock_guard<std::mutex> guard(listLock_);
    DeviceListSet parsed;
    const int32_t code = extractor_.ParseList(text, parsed.boards, parsed.bootloaders);
    if (code != COMM_OK) return code;
    working_ = std::move(parsed);
    RebuildIds(working_);
    PublishLocked();
    return COMM_OK;
}

void DeviceLists::parse_response(int32_t id, const char* text) {
    if (text == nullptr || *text == '\0') return;
    // The index comes from the published set, read under the publish lock only. Another parser may
    // change working_ before listLock_ is taken below, which is why the bounds are checked again.
    int32_t index = FindBoardIndex(id);
    if (index < 0) {
        if (logger_ != nullptr) logger_->LogLine(LOG_ERROR, "parse_response for device id: Device id not found");
        return;
    }
    std::lock_guard<std::mutex> guard(listLock_);
    if (static_cast<size_t>(index) >= working_.boards.size()) {
        if (logger_ != nullptr) logger_->LogLine(LOG_ERROR, "update board info failed: Invalid index");
    } else {
        // The board is rewritten in place, and a reply may carry a new "id", so the ids are
        // rebuilt. The extractor's result is not used.
        extractor_.ParseBoard(text, working_.boards, index);
        RebuildIds(working_);
    }
    // Publishes even when the index was out of range, which republishes the unchanged working set.
    PublishLocked();
}

void DeviceLists::ClearDeviceLists() {
    std::lock_guard<std::mutex> guard(listLock_);
    working_ = DeviceListSet{};
    PublishLocked();
}

// Gives the position of the first matching board in the published list, or -1. Bootloaders are
// never searched.
int32_t DeviceLists::FindBoardIndex(int32_t id) const {
    std::lock_guard<std::mutex> guard(publishLock_);
    for (size_t i = 0; i < published_.boards.size(); ++i) {
        if (published_.boards[i].id == id) return static_cast<int32_t>(i);
    }
    return -1;
}

// Gives -1 for ids that are not boards, including bootloader ids.
int32_t DeviceLists::GetBoardPort(int32_t id) const {
    std::lock_guard<std::mutex> guard(publishLock_);
    const BoardInfo* board = FindById(published_.boards, id);
    return board != nullptr ? board->port : -1;
}

// Boards are searched before bootloaders, so an id present in both yields the board's description.
int32_t DeviceLists::GetDeviceDescription(int32_t id, std::string& out) const {
    std::lock_guard<std::mutex> guard(publishLock_);
    if (const BoardInfo* board = FindById(published_.boards, id)) {
        out = board->desc;
        return COMM_OK;
    }
    if (const BootloaderInfo* loader = FindById(published_.bootloaders, id)) {
        out = loader->desc;
        return COMM_OK;
    }
    return COMM_DEVICE_ID_UNAVAILABLE;
}

int32_t DeviceLists::GetDeviceSerial(int32_t id, std::string& out) const {
    std::lock_guard<std::mutex> guard(publishLock_);
    if (const BoardInfo* board = FindById(published_.boards, id)) {
        out = board->serial;
        return COMM_OK;
    }
    if (const BootloaderInfo* loader = FindById(published_.bootloaders, id)) {
        out = loader->serial;
        return COMM_OK;
    }
    return COMM_DEVICE_ID_UNAVAILABLE;
}

int32_t DeviceLists::GetFwVersion(int32_t id, std::string& out) const {
    std::lock_guard<std::mutex> guard(publishLock_);
    const BoardInfo* board = FindById(published_.boards, id);
    if (board == nullptr) return COMM_DEVICE_ID_UNAVAILABLE;
    out = board->fwVersion;
    return COMM_OK;
}

// An empty serial is refused up front, so records whose serial is empty never match. Boards are
// searched first, and isBootloader tells the caller which list the path came from.
int32_t DeviceLists::FindDeviceBySerial(const std::string& serial, std::string& path, bool& isBootloader) const {
    if (serial.empty()) return COMM_DEVICE_ID_UNAVAILABLE;
    std::lock_guard<std::mutex> guard(publishLock_);
    for (const BoardInfo& board : published_.boards) {
        if (board.serial == serial) {
            path = board.path;
            isBootloader = false;
            return COMM_OK;
        }
    }
    for (const BootloaderInfo& loader : published_.bootloaders) {
        if (loader.serial == serial) {
            path = loader.path;
            isBootloader = true;
            return COMM_OK;
        }
    }
    return COMM_DEVICE_ID_UNAVAILABLE;
}

bool DeviceLists::IsBootloaderId(int32_t id) const {
    std::lock_guard<std::mutex> guard(publishLock_);
    return FindById(published_.bootloaders, id) != nullptr;
}

// Only the list chosen by the flag is searched, so a serial that appears only among the boards is
// false when bootloaders is true.
bool DeviceLists::IsSerialListed(const std::string& serial, bool bootloaders) const {
    if (serial.empty()) return false;
    std::lock_guard<std::mutex> guard(publishLock_);
    if (bootloaders) {
        for (const BootloaderInfo& loader : published_.bootloaders) {
            if (loader.serial == serial) return true;
        }
        return false;
    }
    for (const BoardInfo& board : published_.boards) {
        if (board.serial == serial) return true;
    }
    return false;
}

// Returns a copy, so callers can use the result without holding the lock.
std::vector<int32_t> DeviceLists::GetDeviceIds() const {
    std::lock_guard<std::mutex> guard(publishLock_);
    return published_.ids;
}

DeviceListSet DeviceLists::GetPublished() const {
    std::lock_guard<std::mutex> guard(publishLock_);
    return published_;
}

}  // namespace qvtr
