/*
 * Runs the simulator program on a runner thread in a fresh temporary folder that holds its ready
 * file, uploads and log, and learns its ports from the ready file's line. Command opens one
 * loopback connection per line to the command port, and Stop sends quit there, joins the runner
 * and removes the folder. The runner publishes pid_ while the program runs and sets exitCode_
 * before runnerDone_; Start and Kill read both from the test's thread.
 */
#include "tests/support/sim_process.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/process.h"
#include "platform/tcp_socket.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

// How long Start waits for the ready file before it reports that the simulator did not come up.
constexpr int kComeUpLimitMs = 15000;

// The whole text as a number in [low, high].
template <typename Number>
bool TakeNumber(const std::string& text, Number low, Number high, Number& out) {
    Number value{};
    const char* end = text.data() + text.size();
    // from_chars must consume the whole text: "80x" stops early, "" and "-1" for an unsigned type
    // fail, and a value past the type's range reports an error; in each case out is left as it
    // was.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < low || value > high) return false;
    out = value;
    return true;
}

bool TakePort(const std::string& text, uint16_t& out) { return TakeNumber<uint16_t>(text, 1, 65535, out); }

// Comma-separated id:port entries, e.g. "2:4100,3:4101" gives {2: 4100, 3: 4101}; a repeated id
// keeps its last port, and an empty text gives no entries and succeeds.
bool TakeBoards(const std::string& text, std::map<int32_t, uint16_t>& out) {
    std::istringstream entries(text);
    for (std::string entry; std::getline(entries, entry, ',');) {
        const size_t colon = entry.find(':');
        int32_t id = 0;
        uint16_t port = 0;
        if (colon == std::string::npos || !TakeNumber<int32_t>(entry.substr(0, colon), 0, INT32_MAX, id) ||
            !TakePort(entry.substr(colon + 1), port)) {
            return false;
        }
        out[id] = port;
    }
    return true;
}

// Several test processes run side by side: a folder of a random name of their own.
std::filesystem::path MakeFolder() {
    // The counter keeps names apart within one process; create_directory fails on an existing
    // folder, so a clash tries a new name, and ten clashes give an empty path.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("pontavo_sim_" + std::to_string(random()) + "_" +
                                                      std::to_string(random()) + "_" + std::to_string(counter++));
        std::error_code error;
        if (std::filesystem::create_directory(folder, error)) return folder;
    }
    return {};
}

}  // namespace

// E.g. "pontavo_sim control=5000 http=5001 command=5002 boards=2:5003" parses; a word without '='
// or a known key given twice rejects the line, while unknown keys are skipped.
std::optional<SimPorts> ParseReadyLine(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "pontavo_sim") return std::nullopt;
    SimPorts ports;
    bool control = false;
    bool http = false;
    bool command = false;
    bool boards = false;
    while (words >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) return std::nullopt;
        const std::string key = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        bool ok = true;
        if (key == "control") {
            ok = !control && TakePort(value, ports.control);
            control = true;
        } else if (key == "http") {
            ok = !http && TakePort(value, ports.http);
            http = true;
        } else if (key == "command") {
            ok = !command && TakePort(value, ports.command);
            command = true;
        } else if (key == "boards") {
            ok = !boards && TakeBoards(value, ports.boards);
            boards = true;
        }
        if (!ok) return std::nullopt;
    }
    if (!control || !http || !command || !boards) return std::nullopt;
    return ports;
}

std::vector<std::string> BoardOptions(const std::vector<std::string>& boards) {
    std::vector<std::string> options;
    for (const std::string& board : boards) {
        options.push_back("--board");
        options.push_back(board);
    }
    return options;
}

SimProcess::SimProcess(const std::vector<std::string>& options, uint16_t controlPort, uint16_t httpPort) {
    Start(options, controlPort, httpPort);
}

SimProcess::SimProcess(const std::vector<std::string>& options, const Settings& settings) { Start(options, settings); }

SimProcess::~SimProcess() { Stop(); }

bool SimProcess::Start(const std::vector<std::string>& options, uint16_t controlPort, uint16_t httpPort) {
    Settings settings;
    settings.controlPort = controlPort;
    settings.httpPort = httpPort;
    return Start(options, settings);
}

bool SimProcess::Fail(const std::string& error) {
    error_ = error;
    return false;
}

bool SimProcess::Start(const std::vector<std::string>& options, const Settings& settings) {
    // Assigning to runner_ while it holds a thread would end the process, so a running simulator
    // is refused and a finished one is joined by Stop first.
    if (runner_.joinable() && !runnerDone_) return Fail("the simulator runs already");
    Stop();  // what a simulator that ended left behind
    started_ = false;
    error_.clear();
    ports_ = {};
    runnerDone_ = false;
    options_ = options;
    settings_ = settings;
#ifndef VRL_PONTAVO_SIM_PATH
    (void)options;
    (void)settings;
    return Fail("the simulator is not built");
#else
    const std::string program = VRL_PONTAVO_SIM_PATH;
    std::error_code missing;
    if (!std::filesystem::exists(program, missing)) return Fail("the simulator is not built");
    folder_ = MakeFolder();
    if (folder_.empty()) return Fail("no folder for the simulator");
    const std::filesystem::path ready = folder_ / "ready";
    // The command port is always left to the simulator; its number comes back only through the
    // ready line.
    std::vector<std::string> args = {"--control-port", std::to_string(settings.controlPort),
                                     "--http-port",    std::to_string(settings.httpPort),
                                     "--command-port", "0",
                                     "--ready-file",   ready.string(),
                                     "--upload-dir",   UploadDir().string(),
                                     "--log-file",     LogFile().string(),
                                     "--verbose",      std::to_string(settings.verbose)};
    args.insert(args.end(), options.begin(), options.end());
    vrl::platform::ProgramOptions run;
    run.timeout = settings.lifetime;
    run.captureOutput = true;  // its ports line, not the test's output
    // Kill needs the pid; the runner resets it to 0 before it sets runnerDone_.
    run.started = [this](long pid) { pid_ = pid; };
    // program, args and run are copied into the thread so they outlive this call.
    runner_ = std::thread([this, program, args, run] {
        exitCode_ = vrl::platform::RunProgram(program, args, run).exitCode;
        pid_ = 0;
        runnerDone_ = true;
    });
    // The simulator writes the ready file aside and renames it: once it is there, it is whole.
    WaitUntil([&] { return runnerDone_ || std::filesystem::exists(ready); }, kComeUpLimitMs);
    std::ifstream in(ready);
    std::string line;
    if (!in || !std::getline(in, line)) {
        if (runnerDone_) {
            return Fail("the simulator ended at once (exit code " + std::to_string(exitCode_) + "; a port taken?)");
        }
        return Fail("the simulator did not come up within " + std::to_string(kComeUpLimitMs / 1000) + " s");
    }
    const std::optional<SimPorts> ports = ParseReadyLine(line);
    if (!ports) return Fail("unreadable ports line: " + line);
    ports_ = *ports;
    started_ = true;
    return true;
#endif
}

void SimProcess::Stop() {
    // Only a simulator whose ready line was read gets a quit; the join then waits for the program
    // to end.
    if (ports_.command != 0) Command("quit");
    if (runner_.joinable()) runner_.join();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
    // The ports stay readable; a stopped simulator answers nothing on them.
    ports_.command = 0;
    started_ = false;
}

void SimProcess::Kill() {
    // The runner reaps the simulator, so its pid is not reused before the kill.
    if (const long pid = pid_.load(); pid > 0 && !runnerDone_) {
        vrl::platform::RunProgram("kill", {"-KILL", std::to_string(pid)});
    }
    ports_.command = 0;  // nothing answers there any more
    // With the command port cleared, Stop sends no quit and only joins the runner and removes the
    // folder.
    Stop();
}

bool SimProcess::Restart() {
    // Ports are taken before Start resets ports_; they stay readable after Stop or Kill, so a
    // restart after either reuses them.
    Settings settings = settings_;
    settings.controlPort = ports_.control;
    settings.httpPort = ports_.http;
    const std::vector<std::string> options = options_;
    return Start(options, settings);
}

uint16_t SimProcess::BoardPort(int32_t id) const {
    const auto it = ports_.boards.find(id);
    return it != ports_.boards.end() ? it->second : 0;
}

std::string SimProcess::Command(const std::string& line) const {
    vrl::platform::SocketAddress address;
    vrl::platform::TcpSocket socket;
    // Each call opens a new loopback connection; a command port of 0 means none is known, as after
    // Stop or Kill.
    if (ports_.command == 0 || !vrl::platform::ParseIpLiteral("127.0.0.1", ports_.command, address) ||
        !socket.Connect(address, 5000, 2000).ok()) {
        return "error: no command channel";
    }
    const std::string text = line + "\n";
    if (!socket.Send(text.data(), text.size()).ok()) return "error: the command was not sent";
    std::string reply;
    char buffer[4096];
    // Reads until a line end arrives, the peer closes or a receive fails, so a reply with no line
    // end comes back whole.
    while (reply.find('\n') == std::string::npos) {
        const auto r = socket.Receive(buffer, sizeof buffer, 5000);
        if (!r.ok() || r.bytes == 0) break;
        reply.append(buffer, r.bytes);
    }
    // With no line end, min picks the size and nothing is erased; "ok\r\nmore" becomes "ok" once
    // the carriage return goes.
    reply.erase(std::min(reply.find('\n'), reply.size()));
    if (!reply.empty() && reply.back() == '\r') reply.pop_back();
    return reply;
}

}  // namespace qvtr::test
