// The running simulator: the listening sockets of the control port, the HTTP port, each board's
// data port and the command channel, and the threads that accept and serve their connections.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp_server.h"
#include "sim/session_threads.h"
#include "sim/sim_service.h"

namespace qvtr::sim {

struct ServerPorts {
    std::string address = "127.0.0.1";
    int32_t control = 12120;  // 0: a free port
    int32_t http = 12110;
    int32_t command = -1;  // -1: no command channel
};

// The control port takes one receive of at most this many bytes.
inline constexpr size_t kMaxControlReply = 999;

class SimServer {
public:
    explicit SimServer(std::unique_ptr<SimService> service);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Binds every port and starts serving; false with `error` when a port cannot be had or the
    // board list would not fit one control reply.
    bool Start(const ServerPorts& ports, std::string& error);
    // Stops accepting, ends every connection and joins every thread. Idempotent.
    void Stop();

    uint16_t ControlPort() const { return control_.Port(); }
    uint16_t HttpPort() const { return http_.Port(); }
    uint16_t CommandPort() const { return command_.Port(); }
    uint16_t BoardPort(int32_t id) const;
    // "control=<p> http=<p> command=<p> boards=<id>:<p>,..."
    std::string PortsText() const;

    SimService& Service() { return *service_; }

private:
    using Serve = std::function<void(vrl::platform::TcpConnection)>;
    void StartAcceptor(vrl::platform::TcpServer& listener, std::string name, Serve serve);

    std::unique_ptr<SimService> service_;
    vrl::platform::TcpServer control_;
    vrl::platform::TcpServer http_;
    vrl::platform::TcpServer command_;
    std::vector<std::unique_ptr<vrl::platform::TcpServer>> boardListeners_;
    std::vector<std::thread> acceptors_;
    SessionThreads sessions_;
    std::atomic<bool> stop_{false};
};

}  // namespace qvtr::sim
