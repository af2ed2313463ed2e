// End-to-end sessions: the staged console program with the real library, its input piped in,
// against the board-service simulator running in the test's process on free loopback ports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/board.h"
#include "sim/converter_model.h"
#include "sim/sim_server.h"
#include "tests/cli/temp_folder.h"

namespace qvtr::test {

// Why sessions can not run yet (the library is not built, or lacks exports); empty once they can.
std::string RealLibraryMissing();

class SessionSimulator {
public:
    // Further pontavo_sim options (boards as "--board", "id=1,..."); its ports are always free ones.
    explicit SessionSimulator(const std::vector<std::string>& options = {});
    ~SessionSimulator();
    SessionSimulator(const SessionSimulator&) = delete;
    SessionSimulator& operator=(const SessionSimulator&) = delete;

    bool Started() const { return started_; }
    const std::string& Error() const { return error_; }
    uint16_t ControlPort() const { return server_->ControlPort(); }
    uint16_t HttpPort() const { return server_->HttpPort(); }
    sim::Board* FindBoard(int32_t id) const { return server_->Service().FindBoard(id); }
    sim::SimService& Service() { return server_->Service(); }

    // The converter model of the board's present stream (as the board builds it, also for a
    // delta-sigma chip in generic SPI mode): sample n of the stream is model->Code(n).
    std::shared_ptr<const sim::ConverterModel> StreamModel(int32_t id) const;

private:
    std::unique_ptr<sim::SimServer> server_;
    bool started_ = false;
    std::string error_;
};

struct SessionRun {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

class ConsoleSession {
public:
    // Sessions reach the simulator through the library's port settings; "localhost" finds no
    // start script in the session's install folder, so the simulator is the service.
    ConsoleSession(uint16_t controlPort, uint16_t httpPort);

    // The parts of the input go in one after the other. Before part i (from the second on) the feed
    // waits until the output holds cues[i - 1] (a one-line text; none when empty or missing, at most
    // a minute), then pauses pauseSeconds, for work that takes its time (a continuous acquisition).
    SessionRun Run(const std::vector<std::string>& inputParts, double pauseSeconds = 0.0,
                   const std::vector<std::string>& cues = {});
    SessionRun Run(const std::string& input) { return Run(std::vector<std::string>{input}); }

    // The program's work folder, where relative file names land.
    std::filesystem::path WorkFolder() const;
    const std::filesystem::path& InstallFolder() const { return home_; }

private:
    TempFolder dir_;
    std::filesystem::path home_;
    uint16_t controlPort_;
    uint16_t httpPort_;
};

// The codes of a console sample file.
std::vector<int32_t> ReadCsvCodes(const std::string& path);
std::vector<int32_t> ReadBinaryCodes(const std::string& path);  // 16-bit little-endian words

// The stream index at which the codes start, searched from 0 to `last`: every code must equal the
// model's (only the low 16 bits with `low16`). nullopt when there is none.
std::optional<uint64_t> FindInStream(const sim::ConverterModel& model, const std::vector<int32_t>& codes, uint64_t last,
                                     bool low16 = false);

// A number printed after `label` in the output ("Signal to Noise Ratio: " -> 79.12); nullopt when
// the label is not there.
std::optional<double> PrintedValue(const std::string& output, const std::string& label);

}  // namespace qvtr::test
