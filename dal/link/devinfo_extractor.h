// Turns the service's JSON texts into board and bootloader records.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "dal/link/board_info.h"

namespace qvtr {

class JsonValue;
class LoggerInterface;

// Peer texts are kept to this many printable bytes.
inline constexpr size_t kMaxPeerTextLength = 255;

// Replaces bytes outside 0x20..0x7e by '?' and cuts the text to kMaxPeerTextLength bytes.
std::string BoundPeerText(const std::string& text);

class DevinfoExtractor {
public:
    enum Section : int32_t { kBoards = 0, kBootloaders = 1 };

    virtual ~DevinfoExtractor() = default;

    void SetLogger(LoggerInterface* logger) { logger_ = logger; }

    // A whole list reply: fills the two lists (emptied first) and numbers the bootloaders from
    // FirstBootloaderId; 0. When the text is no board list the lists are untouched: COMM_OUT_OF_SYNC for a
    // text that is not JSON or not an object with "boards" or "bootloaders", COMM_REQUEST_DENIED for an
    // object whose "status" reports anything but "success" (the service's failure reply).
    int32_t ParseList(const char* text, std::vector<BoardInfo>& boards, std::vector<BootloaderInfo>& bootloaders);
    // One board reply, applied to boards[index]. False when the text is not JSON (nothing changes).
    bool ParseBoard(const char* text, std::vector<BoardInfo>& boards, int32_t index);

    // Walks a parsed tree. Records are created only for the objects in the arrays directly
    // under "boards" and "bootloaders" of a whole list.
    void Extract(const JsonValue& node);
    // Store one leaf into the current record.
    void SetBoardField(const std::string& key, const JsonValue& value);
    void SetBootloaderField(const std::string& key, const JsonValue& value);

private:
    void ExtractObject(const JsonValue& node, int depth);
    void ExtractArray(const JsonValue& node);

    LoggerInterface* logger_ = nullptr;
    std::vector<BoardInfo> boards_;  // targets of a whole-list parse
    std::vector<BootloaderInfo> bootloaders_;
    std::vector<BoardInfo>* boardTarget_ = nullptr;
    std::vector<BootloaderInfo>* bootloaderTarget_ = nullptr;
    int32_t index_ = 0;
    int32_t section_ = kBoards;
    bool wholeList_ = false;
    std::mutex lock_;
    int32_t nextBootloaderId_ = FirstBootloaderId;
};

}  // namespace qvtr
