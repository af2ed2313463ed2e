/*
 * Helpers shared by the simulator tests. RawClient sends raw bytes over a loopback TcpConnection
 * and reads replies under deadlines. InProcessSim starts the simulator server in this process on
 * ports the system picks, and keeps a RawClient on its command port. Free functions build binary
 * command headers and read little-endian fields out of replies. PollData ties these together: it
 * polls through RawClient reads and uses Le on the reply head to learn how many payload bytes
 * follow. Each read is bounded in time, so a silent peer gives a test short data rather than
 * hanging it.
 */
#include "sim_test_support.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "dal/core/log/log.h"
#include "sim/sim_launch.h"

namespace qvtr::test {
using namespace qvtr::sim;
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until the deadline, clamped at 0 so callers see a passed deadline as zero.
int32_t MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int32_t>(left) : 0;
}

}  // namespace

// Connects with a 3000 ms limit and turns on no-delay, so single letters such as a poll go out at
// once.
RawClient::RawClient(uint16_t port) : connection_(vrl::platform::TcpConnection::Connect("127.0.0.1", port, 3000)) {
    connection_.SetNoDelay(true);
}

void RawClient::Send(const std::string& bytes) { connection_.SendAll(bytes.data(), bytes.size(), 3000); }

void RawClient::Send(const std::vector<uint8_t>& bytes) { connection_.SendAll(bytes.data(), bytes.size(), 3000); }

std::string RawClient::Read(size_t n, int32_t waitMs) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    std::vector<char> buffer(65536);
    // Each receive is capped at the bytes still missing, so a read of 64 never consumes the
    // payload after them. A failed receive or the deadline ends the loop with whatever arrived.
    while (out.size() < n) {
        const int32_t left = MsLeft(deadline);
        if (left == 0) break;
        auto r = connection_.Receive(buffer.data(), std::min(buffer.size(), n - out.size()), left);
        if (!r.ok()) break;
        out.append(buffer.data(), r.bytes);
    }
    return out;
}

std::string RawClient::ReadToClose(int32_t waitMs) {
    std::string out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    std::vector<char> buffer(65536);
    for (;;) {
        const int32_t left = MsLeft(deadline);
        if (left == 0) break;
        // Only a failed receive, a close among them, or the deadline ends this loop.
        auto r = connection_.Receive(buffer.data(), buffer.size(), left);
        if (!r.ok()) break;
        out.append(buffer.data(), r.bytes);
    }
    return out;
}

bool RawClient::Quiet(int32_t waitMs) {
    char byte;
    auto r = connection_.Receive(&byte, 1, waitMs);
    // A byte or a close gives a status other than a timeout, so only a timeout counts as quiet. A
    // byte read here is not kept.
    return r.status == vrl::platform::StreamStatus::kTimedOut;
}

std::string RawClient::ReadChunk(int32_t waitMs) {
    std::vector<char> buffer(65536);
    // One receive only; a failure gives an empty string.
    auto r = connection_.Receive(buffer.data(), buffer.size(), waitMs);
    return r.ok() ? std::string(buffer.data(), r.bytes) : std::string();
}

bool RawClient::PeerEnded(int32_t waitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    char buffer[4096];
    for (;;) {
        // Data that arrives is read and dropped. Only a close or an error returns true, and a
        // timeout returns false.
        auto r = connection_.Receive(buffer, sizeof buffer, MsLeft(deadline));
        if (r.status == vrl::platform::StreamStatus::kClosed || r.status == vrl::platform::StreamStatus::kError) {
            return true;
        }
        if (r.status == vrl::platform::StreamStatus::kTimedOut) return false;
    }
}

std::string RawClient::PollData(int tries) {
    for (int i = 0; i < tries; ++i) {
        Send("p");
        std::string ack = Read(1);
        // A 'd' starts a data reply: 64 head bytes, with the payload length little-endian in head
        // bytes 6 to 8, then the payload. The returned reply keeps its 'd'. For example, head
        // bytes 00 10 00 at 6 to 8 mean 4096 payload bytes.
        if (ack == "d") {
            std::string head = Read(64);
            if (head.size() != 64) return {};
            const uint32_t length = Le(head, 6, 3);
            return ack + head + Read(length);
        }
        // An 'x' means no data yet, so wait 5 ms and poll again. Any other reply, or none, gives
        // an empty string.
        if (ack != "x") return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

InProcessSim::InProcessSim(const std::vector<std::string>& boards, const std::vector<std::string>& extra) {
    SetLogLevel(LOG_NONE);
    // Port 0 for each listener lets the system pick free ports. Each board text becomes a --board
    // option, and the extra arguments follow.
    std::vector<std::string> args{"--control-port", "0", "--http-port", "0", "--command-port", "0"};
    for (const std::string& b : boards) {
        args.push_back("--board");
        args.push_back(b);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    server_ = StartSimServer(args, error_);
    started_ = server_ != nullptr;
    // The command client exists only when the server started, so Command must be used only then.
    if (started_) command_ = std::make_unique<RawClient>(server_->CommandPort());
}

InProcessSim::~InProcessSim() {
    // The command connection is closed before the server stops.
    command_.reset();
    if (server_) server_->Stop();
}

std::string InProcessSim::Command(const std::string& line) {
    command_->Send(line + "\n");
    std::string reply;
    for (;;) {
        // One byte at a time, so no byte past the newline is taken. An empty read, on a timeout or
        // a close, also ends the reply.
        std::string c = command_->Read(1);
        if (c.empty() || c == "\n") break;
        reply += c;
    }
    return reply;
}

std::string InProcessSim::StatusField(int32_t id, const std::string& key) {
    std::istringstream in(Command("status " + std::to_string(id)));
    for (std::string word; in >> word;) {
        // The first whitespace-separated word beginning with key= gives the value; empty when
        // there is none.
        if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
    }
    return {};
}

std::vector<uint8_t> ControlHeader(uint8_t target, uint8_t subCommand, std::vector<uint8_t> parameters) {
    // 64 zero bytes, then: the target at 0, class 2 at 5, the sub-command at 16, and up to six
    // parameters from 18. Any more parameters are dropped.
    std::vector<uint8_t> h(64, 0);
    h[0] = target;
    h[5] = 2;
    h[16] = subCommand;
    for (size_t i = 0; i < parameters.size() && i < 6; ++i) h[18 + i] = parameters[i];
    return h;
}

std::vector<uint8_t> TransferHeader(uint8_t target, uint32_t length, std::array<uint8_t, 4> sizes, uint32_t timingUs) {
    std::vector<uint8_t> h(64, 0);
    h[0] = target;
    // The length goes little-endian into bytes 2 to 4, so only its low 24 bits survive.
    h[2] = static_cast<uint8_t>(length);
    h[3] = static_cast<uint8_t>(length >> 8);
    h[4] = static_cast<uint8_t>(length >> 16);
    h[5] = 1;
    // The timing fills bytes 6 to 9 little-endian and the four sizes fill bytes 10 to 13. Each
    // nonzero size also sets its bytes at 32+i and 36+i.
    for (size_t i = 0; i < 4; ++i) {
        h[6 + i] = static_cast<uint8_t>(timingUs >> (8 * i));
        h[10 + i] = sizes[i];
        if (sizes[i] != 0) {
            h[32 + i] = 0x11;
            h[36 + i] = 1;
        }
    }
    return h;
}

std::array<uint8_t, 64> MetadataOf(const std::string& reply) {
    std::array<uint8_t, 64> block{};
    // Skips the leading 'd'. A reply shorter than 65 bytes leaves the rest of the block zero.
    for (size_t i = 0; i < 64 && i + 1 < reply.size(); ++i) block[i] = static_cast<uint8_t>(reply[i + 1]);
    return block;
}

uint32_t Le(const std::string& bytes, size_t at, size_t width) {
    uint32_t v = 0;
    // Least significant byte first, stopping at the end of the string. For example, bytes 34 12 at
    // width 2 give 0x1234.
    for (size_t i = 0; i < width && at + i < bytes.size(); ++i) {
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    }
    return v;
}

uint32_t Le(const std::array<uint8_t, 64>& block, size_t at, size_t width) {
    uint32_t v = 0;
    // No bounds check here: at + width must not pass 64.
    for (size_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(block[at + i]) << (8 * i);
    return v;
}

}  // namespace qvtr::test
