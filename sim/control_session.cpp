/*
 * Serves one control connection. ServeControlConnection collects bytes until CR LF within 2 s.
 * ControlReply turns the command into JSON from the SimService. A "control" fault armed for "lst"
 * or "board" may then halve the JSON, and SendReply applies any transport fault while it sends.
 */
#include "sim/control_session.h"

#include <chrono>
#include <vector>

#include "dal/core/log/log.h"
#include "sim/connection_reader.h"
#include "sim/device_list_json.h"
#include "sim/fault_reply.h"
#include "sim/sim_service.h"

namespace qvtr::sim {
namespace {

constexpr int32_t kCommandWaitMs = 2000;
constexpr size_t kMaxCommandBytes = 100;

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::string ControlReply(const std::string& command, SimService& service) {
    const auto now = std::chrono::steady_clock::now();
    if (command == "lst") return service.DeviceList(now);
    // A board command is 'b' with one to three digits, e.g. "b12" asks for board 12. "b" and
    // "b1234" fail here and get the unknown-command reply. The digit limit keeps stoi in range.
    if (command.size() >= 2 && command[0] == 'b' && command.size() <= 4 && AllDigits(command.substr(1))) {
        Board* board = service.FindBoard(std::stoi(command.substr(1)));
        if (board != nullptr) {
            if (auto listing = board->AsBoard(now)) return BoardObjectJson(*listing);
        }
        // "{}" both for an unknown board id and for a board that gives no listing.
        return "{}";
    }
    return "{\"error\":\"unknown command\"}";
}

void ServeControlConnection(vrl::platform::TcpConnection connection, SimService& service,
                            const std::atomic<bool>& stop) {
    connection.SetNoDelay(true);
    ConnectionReader reader(connection, stop);
    std::vector<uint8_t> received;
    // The deadline covers the whole command, not each read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommandWaitMs);
    std::string command;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || reader.Some(received, static_cast<int32_t>(left)) != ConnectionReader::Status::kOk) {
            LogMessage(LOG_WARNING, "control: connection ended without a whole command");
            return;
        }
        // Rebuilt from all bytes received so far, so a CR LF split across two reads is still
        // found. Bytes after the first CR LF are ignored.
        const std::string text(received.begin(), received.end());
        const size_t end = text.find("\r\n");
        if (end != std::string::npos) {
            command = text.substr(0, end);
            break;
        }
        // Checked only while no CR LF has been seen, e.g. 101 bytes without a line end closes the
        // connection.
        if (text.size() > kMaxCommandBytes) {
            LogMessage(LOG_WARNING, "control: command too long, connection closed");
            return;
        }
    }
    std::string reply = ControlReply(command, service);
    const bool list = command == "lst";
    // The list command takes faults armed on "lst"; every other command, unknown ones included,
    // takes those on "board".
    auto fault = service.Faults().Take("control", list ? "lst" : "board");
    if (fault && fault->kind == FaultKind::kBadJson) {
        // Cut before the CR LF is added, so the shortened JSON still ends with a line end.
        reply.resize(reply.size() / 2);
        LogMessage(LOG_INFO, "control: fault: JSON cut short");
    }
    LogMessage(LOG_INFO, "control: '%s' -> %s", command.c_str(), reply.c_str());
    reply += "\r\n";
    SendReply(connection, reply, fault, stop);
}

}  // namespace qvtr::sim
