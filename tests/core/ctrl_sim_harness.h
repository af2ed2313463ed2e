// The board-service simulator as a child process on free loopback ports, with its command
// channel; and a short poll for conditions that other threads make true.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/tcp_socket.h"
#include "tests/support/wait_until.h"

namespace qvtr::ctrl_test {

using test::WaitUntil;

// Runs the simulator program on a background thread and keeps it in a private temporary folder.
// The destructor calls Stop. Copying is deleted because the object owns that thread and folder.
class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess() { Stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Reports whether the simulator path was compiled in; without it, Start always returns false.
    static bool Available() {
#ifdef VRL_PONTAVO_SIM_PATH
        return true;
#else
        return false;
#endif
    }

    // Starts the simulator with the given options on free ports; false when it did not come up.
    bool Start(const std::vector<std::string>& options) {
#ifdef VRL_PONTAVO_SIM_PATH
        // Several test processes may run side by side: a random name of their own.
        folder_ = std::filesystem::temp_directory_path() /
                  ("ctrl_sim_" + std::to_string(std::random_device{}()) + std::to_string(std::random_device{}()));
        // Clears anything left over under the same name before recreating the folder.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        const std::filesystem::path ready = folder_ / "ready";
        uploadDir = folder_ / "uploads";
        // Every port is given as 0; the simulator writes the ports it actually chose into the
        // ready file.
        std::vector<std::string> args = {"--control-port", "0",
                                         "--http-port",    "0",
                                         "--command-port", "0",
                                         "--ready-file",   ready.string(),
                                         "--upload-dir",   uploadDir.string(),
                                         "--log-file",     (folder_ / "sim.log").string(),
                                         "--verbose",      "1"};
        args.insert(args.end(), options.begin(), options.end());
        // The args are captured by copy because the thread keeps running after Start returns.
        // RunProgram blocks until the simulator exits or reaches its 5-minute timeout.
        runner_ = std::thread([args] {
            vrl::platform::ProgramOptions run;
            run.timeout = std::chrono::minutes(5);
            vrl::platform::RunProgram(VRL_PONTAVO_SIM_PATH, args, run);
        });
        // Waits up to 10000 ms for the ready file. On failure the runner thread is still joinable,
        // so Stop will still send quit and join it.
        if (!WaitUntil([&] { return std::filesystem::exists(ready); }, 10000)) {
            return false;
        }
        // Only the first line of the ready file is read and parsed.
        std::ifstream in(ready);
        std::string line;
        std::getline(in, line);
        return ParsePorts(line);
#else
        (void)options;
        return false;
#endif
    }

    // Sends "quit" so the runner thread's program exits, then joins the thread. The folder is
    // removed through an error_code so a failure cannot throw, and clearing folder_ makes a second
    // Stop, such as the destructor's, do nothing there.
    void Stop() {
        if (runner_.joinable()) {
            Command("quit");
            runner_.join();
        }
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
            folder_.clear();
        }
    }

    // One command line; the reply line without its line end (empty when the channel is gone).
    std::string Command(const std::string& line) const {
        // Every command opens a fresh connection to commandPort; if connecting or sending fails,
        // the result is an empty string.
        vrl::platform::SocketAddress address;
        vrl::platform::TcpSocket socket;
        if (!vrl::platform::ParseIpLiteral("127.0.0.1", commandPort, address) ||
            !socket.Connect(address, 5000, 2000).ok()) {
            return {};
        }
        const std::string text = line + "\n";
        if (!socket.Send(text.data(), text.size()).ok()) {
            return {};
        }
        std::string reply;
        char buffer[4096];
        // Keeps receiving, with a 5000 ms limit per read, until a newline arrives, the peer
        // closes, or a read fails.
        while (reply.find('\n') == std::string::npos) {
            auto r = socket.Receive(buffer, sizeof buffer, 5000);
            if (!r.ok() || r.bytes == 0) {
                break;
            }
            reply.append(buffer, r.bytes);
        }
        // Cuts at the first newline; if none arrived, find returns npos and the whole reply is
        // returned.
        return reply.substr(0, reply.find('\n'));
    }

    // These stay 0 until ParsePorts fills them from the ready line.
    uint16_t controlPort = 0;
    uint16_t httpPort = 0;
    uint16_t commandPort = 0;
    // Maps each board id to the port the simulator reported for it.
    std::map<int32_t, uint16_t> boardPorts;
    std::filesystem::path uploadDir;

private:
    // "pontavo_sim control=<port> http=<port> command=<port> boards=<id>:<port>,..."
    bool ParsePorts(const std::string& line) {
        // Words without '=', such as the leading program name, are skipped.
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos) {
                continue;
            }
            const std::string key = word.substr(0, eq);
            const std::string value = word.substr(eq + 1);
            if (key == "control") {
                controlPort = static_cast<uint16_t>(std::stoi(value));
            } else if (key == "http") {
                httpPort = static_cast<uint16_t>(std::stoi(value));
            } else if (key == "command") {
                commandPort = static_cast<uint16_t>(std::stoi(value));
            } else if (key == "boards") {
                // For example, "boards=1:5001,2:5002" stores 1→5001 and 2→5002; entries without a
                // colon are ignored, and non-numeric digits make stoi throw.
                std::istringstream pairs(value);
                std::string pair;
                while (std::getline(pairs, pair, ',')) {
                    const size_t colon = pair.find(':');
                    if (colon != std::string::npos) {
                        boardPorts[std::stoi(pair.substr(0, colon))] =
                            static_cast<uint16_t>(std::stoi(pair.substr(colon + 1)));
                    }
                }
            }
        }
        // Success needs all three service ports; the board list is optional.
        return controlPort != 0 && httpPort != 0 && commandPort != 0;
    }

    std::filesystem::path folder_;
    std::thread runner_;
};

}  // namespace qvtr::ctrl_test
