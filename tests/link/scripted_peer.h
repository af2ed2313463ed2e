// A loopback peer for the link's tests: it accepts connections one after another and runs a
// script on each, so a test can answer with exact bytes, pauses, garbage, a close or a reset.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"

namespace qvtr::test {

class PeerConnection {
public:
    PeerConnection(vrl::platform::TcpSocket socket, const std::atomic<bool>& stop, std::string& log, std::mutex& lock);

    // Reads exactly n bytes; fewer when the client closes, the time runs out or the peer stops.
    std::string Read(size_t n, int32_t timeoutMs = 2000);
    // Reads until `terminator` has arrived (included in the result).
    std::string ReadUntil(const std::string& terminator, int32_t timeoutMs = 2000);
    // Reads until the client closes or the time runs out.
    std::string ReadAll(int32_t timeoutMs);
    void Send(const std::string& bytes);
    void Pause(int32_t ms);
    void Close() { socket_.Close(); }
    void Reset() { socket_.CloseWithReset(); }

private:
    void Record(const std::string& bytes);

    vrl::platform::TcpSocket socket_;
    const std::atomic<bool>& stop_;
    std::string& log_;
    std::mutex& lock_;
};

class ScriptedPeer {
public:
    // Runs `script` (with the connection's index from 0) on every accepted connection.
    using Script = std::function<void(int index, PeerConnection& connection)>;

    explicit ScriptedPeer(Script script, bool ipv6 = false);
    ~ScriptedPeer();

    uint16_t Port() const { return listener_.Port(); }
    bool Listening() const { return listening_; }
    // Everything the clients sent, in order, over all connections.
    std::string Received() const;
    int Connections() const { return connections_.load(); }

private:
    void Run();

    vrl::platform::TcpListener listener_;
    bool listening_ = false;
    Script script_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex lock_;
    std::string received_;
    std::thread thread_;
};

// A list reply and board replies as the service sends them.
std::string BoardObject(int id, int port, const std::string& serial, const std::string& extra = "");

// The acknowledge 'd', a metadata block saying `packetLength` and `dropped`, and the data.
std::string MetadataReply(uint32_t packetLength, uint32_t dropped = 0, uint8_t mcuDropped = 0,
                          const std::string& data = "");

}  // namespace qvtr::test
