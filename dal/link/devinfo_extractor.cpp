/*
 * Turns a JSON reply into board and bootloader records. ParseList first checks that the tree is a
 * board list. It then points the cursor members (target vectors, index_, section_, wholeList_) at
 * its own vectors and walks the tree: ExtractArray appends one record per array object, and
 * ExtractObject routes each member to SetBoardField or SetBootloaderField. ParseBoard aims the
 * same walk at one existing board. Stored texts pass through BoundPeerText, and numbers are
 * truncated with range checks. lock_ serialises use of the shared cursor state.
 */
#include "dal/link/devinfo_extractor.h"

#include <cmath>
#include <limits>

#include "dal/core/json/json_value.h"
#include "dal/core/log/log.h"
#include "dal/link/comm_error_code.h"
#include "dal/link/logger_interface.h"

namespace qvtr {
namespace {

// Truncation toward zero; false for values that are not finite or lie outside 64 bits.
bool Truncate(double value, int64_t& out) {
    // Worked values: 3.9 gives 3, -3.9 gives -3, and NaN or infinity gives false.
    if (!std::isfinite(value)) return false;
    double t = std::trunc(value);
    // -2^63 is exactly representable in a double and fits int64, but 2^63 does not fit, hence >=
    // on the upper bound.
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0) return false;
    out = static_cast<int64_t>(t);
    return true;
}

// A value such as 3e9 truncates into int64 but exceeds INT32_MAX, so the result is false and out
// is left unchanged.
bool TruncateToInt32(double value, int32_t& out) {
    int64_t t = 0;
    if (!Truncate(value, t) || t < std::numeric_limits<int32_t>::min() || t > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    out = static_cast<int32_t>(t);
    return true;
}

// Logs a leaf the way both setters do; true when it is a text or a number to store.
bool LogLeaf(LoggerInterface* logger, const JsonValue& value) {
    switch (value.Kind()) {
        case JSON_STRING:
            if (logger != nullptr) logger->LogLine(LOG_DEBUG, "val: %s", BoundPeerText(value.StringValue()).c_str());
            return true;
        case JSON_NUMBER: {
            int64_t t = 0;
            int shown = Truncate(value.NumberValue(), t) && t >= INT32_MIN && t <= INT32_MAX ? static_cast<int>(t) : 0;
            if (logger != nullptr) logger->LogLine(LOG_DEBUG, "val: %.05f = %d", value.NumberValue(), shown);
            return true;
        }
        case JSON_BOOL:
            if (logger != nullptr) logger->LogLine(LOG_DEBUG, "val: %s", value.BoolValue() ? "true" : "false");
            return false;
        default:
            if (logger != nullptr) logger->LogLine(LOG_DEBUG, "val: Value has inappropriate format");
            return false;
    }
}

// 0 when the tree is a board list, else the link code that says why not.
int32_t CheckListTree(const JsonValue* tree) {
    // A failed parse yields a null tree and is treated as out of sync. A missing "status" is
    // accepted; one that is present but not the string "success" is denied before the arrays are
    // looked at. {"boards":[]} passes and gives empty lists.
    if (tree == nullptr || tree->Kind() != JSON_OBJECT) return COMM_OUT_OF_SYNC;
    if (const JsonValue* status = tree->Child("status")) {
        if (status->Kind() != JSON_STRING || status->StringValue() != "success") return COMM_REQUEST_DENIED;
    }
    auto isArray = [tree](const char* name) {
        const JsonValue* member = tree->Child(name);
        return member != nullptr && member->Kind() == JSON_ARRAY;
    };
    return isArray("boards") || isArray("bootloaders") ? COMM_OK : COMM_OUT_OF_SYNC;
}

}  // namespace

// The text is cut first and then filtered. Bytes at or above 0x80 fall outside the printable range
// whether char is signed or not, so each byte of a multi-byte character becomes its own '?'.
std::string BoundPeerText(const std::string& text) {
    std::string out = text.substr(0, kMaxPeerTextLength);
    for (char& c : out) {
        if (c < 0x20 || c > 0x7e) c = '?';
    }
    return out;
}

// The check runs before any member or output changes, so the caller's vectors are untouched on
// failure. Bootloader numbering restarts for every list: the first bootloader gets
// FirstBootloaderId, the second the next number, and so on.
int32_t DevinfoExtractor::ParseList(const char* text, std::vector<BoardInfo>& boards,
                                    std::vector<BootloaderInfo>& bootloaders) {
    std::lock_guard<std::mutex> guard(lock_);
    std::unique_ptr<JsonValue> tree = JsonValue::Parse(text != nullptr ? text : "");
    if (const int32_t code = CheckListTree(tree.get()); code != COMM_OK) {
        if (logger_ != nullptr) logger_->LogLine(LOG_ERROR, "The board list reply is no board list (code: %d)", code);
        return code;
    }
    boards_.clear();
    bootloaders_.clear();
    boardTarget_ = &boards_;
    bootloaderTarget_ = &bootloaders_;
    wholeList_ = true;
    index_ = 0;
    section_ = kBoards;
    nextBootloaderId_ = FirstBootloaderId;
    Extract(*tree);
    // Clearing the targets afterwards makes a later SetBoardField or SetBootloaderField call
    // outside a parse return at its null check.
    boardTarget_ = nullptr;
    bootloaderTarget_ = nullptr;
    wholeList_ = false;
    boards = boards_;
    bootloaders = bootloaders_;
    return COMM_OK;
}

// With wholeList_ false, the top-level keys of the reply go straight to SetBoardField for
// boards[index]. A bad index only makes the setters return. A tree that parses but is not an
// object still returns true while changing nothing.
bool DevinfoExtractor::ParseBoard(const char* text, std::vector<BoardInfo>& boards, int32_t index) {
    std::lock_guard<std::mutex> guard(lock_);
    wholeList_ = false;
    section_ = kBoards;
    boardTarget_ = &boards;
    bootloaderTarget_ = nullptr;
    index_ = index;
    std::unique_ptr<JsonValue> tree = JsonValue::Parse(text != nullptr ? text : "");
    if (tree) Extract(*tree);
    boardTarget_ = nullptr;
    return tree != nullptr;
}

void DevinfoExtractor::Extract(const JsonValue& node) {
    // A whole list is an object whose "boards" and "bootloaders" arrays hold one object per
    // record; a board reply is one board object. Anything else holds no record.
    if (node.Kind() == JSON_OBJECT) ExtractObject(node, 0);
}

void DevinfoExtractor::ExtractObject(const JsonValue& node, int depth) {
    for (const auto& [key, value] : node.MemberValues()) {
        if (logger_ != nullptr) {
            logger_->EndLine(LOG_DEBUG);
            logger_->LogLine(LOG_DEBUG, "key: %s", key.c_str());
        }
        // In a whole list, top-level members other than the two arrays, such as "status", are
        // skipped. section_ follows the member order, so each array's objects land in the matching
        // list.
        const bool listLevel = wholeList_ && depth == 0;
        if (listLevel) {
            if (value.Kind() == JSON_ARRAY && (key == "boards" || key == "bootloaders")) {
                section_ = key == "boards" ? kBoards : kBootloaders;
                ExtractArray(value);
            }
            continue;
        }
        if (section_ == kBoards) {
            SetBoardField(key, value);
        } else {
            SetBootloaderField(key, value);
        }
    }
    if (logger_ != nullptr) logger_->LogLine(LOG_DEBUG, "---------------------");
}

// Non-object elements produce no record. Bootloaders take their id from the counter here. Boards
// start as default records and get an id only from an "id" member.
void DevinfoExtractor::ExtractArray(const JsonValue& node) {
    for (const JsonValue& element : node.ItemValues()) {
        if (element.Kind() != JSON_OBJECT) continue;
        if (section_ == kBoards) {
            if (boardTarget_ == nullptr) continue;
            boardTarget_->emplace_back();
            index_ = static_cast<int32_t>(boardTarget_->size() - 1);
        } else {
            if (bootloaderTarget_ == nullptr) continue;
            BootloaderInfo record;
            record.id = nextBootloaderId_++;
            bootloaderTarget_->push_back(record);
            index_ = static_cast<int32_t>(bootloaderTarget_->size() - 1);
        }
        ExtractObject(element, 1);
    }
}

void DevinfoExtractor::SetBoardField(const std::string& key, const JsonValue& value) {
    // Guards index_, which in ParseBoard comes straight from the caller.
    if (boardTarget_ == nullptr || index_ < 0 || static_cast<size_t>(index_) >= boardTarget_->size()) return;
    if (!LogLeaf(logger_, value)) return;
    BoardInfo& board = (*boardTarget_)[static_cast<size_t>(index_)];
    // Strings under numeric keys, and unknown keys, are ignored.
    if (value.Kind() == JSON_STRING) {
        std::string text = BoundPeerText(value.StringValue());
        if (key == "desc")
            board.desc = text;
        else if (key == "path")
            board.path = text;
        else if (key == "fwVersion")
            board.fwVersion = text;
        else if (key == "serial")
            board.serial = text;
        return;
    }
    double number = value.NumberValue();
    int64_t wide = 0;
    if (key == "id") {
        // An id or port outside int32 leaves the previous value. boardType keeps the low 8 bits,
        // so 258 gives 2 and -1 gives 255. boardCapabilities keeps the low 32 bits.
        TruncateToInt32(number, board.id);
    } else if (key == "port") {
        TruncateToInt32(number, board.port);
    } else if (key == "boardType") {
        if (Truncate(number, wide)) board.boardType = static_cast<uint8_t>(static_cast<uint64_t>(wide) & 0xffu);
    } else if (key == "boardCapabilities") {
        if (Truncate(number, wide)) board.boardCapabilities = static_cast<uint32_t>(static_cast<uint64_t>(wide));
    }
}

// Bootloaders take no id or port from the reply; only text fields and a numeric boardType are
// stored.
void DevinfoExtractor::SetBootloaderField(const std::string& key, const JsonValue& value) {
    if (bootloaderTarget_ == nullptr || index_ < 0 || static_cast<size_t>(index_) >= bootloaderTarget_->size()) return;
    if (!LogLeaf(logger_, value)) return;
    BootloaderInfo& loader = (*bootloaderTarget_)[static_cast<size_t>(index_)];
    if (value.Kind() == JSON_STRING) {
        std::string text = BoundPeerText(value.StringValue());
        if (key == "desc")
            loader.desc = text;
        else if (key == "path")
            loader.path = text;
        else if (key == "version")
            loader.version = text;
        else if (key == "serial")
            loader.serial = text;
        return;
    }
    int64_t wide = 0;
    if (key == "boardType" && Truncate(value.NumberValue(), wide)) {
        loader.boardType = static_cast<uint8_t>(static_cast<uint64_t>(wide) & 0xffu);
    }
}

}  // namespace qvtr
