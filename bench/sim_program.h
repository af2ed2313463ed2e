// The board-service simulator as a program of its own on free ports, and the library's request
// layer wired as its root wires it, for benchmarks that time the library against the simulator.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dal/core/catalog/device_manager.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/tcp_bridge_upper_layer_interface.h"
#include "dal/link/transaction_status.h"
#include "platform/process.h"
#include "platform/tcp_socket.h"

namespace vrl::bench {

// Runs the simulator program on a background thread, learns its ports from a ready file that the
// program writes, and tells it to quit through its command port on destruction. Construction
// blocks for up to ten seconds; Error() stays empty on success, and ControlPort() is 0 until the
// ready file has been read.
class SimProgram {
public:
    // extra: further options, such as "--fast".
    explicit SimProgram(const std::vector<std::string>& extra = {}) {
#ifdef VRL_PONTAVO_SIM_PATH
        std::random_device random;
        // A random number in the name keeps two instances from reading each other's ready file.
        readyFile_ = std::filesystem::temp_directory_path() / ("bench_sim_" + std::to_string(random()) + ".ready");
        const std::string program = VRL_PONTAVO_SIM_PATH;
        if (!std::filesystem::exists(program)) {
            error_ = "pontavo_sim is not built";
            return;
        }
        // Port 0 for every listener lets the simulator pick free ports, which it then writes to
        // the ready file.
        std::vector<std::string> args{
            "--control-port",   "0", "--http-port", "0", "--command-port", "0", "--verbose", "0", "--ready-file",
            readyFile_.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // The program and its arguments are captured by value because the thread outlives the
        // constructor's locals; RunProgram returns when the program ends or after 30 minutes.
        runner_ = std::thread([program, args] {
            vrl::platform::ProgramOptions options;
            options.timeout = std::chrono::minutes(30);
            options.captureOutput = true;
            vrl::platform::RunProgram(program, args, options);
        });
        // Polls the ready file every 10 ms until it is complete; after 10 s error_ is set and the
        // constructor returns, and the runner thread is still joined by the destructor.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ReadPorts()) {
            if (std::chrono::steady_clock::now() > limit) {
                error_ = "pontavo_sim did not get ready";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
#else
        (void)extra;
        error_ = "built without pontavo_sim";
#endif
    }

    ~SimProgram() {
        // The program can only be told to quit once its command port has been learned; the
        // destructor waits up to 2000 for a reply and then discards it.
        if (commandPort_ != 0) {
            vrl::platform::SocketAddress address;
            vrl::platform::ParseIpLiteral("127.0.0.1", commandPort_, address);
            vrl::platform::TcpSocket channel;
            if (channel.Connect(address, 2000, 2000).ok()) {
                channel.Send("quit\n", 5);
                char reply[16];
                channel.Receive(reply, sizeof(reply), 2000);
            }
        }
        // Joining waits until RunProgram returns, that is until the program exits or its timeout
        // runs out.
        if (runner_.joinable()) {
            runner_.join();
        }
        // The error_code overload makes removing a missing ready file fail quietly instead of
        // throwing.
        std::error_code ignored;
        std::filesystem::remove(readyFile_, ignored);
    }

    const std::string& Error() const { return error_; }
    uint16_t ControlPort() const { return controlPort_; }

private:
    // Reads the whole file on each call. It counts as complete only once a word starting with
    // "boards=" has appeared and both ports are nonzero, so a file that is still being written
    // makes the caller poll again. For example, "control=40123 command=40125 boards=1" sets the
    // two ports and returns true.
    bool ReadPorts() {
        std::ifstream in(readyFile_);
        std::string word;
        bool complete = false;
        while (in >> word) {
            if (word.rfind("control=", 0) == 0) {
                // substr(8) skips the eight characters of "control=" or "command=".
                controlPort_ = static_cast<uint16_t>(std::stoi(word.substr(8)));
            } else if (word.rfind("command=", 0) == 0) {
                commandPort_ = static_cast<uint16_t>(std::stoi(word.substr(8)));
            } else if (word.rfind("boards=", 0) == 0) {
                complete = true;
            }
        }
        return complete && controlPort_ != 0 && commandPort_ != 0;
    }

    std::filesystem::path readyFile_;
    std::thread runner_;
    std::string error_;
    uint16_t controlPort_ = 0;
    uint16_t commandPort_ = 0;
};

// The request layer connected to board 1 of a service.
class Library : public qvtr::TcpBridgeUpperLayerInterface {
public:
    // client_ gets this object, so its callbacks arrive here. comm_ takes the client and the
    // catalogue, which are declared before it and so are constructed first.
    Library() : client_(this), comm_(&client_, &catalogue_) {}
    // The pump stops in the destructor's body, while the client and catalogue it refers to still
    // exist.
    ~Library() override { comm_.StopPump(true); }

    void ConnectionLost() override {}
    void TxStatus(const qvtr::TransactionStatus*) override {}
    void RxStatus(const qvtr::TransactionStatus*) override {}
    // Only request completions are passed on to the pump; connection losses and transfer status
    // are ignored.
    void RequestComplete(const qvtr::TransactionStatus* status) override { comm_.OnReply(*status); }

    // Asks the service for its device list, then, holding the control lock, opens the control
    // connection, asks for board 1's data port and closes the connection.
    bool Connect(uint16_t controlPort) {
        qvtr::ControlPath& control = client_.GetControlPath();
        control.SetHost("127.0.0.1");
        control.SetControlPort(controlPort);
        if (control.RefreshDeviceList() != 0) {
            return false;
        }
        int32_t port = 0;
        {
            std::lock_guard<std::mutex> guard(control.ControlLock());
            if (control.ConnectControlPort() != 0) {
                return false;
            }
            const int32_t code = control.RequestDevicePort(1, port);
            // The control connection is closed before the request's result is checked, so it is
            // closed on failure too.
            control.CloseControlPort();
            if (code != 0) {
                return false;
            }
        }
        vrl::platform::TcpSocket socket;
        // Opens the data socket on the port the service returned, with a 5000 timeout.
        if (control.OpenSocket(socket, static_cast<uint16_t>(port), 5000) != 0) {
            return false;
        }
        client_.GetDataPath().OpenLink(std::move(socket));
        control.SetDeviceId(1);
        // The queue is cleared before the connection is announced; success also requires a
        // metadata read through the active bridge.
        comm_.ClearQueue();
        comm_.OnDeviceConnected();
        return Active().GetMetadata() == 0;
    }

    qvtr::DeviceComm& Comm() { return comm_; }
    qvtr::DeviceManager& Catalogue() { return catalogue_; }
    // Dereferences the active bridge without a check, so callers use it only after a connection
    // has succeeded.
    qvtr::AbstractBridge& Active() { return *comm_.Bridges().GetActiveBridge(); }

private:
    qvtr::TcpBridge client_;
    qvtr::DeviceManager catalogue_;
    qvtr::DeviceComm comm_;
};

}  // namespace vrl::bench
