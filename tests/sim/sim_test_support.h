// Shared pieces of the simulator tests: a raw client that speaks bytes, a simulator started in
// this process on free loopback ports, and builders of binary command headers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/tcp_server.h"
#include "sim/sim_config.h"
#include "sim/sim_server.h"

namespace qvtr::test {
using namespace qvtr::sim;

// A client of the test's own: whatever bytes the test sends, and the bytes that come back.
class RawClient {
public:
    explicit RawClient(uint16_t port);
    bool IsOpen() const { return connection_.IsOpen(); }

    void Send(const std::string& bytes);
    void Send(const std::vector<uint8_t>& bytes);
    // Exactly n bytes, or fewer when the connection ends or waitMs passes first.
    std::string Read(size_t n, int32_t waitMs = 3000);
    // Everything until the peer closes (or waitMs passes).
    std::string ReadToClose(int32_t waitMs = 3000);
    // True when nothing arrives within waitMs and the connection stays open.
    bool Quiet(int32_t waitMs);
    // The bytes of the next receive alone (one TCP segment as the peer wrote it, on loopback).
    std::string ReadChunk(int32_t waitMs = 3000);
    // True when the peer ended the connection: an orderly close or a reset.
    bool PeerEnded(int32_t waitMs = 3000);

    // Sends a letter and reads a reply of the given length.
    std::string Ask(const std::string& request, size_t replyLength) {
        Send(request);
        return Read(replyLength);
    }
    // 'p' until a data reply comes (at most `tries` polls); the whole reply, or "" when none.
    std::string PollData(int tries = 200);

    vrl::platform::TcpConnection& Connection() { return connection_; }

private:
    vrl::platform::TcpConnection connection_;
};

// The simulator in this process, on free ports, with its command channel.
class InProcessSim {
public:
    // Boards as --board texts; none gives the default board. `extra` are more arguments.
    explicit InProcessSim(const std::vector<std::string>& boards = {}, const std::vector<std::string>& extra = {});
    ~InProcessSim();

    bool Started() const { return started_; }
    const std::string& Error() const { return error_; }
    uint16_t ControlPort() const { return server_->ControlPort(); }
    uint16_t HttpPort() const { return server_->HttpPort(); }
    uint16_t BoardPort(int32_t id) const { return server_->BoardPort(id); }
    SimService& Service() { return server_->Service(); }

    // One line on the command channel; the reply line without its end.
    std::string Command(const std::string& line);
    // A field of "status <id>", e.g. StatusField(1, "next").
    std::string StatusField(int32_t id, const std::string& key);

private:
    std::unique_ptr<SimServer> server_;
    bool started_ = false;
    std::string error_;
    std::unique_ptr<RawClient> command_;
};

// The 64 bytes of a control command (class 2).
std::vector<uint8_t> ControlHeader(uint8_t target, uint8_t subCommand, std::vector<uint8_t> parameters = {});
// A class-1 transfer header for `length` payload bytes in transactions of the given sizes.
std::vector<uint8_t> TransferHeader(uint8_t target, uint32_t length, std::array<uint8_t, 4> sizes, uint32_t timingUs);

// The metadata block of a reply that starts with 'd'.
std::array<uint8_t, 64> MetadataOf(const std::string& reply);
uint32_t Le(const std::string& bytes, size_t at, size_t width);
uint32_t Le(const std::array<uint8_t, 64>& block, size_t at, size_t width);

}  // namespace qvtr::test
