// The attached boards and bootloaders: a working set written by the parsers, a published copy
// that the lookups read. The published set changes only by a whole copy of the working set.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "dal/link/board_info.h"

namespace qvtr {

class DevinfoExtractor;
class LoggerInterface;

class DeviceLists {
public:
    explicit DeviceLists(DevinfoExtractor& extractor);

    void SetLogger(LoggerInterface* logger) { logger_ = logger; }

    // Replaces the lists by those of a list reply and publishes them; 0. An empty text changes nothing (0); a
    // text that is no board list changes nothing either and gives the extractor's code (COMM_REQUEST_DENIED,
    // COMM_OUT_OF_SYNC), so that a broken reply never reads as "no boards attached".
    int32_t ParseDeviceList(const char* text);
    // Applies a board reply to the record of that board and publishes.
    void parse_response(int32_t id, const char* text);
    void ClearDeviceLists();
    void PublishDeviceLists();

    // Lookups in the published set; the first match wins. Out values are untouched on
    // COMM_DEVICE_ID_UNAVAILABLE.
    int32_t FindBoardIndex(int32_t id) const;
    int32_t GetBoardPort(int32_t id) const;
    int32_t GetDeviceDescription(int32_t id, std::string& out) const;
    int32_t GetDeviceSerial(int32_t id, std::string& out) const;
    int32_t GetFwVersion(int32_t id, std::string& out) const;  // boards only
    int32_t FindDeviceBySerial(const std::string& serial, std::string& path, bool& isBootloader) const;
    bool IsBootloaderId(int32_t id) const;
    // Whether the chosen published list holds a record with exactly this serial.
    bool IsSerialListed(const std::string& serial, bool bootloaders) const;

    // Copies of the published set.
    std::vector<int32_t> GetDeviceIds() const;
    DeviceListSet GetPublished() const;

private:
    void PublishLocked();  // the list lock is held

    DevinfoExtractor& extractor_;
    LoggerInterface* logger_ = nullptr;
    std::mutex listLock_;  // serialises the parsers; before the publish lock
    DeviceListSet working_;
    mutable std::mutex publishLock_;
    DeviceListSet published_;
};

}  // namespace qvtr
