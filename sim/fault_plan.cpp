/*
 * Parses fault commands and keeps the armed faults that serving threads consume. ParseFault reads
 * the words in a fixed order: target, then a kind that the kKinds table must allow for that
 * target, then a value where the kind takes one, then key=value options. FaultPlan holds
 * ArmedFaults in one vector behind a mutex. Take returns the first fault that matches and counts
 * it down, so faults armed earlier win over later ones for the same request.
 */
#include "sim/fault_plan.h"

#include <charconv>

namespace qvtr::sim {
namespace {

// The whole text must parse, so "12x" fails; a leading minus parses, and callers reject negatives
// by range.
bool ParseInt(std::string_view text, int64_t& out, int base = 10) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out, base);
    return ec == std::errc() && ptr == end;
}

bool ParseByte(std::string_view text, int32_t& out) {
    int64_t v = 0;
    // A single non-digit character stands for its own code, e.g. "A" gives 65. A single digit such
    // as "7" is read as the number 7.
    if (text.size() == 1 && !(text[0] >= '0' && text[0] <= '9')) {
        out = static_cast<unsigned char>(text[0]);
        return true;
    }
    // "0x41" is read in hex as 65; "0x" alone is not longer than 2, so it goes to the decimal
    // parse and fails.
    bool ok = text.size() > 2 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X")
                  ? ParseInt(text.substr(2), v, 16)
                  : ParseInt(text, v);
    if (!ok || v < 0 || v > 255) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool ParseCount(std::string_view text, int32_t& out, int64_t max) {
    int64_t v = 0;
    if (!ParseInt(text, v) || v < 0 || v > max) return false;
    out = static_cast<int32_t>(v);
    return true;
}

struct KindName {
    const char* name;
    FaultKind kind;
    bool board, control, http;
};

// The three flags say whether the kind is allowed on a board, on the control port or on HTTP.
constexpr KindName kKinds[] = {
    {"close", FaultKind::kClose, true, true, true},         {"reset", FaultKind::kReset, true, true, true},
    {"delay", FaultKind::kDelay, true, true, true},         {"garbage", FaultKind::kGarbage, true, true, false},
    {"ack", FaultKind::kAck, true, false, false},           {"drop", FaultKind::kDrop, true, false, false},
    {"mcudrop", FaultKind::kMcuDrop, true, false, false},   {"badjson", FaultKind::kBadJson, false, true, true},
    {"status", FaultKind::kHttpStatus, false, false, true}, {"fail", FaultKind::kFailJson, false, false, true},
    {"nolength", FaultKind::kNoLength, false, false, true},
};

// A board accepts "binary" or one printable, non-space ASCII character.
bool ValidRequest(const std::string& target, const std::string& on) {
    if (target == "control") return on == "lst" || on == "board";
    if (target == "http") return on == "status" || on == "scan" || on == "dfu" || on == "upload";
    return on == "binary" || (on.size() == 1 && on[0] > ' ' && on[0] < 0x7F);
}

}  // namespace

std::string BoardFaultTarget(int32_t boardId) { return "board:" + std::to_string(boardId); }

std::optional<ArmedFault> ParseFault(const std::vector<std::string>& words, std::string& error) {
    ArmedFault armed;
    size_t i = 0;
    if (words.empty()) {
        error = "missing fault target";
        return std::nullopt;
    }
    if (words[0] == "control" || words[0] == "http") {
        armed.target = words[0];
        i = 1;
    } else if (words[0] == "board" && words.size() > 1) {
        int32_t id = 0;
        // Board ids run 1 to 99.
        if (!ParseCount(words[1], id, 99) || id == 0) {
            error = "bad board id";
            return std::nullopt;
        }
        armed.target = BoardFaultTarget(id);
        i = 2;
    } else {
        error = "unknown fault target";
        return std::nullopt;
    }
    if (i >= words.size()) {
        error = "missing fault kind";
        return std::nullopt;
    }
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds) {
        if (words[i] == k.name) kind = &k;
    }
    // rfind at position 0 tests for the "board:" prefix.
    const bool isBoard = armed.target.rfind("board:", 0) == 0;
    if (kind == nullptr || (isBoard && !kind->board) || (armed.target == "control" && !kind->control) ||
        (armed.target == "http" && !kind->http)) {
        error = "fault kind not known for this target";
        return std::nullopt;
    }
    Fault& f = armed.fault;
    f.kind = kind->kind;
    ++i;
    // The value, where the kind has one.
    const bool needsValue = f.kind == FaultKind::kDelay || f.kind == FaultKind::kAck || f.kind == FaultKind::kDrop ||
                            f.kind == FaultKind::kHttpStatus;
    const bool cuts = f.kind == FaultKind::kClose || f.kind == FaultKind::kReset;
    const bool mayHaveValue = needsValue || cuts || f.kind == FaultKind::kGarbage || f.kind == FaultKind::kMcuDrop;
    // Defaults are set before the optional value, which overrides them when given.
    if (f.kind == FaultKind::kGarbage) f.value = 0x55;
    if (cuts) f.value = kHalfReply;
    // A word containing '=' is an option, not a value, e.g. "close on=lst" keeps kHalfReply.
    if (mayHaveValue && i < words.size() && words[i].find('=') == std::string::npos) {
        bool ok = false;
        if (f.kind == FaultKind::kAck || f.kind == FaultKind::kGarbage) {
            ok = ParseByte(words[i], f.value);
        } else if (f.kind == FaultKind::kHttpStatus) {
            // HTTP status values must lie within 100..599.
            ok = ParseCount(words[i], f.value, 599) && f.value >= 100;
        } else {
            // Delay, drop, mcudrop and byte counts for close or reset accept 0..100000000.
            ok = ParseCount(words[i], f.value, 100000000);
        }
        if (!ok) {
            error = "bad fault value";
            return std::nullopt;
        }
        ++i;
    } else if (needsValue) {
        error = "missing fault value";
        return std::nullopt;
    }
    // Drop faults wait for the "p" request unless an on= option replaces it.
    if (f.kind == FaultKind::kDrop || f.kind == FaultKind::kMcuDrop) f.on = "p";
    for (; i < words.size(); ++i) {
        const std::string& w = words[i];
        const size_t eq = w.find('=');
        const std::string key = eq == std::string::npos ? w : w.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : w.substr(eq + 1);
        // Options may repeat, with the last one winning; count must be 1..1000000 and gap 0..60000
        // ms; any other key, or a bad value, fails.
        if (key == "on" && ValidRequest(armed.target, value)) {
            f.on = value;
        } else if (key == "count" && ParseCount(value, f.count, 1000000) && f.count > 0) {
        } else if (key == "gap" && ParseCount(value, f.gapMs, 60000)) {
        } else {
            error = "bad fault option";
            return std::nullopt;
        }
    }
    return armed;
}

// Appends, so duplicate faults stay separate entries and are taken in arming order.
void FaultPlan::Arm(ArmedFault fault) {
    std::lock_guard<std::mutex> guard(lock_);
    armed_.push_back(std::move(fault));
}

std::optional<Fault> FaultPlan::Take(const std::string& target, std::string_view request) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        // An empty `on` matches any request.
        if (it->target != target || (!it->fault.on.empty() && it->fault.on != request)) continue;
        Fault taken = it->fault;
        // The caller gets the fault as it was before the decrement. The entry is erased once its
        // count reaches zero, and the iterator is not used after that.
        if (--it->fault.count <= 0) armed_.erase(it);
        return taken;
    }
    return std::nullopt;
}

void FaultPlan::Clear(const std::string& target) {
    std::lock_guard<std::mutex> guard(lock_);
    if (target.empty()) {
        armed_.clear();
        return;
    }
    std::erase_if(armed_, [&](const ArmedFault& f) { return f.target == target; });
}

// Counts armed entries, not the hits they have left.
size_t FaultPlan::Count(const std::string& target) {
    std::lock_guard<std::mutex> guard(lock_);
    size_t n = 0;
    for (const ArmedFault& f : armed_) {
        if (f.target == target) ++n;
    }
    return n;
}

}  // namespace qvtr::sim
