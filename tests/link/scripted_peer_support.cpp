/*
 * Provides the loopback peer the link tests script against. ScriptedPeer asks its listener for
 * port 0 and reports the port it got through Port(). A background thread accepts connections one
 * at a time and hands each to the script as a PeerConnection, so the next connection waits until
 * the script returns. Every read appends what arrived to the peer's received_ log under the shared
 * mutex, and Received copies that log. Accepts, reads and pauses wait in short slices and check
 * the stop flag between them, so the destructor's stop and join end them quickly. BoardObject and
 * MetadataReply build the reply bytes that scripts send.
 */
#include "tests/link/scripted_peer.h"

#include <cstring>

#include "dal/link/service_metadata.h"

namespace qvtr::test {

using Clock = std::chrono::steady_clock;

PeerConnection::PeerConnection(vrl::platform::TcpSocket socket, const std::atomic<bool>& stop, std::string& log,
                               std::mutex& lock)
    : socket_(std::move(socket)), stop_(stop), log_(log), lock_(lock) {}

void PeerConnection::Record(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    log_ += bytes;
}

// Receives in 20 ms slices so stop_ and the deadline are checked between them. A timed-out slice
// just retries, and any other failure ends the read early. Each receive asks only for the bytes
// still missing, so nothing past n is taken from the socket. Whatever arrived is recorded even
// when it is short.
std::string PeerConnection::Read(size_t n, int32_t timeoutMs) {
    std::string got;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    while (got.size() < n && !stop_.load() && Clock::now() < deadline) {
        size_t want = std::min(sizeof buffer, n - got.size());
        auto r = socket_.Receive(buffer, want, 20);
        if (r.ok()) {
            got.append(buffer, r.bytes);
        } else if (r.kind != vrl::platform::SocketErrorKind::kTimedOut) {
            break;
        }
    }
    Record(got);
    return got;
}

// Reads one byte at a time so nothing after the terminator is consumed; the next read sees it.
// With terminator "\r\n" the loop ends once those two bytes are the last ones received. An empty
// terminator matches after the first byte.
std::string PeerConnection::ReadUntil(const std::string& terminator, int32_t timeoutMs) {
    std::string got;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char c;
    while (!stop_.load() && Clock::now() < deadline) {
        auto r = socket_.Receive(&c, 1, 20);
        if (r.ok()) {
            got += c;
            if (got.size() >= terminator.size() &&
                got.compare(got.size() - terminator.size(), terminator.size(), terminator) == 0) {
                break;
            }
        } else if (r.kind != vrl::platform::SocketErrorKind::kTimedOut) {
            break;
        }
    }
    Record(got);
    return got;
}

// Incoming data never ends this loop. Only stop_, the deadline or a receive failure other than a
// timeout does, so a client that keeps sending is read until timeoutMs.
std::string PeerConnection::ReadAll(int32_t timeoutMs) {
    std::string got;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    while (!stop_.load() && Clock::now() < deadline) {
        auto r = socket_.Receive(buffer, sizeof buffer, 20);
        if (r.ok()) {
            got.append(buffer, r.bytes);
        } else if (r.kind != vrl::platform::SocketErrorKind::kTimedOut) {
            break;
        }
    }
    Record(got);
    return got;
}

void PeerConnection::Send(const std::string& bytes) { socket_.Send(bytes.data(), bytes.size()); }

// Sleeps in 5 ms steps so the peer's stop cuts a long pause short.
void PeerConnection::Pause(int32_t ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!stop_.load() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

ScriptedPeer::ScriptedPeer(Script script, bool ipv6) : script_(std::move(script)) {
    listening_ = listener_.Listen(0, ipv6);
    if (listening_) thread_ = std::thread([this] { Run(); });
}

// The stop flag must be set before the join, because Run and any running script only leave their
// loops once they see it.
ScriptedPeer::~ScriptedPeer() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
}

// index counts accepted connections only. An accept that returns no open socket within its 20 ms
// slice just loops and checks stop_ again.
void ScriptedPeer::Run() {
    for (int index = 0; !stop_.load();) {
        vrl::platform::TcpSocket socket = listener_.Accept(20);
        if (!socket.IsOpen()) continue;
        connections_.fetch_add(1);
        // The connection exists only for this loop pass and writes into received_ under lock_, the
        // same mutex Received takes.
        PeerConnection connection(std::move(socket), stop_, received_, lock_);
        script_(index++, connection);
    }
}

std::string ScriptedPeer::Received() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

// For example, BoardObject(3, 12130, "AB") gives {"id":3,"port":12130,"serial":"AB"}. A non-empty
// extra is appended after a comma as raw member text, and serial is inserted without escaping.
std::string BoardObject(int id, int port, const std::string& serial, const std::string& extra) {
    std::string text =
        "{\"id\":" + std::to_string(id) + ",\"port\":" + std::to_string(port) + ",\"serial\":\"" + serial + "\"";
    if (!extra.empty()) text += "," + extra;
    return text + "}";
}

// Encodes the fields into a kServiceMetadataSize block and puts the 'd' byte in front. data
// follows unchanged, so a test can send a packet in the same write as its metadata.
std::string MetadataReply(uint32_t packetLength, uint32_t dropped, uint8_t mcuDropped, const std::string& data) {
    ServiceMetadata m;
    m.packetLength = packetLength;
    m.serviceDropped = dropped;
    m.mcuDropped = mcuDropped;
    m.activeModule = 5;
    uint8_t block[kServiceMetadataSize];
    EncodeServiceMetadata(m, block);
    return "d" + std::string(reinterpret_cast<const char*>(block), sizeof block) + data;
}

}  // namespace qvtr::test
