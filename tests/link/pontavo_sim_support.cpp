/*
 * Starts the simulator program on a background thread with every port given as 0. It then polls a
 * uniquely named ready file for the line that reports the ports the simulator bound, and ReadPorts
 * parses that line into the control, HTTP, command and per-board ports. Command opens a new
 * loopback connection to the command port for each line. The destructor sends "quit" that way,
 * joins the runner thread and deletes the ready file. Without the build-time simulator path, the
 * constructor only records an error.
 */
#include "tests/link/pontavo_sim.h"

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/process.h"
#include "platform/tcp_socket.h"

namespace qvtr::test {
namespace {

// Returns false for text with no leading number or a value above 65535; the exceptions stoul
// throws for those cases are caught here.
bool TakePort(const std::string& text, uint16_t& out) {
    try {
        unsigned long v = std::stoul(text);
        if (v > 65535) return false;
        out = static_cast<uint16_t>(v);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

PontavoSim::PontavoSim(const std::vector<std::string>& boards) {
#ifndef VRL_PONTAVO_SIM_PATH
    (void)boards;
    error_ = "the simulator is not built";
#else
    std::random_device random;
    // Two random numbers in the name keep simulators started by parallel test runs from sharing a
    // ready file.
    readyFile_ = std::filesystem::temp_directory_path() /
                 ("link_tests_sim_" + std::to_string(random()) + "_" + std::to_string(random()) + ".ready");
    std::vector<std::string> args = {"--control-port", "0", "--http-port",  "0",
                                     "--command-port", "0", "--ready-file", readyFile_.string(),
                                     "--verbose",      "0"};
    for (const std::string& board : boards) {
        args.push_back("--board");
        args.push_back(board);
    }
    runner_ = std::thread([args] {
        vrl::platform::ProgramOptions options;
        options.timeout = std::chrono::milliseconds(120000);  // a simulator left behind is killed
        options.captureOutput = true;
        vrl::platform::RunProgram(VRL_PONTAVO_SIM_PATH, args, options);
    });
    // The file is polled every 10 ms for up to 15 s. The first non-empty line ends the wait,
    // whether or not it parses.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(readyFile_);
        std::string line;
        if (in && std::getline(in, line) && !line.empty()) {
            started_ = ReadPorts(line);
            if (!started_) error_ = "unreadable ports line: " + line;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error_ = "the simulator did not come up";
#endif
}

PontavoSim::~PontavoSim() {
    // command_ becomes non-zero only after a ports line was read, so a simulator that never
    // reported gets no quit, and the join then waits for the program to end or for its 120 s
    // time-out.
    if (command_ != 0) Command("quit");
    if (runner_.joinable()) runner_.join();
    std::error_code ignored;
    if (!readyFile_.empty()) std::filesystem::remove(readyFile_, ignored);
}

// "pontavo_sim control=<p> http=<p> command=<p> boards=<id>:<p>,..."
bool PontavoSim::ReadPorts(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        std::string key = word.substr(0, eq);
        std::string value = word.substr(eq + 1);
        if (key == "control" && !TakePort(value, control_)) return false;
        if (key == "http" && !TakePort(value, http_)) return false;
        if (key == "command" && !TakePort(value, command_)) return false;
        if (key == "boards") {
            std::istringstream entries(value);
            for (std::string entry; std::getline(entries, entry, ',');) {
                size_t colon = entry.find(':');
                uint16_t port = 0;
                if (colon == std::string::npos || !TakePort(entry.substr(colon + 1), port)) return false;
                boards_[std::stoi(entry.substr(0, colon))] = port;
            }
        }
    }
    // A line without a control or command port fails even if every value in it parsed; the HTTP
    // port and the boards are optional.
    return control_ != 0 && command_ != 0;
}

uint16_t PontavoSim::BoardPort(int32_t id) const {
    auto it = boards_.find(id);
    return it != boards_.end() ? it->second : 0;
}

std::string PontavoSim::Command(const std::string& line) {
    vrl::platform::SocketAddress address;
    vrl::platform::ParseIpLiteral("127.0.0.1", command_, address);
    vrl::platform::TcpSocket socket;
    if (!socket.Connect(address, 2000, 2000).ok()) return "error: no command channel";
    std::string text = line + "\n";
    socket.Send(text.data(), text.size());
    std::string reply;
    char c = 0;
    while (socket.Receive(&c, 1, 3000).ok() && c != '\n') reply += c;
    // A CR before the LF is dropped as well. A connection that ends or times out mid-line returns
    // whatever arrived before that.
    if (!reply.empty() && reply.back() == '\r') reply.pop_back();
    return reply;
}

}  // namespace qvtr::test
