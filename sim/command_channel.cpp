/*
 * Serves the simulator's line-based test channel. ServeCommandConnection collects bytes, splits
 * them at newlines and drops a trailing carriage return, then hands each line to RunCommand and
 * sends its reply back with a newline. RunCommand splits the line into whitespace-separated words
 * and dispatches on the first one, reaching boards, the fault plan, uploads and ports through
 * SimService. Any unterminated remainder that grows past kMaxLineBytes ends the connection after
 * an error reply.
 */
#include "sim/command_channel.h"

#include <chrono>
#include <sstream>
#include <vector>

#include "dal/core/log/log.h"
#include "sim/connection_reader.h"
#include "sim/fault_plan.h"
#include "sim/fault_reply.h"
#include "sim/sim_service.h"

namespace qvtr::sim {
namespace {

constexpr size_t kMaxLineBytes = 1000;

// Runs of spaces and tabs collapse, so a blank line gives no words and is answered "error empty
// command".
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Accepts one or two ASCII digits with a value above zero, matching ids 1 to 99; e.g. "07" gives
// 7, while "0", "00", "100" and "-1" fail.
bool ParseId(const std::string& text, int32_t& id) {
    if (text.empty() || text.size() > 2) return false;
    id = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        id = id * 10 + (c - '0');
    }
    return id > 0;
}

}  // namespace

const char* CommandChannelHelp() {
    return "fault <target> <kind> [value] [on=<request>] [count=<n>] [gap=<ms>]; "
           "clear [control|http|board <id>]; status <id>; list; uploads; ports; quit";
}

std::string RunCommand(const std::string& line, SimService& service) {
    const std::vector<std::string> words = Words(line);
    if (words.empty()) return "error empty command";
    const std::string& verb = words[0];
    const auto now = std::chrono::steady_clock::now();
    if (verb == "help") return std::string("ok ") + CommandChannelHelp();
    if (verb == "fault") {
        std::string error;
        auto armed = ParseFault(std::vector<std::string>(words.begin() + 1, words.end()), error);
        if (!armed) return "error " + error;
        // For a board target, the id after "board:" must name an existing board before the fault
        // is armed.
        if (armed->target.rfind("board:", 0) == 0 && service.FindBoard(std::stoi(armed->target.substr(6))) == nullptr) {
            return "error no such board";
        }
        // The target is copied first because *armed is moved into the plan on the next line.
        const std::string target = armed->target;
        service.Faults().Arm(std::move(*armed));
        LogMessage(LOG_INFO, "command: fault armed for %s", target.c_str());
        return "ok armed " + target;
    }
    if (verb == "clear") {
        std::string target;
        int32_t id = 0;
        if (words.size() == 2 && (words[1] == "control" || words[1] == "http")) {
            target = words[1];
        } else if (words.size() == 3 && words[1] == "board" && ParseId(words[2], id)) {
            target = BoardFaultTarget(id);
        } else if (words.size() != 1) {
            return "error usage: clear [control|http|board <id>]";
        }
        service.Faults().Clear(target);
        return "ok";
    }
    if (verb == "status") {
        int32_t id = 0;
        if (words.size() != 2 || !ParseId(words[1], id)) return "error usage: status <id>";
        Board* board = service.FindBoard(id);
        if (board == nullptr) return "error no such board";
        return "ok " + board->StatusText(now);
    }
    if (verb == "list") return "ok " + service.DeviceList(now);
    if (verb == "uploads") {
        const auto entries = service.Uploads().Entries();
        std::string reply = "ok " + std::to_string(entries.size());
        // Each upload is appended after the count as path:bytes, e.g. "ok 2 a.bin:1024 b.bin:512".
        for (const auto& e : entries) reply += " " + e.path.string() + ":" + std::to_string(e.bytes);
        return reply;
    }
    if (verb == "ports") return "ok " + service.PortsText();
    if (verb == "quit") {
        service.RequestQuit();
        return "ok";
    }
    return "error unknown command";
}

void ServeCommandConnection(vrl::platform::TcpConnection connection, SimService& service,
                            const std::atomic<bool>& stop) {
    ConnectionReader reader(connection, stop);
    std::string pending;
    std::vector<uint8_t> chunk;
    for (;;) {
        chunk.clear();
        const auto status = reader.Some(chunk, ConnectionReader::kSliceMs);
        if (status == ConnectionReader::Status::kTimedOut) continue;
        if (status != ConnectionReader::Status::kOk) return;
        pending.append(chunk.begin(), chunk.end());
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            LogMessage(LOG_DEBUG, "command: %s", line.c_str());
            const std::string reply = RunCommand(line, service) + "\n";
            // A failed send ends the connection, and any lines still buffered are dropped.
            if (!SendReply(connection, reply, std::nullopt, stop)) return;
        }
        // This check runs after all complete lines are handled, so only an unterminated remainder
        // over 1000 bytes triggers it.
        if (pending.size() > kMaxLineBytes) {
            SendReply(connection, "error line too long\n", std::nullopt, stop);
            return;
        }
    }
}

}  // namespace qvtr::sim
