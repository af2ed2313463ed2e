// Faults that tests arm for the next replies of one port: connections that end mid-reply, late
// replies, stray bytes, wrong acknowledges, lost data, malformed JSON, failing HTTP replies.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvtr::sim {

enum class FaultKind {
    kClose,       // send the first `value` bytes of the reply (kHalfReply: half), then end the connection in order
    kReset,       // the same, ending with a reset
    kDelay,       // send the reply `value` ms late
    kGarbage,     // send the byte `value` alone, pause `gapMs`, then the reply
    kAck,         // board: answer with the single byte `value` instead of the reply
    kDrop,        // board: the service loses `value` bytes before the next data reply
    kMcuDrop,     // board: the next data reply carries the MCU drop flag; `value` bytes lost
    kBadJson,     // control, HTTP: the JSON of the reply is cut short
    kHttpStatus,  // HTTP: refuse with status `value` and an error body; the request is not served
    kFailJson,    // HTTP: status 200 with a JSON body that reports failure; not served
    kNoLength,    // HTTP: the reply lacks its Content-Length header
};

// The value of a close or reset fault given without a byte count.
inline constexpr int32_t kHalfReply = -1;

struct Fault {
    FaultKind kind = FaultKind::kClose;
    int32_t value = 0;
    int32_t gapMs = 50;
    std::string on;     // the request it waits for (see ParseFault); empty: the next of any kind
    int32_t count = 1;  // how many replies it hits
};

struct ArmedFault {
    std::string target;  // "control", "http" or "board:<id>"
    Fault fault;
};

// Parses "<target> <kind> [value] [on=<request>] [count=<n>] [gap=<ms>]" where the target is
// "control", "http" or "board <id>", and the requests are a letter (or "binary", the message
// after 'w'/'W') for a board, "lst" or "board" for the control port, "status", "scan", "dfu" or
// "upload" for HTTP. Bytes are a character, 0xNN or a decimal number. Empty with `error` set when
// the words do not make a fault.
std::optional<ArmedFault> ParseFault(const std::vector<std::string>& words, std::string& error);

std::string BoardFaultTarget(int32_t boardId);

// Thread-safe: the command channel arms, the serving threads take.
class FaultPlan {
public:
    void Arm(ArmedFault fault);
    // The first armed fault of the target that waits for this request (or for any), counted down.
    std::optional<Fault> Take(const std::string& target, std::string_view request);
    // Empties one target's faults, or all of them for an empty target.
    void Clear(const std::string& target);
    size_t Count(const std::string& target);

private:
    std::mutex lock_;
    std::vector<ArmedFault> armed_;
};

}  // namespace qvtr::sim
