// The board-service simulator run as its own program on loopback ports, with its command channel,
// for the tests and the benchmarks that need a complete peer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qvtr::test {

// The ports of the simulator's ready line.
struct SimPorts {
    uint16_t control = 0;
    uint16_t http = 0;
    uint16_t command = 0;
    std::map<int32_t, uint16_t> boards;  // board id: its data port
};

// "pontavo_sim control=<p> http=<p> command=<p> boards=<id>:<p>,..."; nothing when a field is
// missing or a port is not one.
std::optional<SimPorts> ParseReadyLine(const std::string& line);

// Boards as the simulator's --board texts, as options: "--board" before each.
std::vector<std::string> BoardOptions(const std::vector<std::string>& boards);

class SimProcess {
public:
    struct Settings {
        uint16_t controlPort = 0;  // 0: a free port
        uint16_t httpPort = 0;     // 0: a free port
        int verbose = 0;           // the simulator's log level; the log goes to a file in its folder
        // A simulator left behind by a test that never stops it is killed after this.
        std::chrono::milliseconds lifetime = std::chrono::minutes(2);
    };

    SimProcess() = default;
    // Starts at once; Started() tells whether it came up. options: further simulator options,
    // such as --board texts.
    explicit SimProcess(const std::vector<std::string>& options, uint16_t controlPort = 0, uint16_t httpPort = 0);
    SimProcess(const std::vector<std::string>& options, const Settings& settings);
    ~SimProcess();  // Stop()
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Runs the simulator and waits for its ready line; false when it did not come up (Error()
    // says why). Again after Stop() for a fresh simulator.
    bool Start(const std::vector<std::string>& options, uint16_t controlPort = 0, uint16_t httpPort = 0);
    bool Start(const std::vector<std::string>& options, const Settings& settings);
    // Asks the simulator to quit, waits for it and removes its folder.
    void Stop();
    // Ends the simulator with SIGKILL, as a crash would: the system drops its connections and
    // nothing is said on them. Waits for it and removes its folder.
    void Kill();
    // Starts a fresh simulator with the options of the last start, on the same control and HTTP
    // ports (board ports are new); false when it did not come up.
    bool Restart();

    bool Started() const { return started_; }
    const std::string& Error() const { return error_; }

    uint16_t ControlPort() const { return ports_.control; }
    uint16_t HttpPort() const { return ports_.http; }
    uint16_t CommandPort() const { return ports_.command; }
    // The board's data port; 0 for a board the simulator does not have.
    uint16_t BoardPort(int32_t id) const;
    // Where the simulator stores uploaded images; empty once stopped.
    std::filesystem::path UploadDir() const { return folder_.empty() ? folder_ : folder_ / "uploads"; }
    // The simulator's log at Settings::verbose; empty once stopped.
    std::filesystem::path LogFile() const { return folder_.empty() ? folder_ : folder_ / "sim.log"; }

    // One line on the command channel; the reply line without its line end, or "error: ..."
    // when the channel cannot be reached.
    std::string Command(const std::string& line) const;

private:
    bool Fail(const std::string& error);

    std::filesystem::path folder_;  // ready file, uploads and log
    std::vector<std::string> options_;
    Settings settings_;
    std::thread runner_;
    std::atomic<long> pid_{0};  // while the runner runs it
    std::atomic<bool> runnerDone_{false};
    int exitCode_ = -1;  // written by the runner before runnerDone_
    bool started_ = false;
    std::string error_;
    SimPorts ports_;
};

}  // namespace qvtr::test
