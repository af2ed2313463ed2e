// pontavo_sim: the board service and its boards, simulated on TCP, for the tests, the demo and
// the desktop application when no real hardware is attached.
//
// It listens on the control port (default 12120), the HTTP port (default 12110) and one data port
// per board (a free port unless configured), on 127.0.0.1 unless --address says otherwise, and
// runs in the foreground until SIGINT or SIGTERM (or "quit" on the command channel). Port 0 picks
// a free port. Once every port listens it prints one line on the standard output, and writes the
// same line to the --ready-file when one is given:
//
//   pontavo_sim control=<port> http=<port> command=<port or 0> boards=<id>:<port>,<id>:<port>
//
// The log goes to the standard error stream (or --log-file) at the --verbose level. `--help`
// lists the options.
//
// Command channel (--command-port): a TCP text channel, one command per line, each answered with
// one line "ok ..." or "error ...":
//
//   fault <target> <kind> [value] [on=<request>] [count=<n>] [gap=<ms>]
//       arms a fault for the next matching reply(s); target "control", "http" or "board <id>".
//       kinds: close [bytes] (send that many bytes of the reply, half when not given, then end
//       the connection), reset [bytes] (the same, ending with a reset), delay <ms> (reply
//       late), garbage [byte] (a stray byte, a pause of gap ms, then the reply; not HTTP),
//       ack <byte> (board: answer with this byte instead),
//       drop <bytes> (board: the service loses bytes before the next data reply: its dropped
//       counter grows and the stream skips them), mcudrop [bytes] (board: the next data reply
//       carries the MCU drop flag), badjson (control, HTTP: JSON cut short), status <code>
//       (HTTP: refuse with that status, request not served), fail (HTTP: 200 with a failure
//       status in the JSON, request not served), nolength (HTTP: reply without Content-Length).
//       on= waits for one request: a letter or "binary" (board), "lst" or "board" (control),
//       "status", "scan", "dfu" or "upload" (HTTP). Bytes: a character, 0xNN or a decimal number.
//   clear [control|http|board <id>]   drops armed faults
//   status <id>                       the board's state, mode, rate, next sample index, counters
//   list                              the board list as the control port gives it
//   uploads                           the stored firmware images and their sizes
//   ports                             the ports line
//   quit                              stops the simulator
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "dal/core/log/log.h"
#include "platform/debug_output.h"
#include "platform/stop_signal.h"
#include "sim/sim_config.h"
#include "sim/sim_server.h"

namespace {

bool WriteReadyFile(const std::string& path, const std::string& line) {
    // Written aside and renamed, so that a waiting test never reads half a line.
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        out << line << '\n';
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    vrl::platform::InstallStopSignalHandlers();
    qvtr::sim::SimConfig config;
    std::string error;
    if (!qvtr::sim::ParseSimArgs(std::vector<std::string>(argv + 1, argv + argc), config, error)) {
        std::fprintf(stderr, "pontavo_sim: %s\n(--help lists the options)\n", error.c_str());
        return 2;
    }
    if (config.help) {
        std::fputs(qvtr::sim::SimUsage().c_str(), stdout);
        return 0;
    }

    FILE* log = stderr;
    if (!config.logFile.empty()) {
        log = std::fopen(config.logFile.c_str(), "a");
        if (log == nullptr) {
            std::fprintf(stderr, "pontavo_sim: cannot open the log file\n");
            return 2;
        }
    }
    vrl::platform::SetDebugOutputSink([log](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), log);
        std::fflush(log);
    });
    qvtr::EnableConsoleLogging(false);
    qvtr::SetLogLevel(config.verbosity);

    auto service = qvtr::sim::MakeSimService(config, error);
    if (!service) {
        std::fprintf(stderr, "pontavo_sim: %s\n", error.c_str());
        return 2;
    }
    qvtr::sim::SimServer server(std::move(service));
    if (!server.Start(config.ports, error)) {
        std::fprintf(stderr, "pontavo_sim: %s\n", error.c_str());
        return 1;
    }
    const std::string line = "pontavo_sim " + server.PortsText();
    // The line first: whoever sees the ready file may read it at once.
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    if (!config.readyFile.empty() && !WriteReadyFile(config.readyFile, line)) {
        std::fprintf(stderr, "pontavo_sim: cannot write the ready file\n");
        server.Stop();
        return 1;
    }

    while (!vrl::platform::StopSignalReceived() && !server.Service().QuitRequested()) {
        vrl::platform::WaitForStopSignal(50);
    }
    qvtr::LogMessage(qvtr::LOG_INFO, "stopping");
    server.Stop();
    if (!config.readyFile.empty()) {
        std::error_code ec;
        std::filesystem::remove(config.readyFile, ec);
    }
    vrl::platform::SetDebugOutputSink(nullptr);
    if (log != stderr) std::fclose(log);
    return 0;
}
