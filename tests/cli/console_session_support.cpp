/*
 * Supports the end-to-end console tests. It checks that the staged library exports every name in
 * DalFunctionNames, starts the simulator on system-chosen ports and runs the staged program
 * through one shell pipeline. That pipeline feeds the input parts in order, waits for cues in the
 * output file, and uses environment variables to point the library at the simulator's ports and at
 * temporary folders. The exit code comes back through a file. Other helpers decode the sample
 * files the program writes and locate their codes in the simulator's stream model.
 */
#include "tests/cli/console_session.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/console_program.h"
#include "cli/dal_api_table.h"
#include "dal/core/log/log.h"
#include "platform/shared_library.h"
#include "sim/generic_spi_handler.h"
#include "sim/sim_launch.h"
#include "sim/spi_ds_adc.h"
#include "sim/stream_model.h"

namespace qvtr::test {
namespace {

namespace fs = std::filesystem;

fs::path StagedProgram() { return fs::path(VRL_STAGE_DIR) / "bin" / "vrl_cli"; }
fs::path StagedLibrary() { return fs::path(VRL_STAGE_DIR) / "lib" / kDalLibraryFileName; }

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

std::string RealLibraryMissing() {
    // The checks run in order (library file, program, loading, exports), and the first failure is
    // the reason returned.
    if (!fs::exists(StagedLibrary())) return "the library is not built (" + StagedLibrary().string() + ")";
    if (!fs::exists(StagedProgram())) return "the console program is not built";
    std::string error;
    auto library = vrl::platform::SharedLibrary::Open(StagedLibrary().string(), &error);
    if (!library) return "the library does not load: " + error;
    int found = 0;
    std::string firstMissing;
    // Every export is counted, but only the first missing name is kept, so the message stays one
    // line.
    for (const char* name : DalFunctionNames) {
        if (library->Symbol(name) != nullptr)
            ++found;
        else if (firstMissing.empty())
            firstMissing = name;
    }
    if (found < kDalFunctionCount)
        return "the library exports " + std::to_string(found) + " of the " + std::to_string(kDalFunctionCount) +
               " functions so far (" + firstMissing + " is missing)";
    return {};
}

SessionSimulator::SessionSimulator(const std::vector<std::string>& options) {
    SetLogLevel(LOG_NONE);
    // Port 0 lets the system pick free ports, and the caller's options come after these. The ports
    // actually bound are read back through ControlPort and HttpPort.
    std::vector<std::string> args{"--control-port", "0", "--http-port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    server_ = sim::StartSimServer(args, error_);
    // On failure server_ stays null and error_ holds the reason; the port and board accessors
    // dereference server_, so Started must be checked first.
    started_ = server_ != nullptr;
}

SessionSimulator::~SessionSimulator() {
    if (server_) server_->Stop();
}

std::shared_ptr<const sim::ConverterModel> SessionSimulator::StreamModel(int32_t id) const {
    sim::Board* board = FindBoard(id);
    if (board == nullptr) return nullptr;
    // A part with a direct stream model uses it. Otherwise the SPI device is inspected, and the
    // result stays null unless that device is a delta-sigma ADC.
    if (auto model = sim::MakeStreamModel(board->Part(), board->Spec().signal, board->Settings())) return model;
    // A delta-sigma chip on the SPI bus converts at the period the board paces its reads with.
    std::shared_ptr<const sim::ConverterModel> model;
    board->InspectSpi([&](sim::GenericSpiHandler& spi) {
        if (auto* adc = dynamic_cast<sim::SpiDeltaSigmaAdc*>(&spi.Device()))
            model = std::make_shared<const sim::ConverterModel>(
                sim::SpiDeltaSigmaAdc::ConverterFor(board->Part().format, board->Spec().signal, adc->PeriodUs()));
    });
    return model;
}

ConsoleSession::ConsoleSession(uint16_t controlPort, uint16_t httpPort)
    : home_(dir_.Path() / "home"), controlPort_(controlPort), httpPort_(httpPort) {
    fs::create_directories(home_ / "bin");
    fs::create_directories(dir_.Path() / "cwd");
}

fs::path ConsoleSession::WorkFolder() const { return dir_.Path() / "appdata" / "Quelmor" / "Varnello" / "Data"; }

SessionRun ConsoleSession::Run(const std::vector<std::string>& inputParts, double pauseSeconds,
                               const std::vector<std::string>& cues) {
    const fs::path output = dir_.Path() / "output.txt";
    std::string feed = "{ ";
    for (size_t i = 0; i < inputParts.size(); ++i) {
        const fs::path part = dir_.Path() / ("input" + std::to_string(i) + ".txt");
        std::ofstream(part, std::ios::binary) << inputParts[i];
        // Part i waits on cues[i - 1]. The loop polls every 0.05 s for at most 1200 rounds (about
        // a minute) and then feeds the part anyway. Example: parts {a, b} with cues {"Ready"} give
        // "cat a; wait for Ready; cat b".
        if (i > 0 && i - 1 < cues.size() && !cues[i - 1].empty()) {
            // Slow builds take their time; the feed follows the program, not the clock.
            feed += "n=0; until grep -qF -e " + Quoted(cues[i - 1]) + " " + Quoted(output) +
                    " || [ $n -ge 1200 ]; do sleep 0.05; n=$((n+1)); done; ";
        }
        if (i > 0 && pauseSeconds > 0.0) feed += "sleep " + std::to_string(pauseSeconds) + "; ";
        feed += "cat " + Quoted(part) + "; ";
    }
    feed += "}";
    const fs::path rc = dir_.Path() / "rc.txt";
    // The whole brace group pipes into the program, so its input closes only after the last part.
    // The exit status goes to rc.txt because system() reports the status of the final echo.
    const std::string command = "cd " + Quoted(dir_.Path() / "cwd") + " && " + feed + " | env" +
                                " LOCALAPPDATA=" + Quoted(dir_.Path() / "appdata") + " VARNELLO_HOME=" + Quoted(home_) +
                                " QVTR_DAL_CONTROL_PORT=" + std::to_string(controlPort_) +
                                " QVTR_DAL_HTTP_PORT=" + std::to_string(httpPort_) + " " + Quoted(StagedProgram()) +
                                " > " + Quoted(output) + " 2>&1; echo $? > " + Quoted(rc);
    SessionRun run;
    // A nonzero status means the shell command itself failed; exitCode then stays -1 and output
    // stays empty.
    if (std::system(command.c_str()) != 0) return run;
    std::ifstream(rc) >> run.exitCode;
    run.output = ReadFileBytes(output.string());
    return run;
}

std::vector<int32_t> ReadCsvCodes(const std::string& path) {
    std::vector<int32_t> codes;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Dropping the carriage return lets CRLF files parse. std::stoi throws on a line that is
        // not a number, such as a header.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        codes.push_back(std::stoi(line));
    }
    return codes;
}

std::vector<int32_t> ReadBinaryCodes(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    std::vector<int32_t> codes;
    // A trailing odd byte is ignored. Bytes 0xFF 0x7F give 32767, and bytes 0x00 0x80 give -32768
    // through the int16_t cast.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto word =
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        codes.push_back(static_cast<int16_t>(word));
    }
    return codes;
}

std::optional<uint64_t> FindInStream(const sim::ConverterModel& model, const std::vector<int32_t>& codes, uint64_t last,
                                     bool low16) {
    if (codes.empty()) return std::nullopt;
    auto same = [&](uint64_t n, int32_t code) {
        const int32_t expected = model.Code(n);
        return low16 ? static_cast<uint16_t>(expected) == static_cast<uint16_t>(code) : expected == code;
    };
    // Each start from 0 through last inclusive is tried, comparing until the first mismatch, so
    // the cost is up to (last + 1) × codes.size() model calls. With low16, a model code of 70000
    // matches a file code of 4464.
    for (uint64_t first = 0; first <= last; ++first) {
        size_t k = 0;
        while (k < codes.size() && same(first + k, codes[k])) ++k;
        if (k == codes.size()) return first;
    }
    return std::nullopt;
}

std::optional<double> PrintedValue(const std::string& output, const std::string& label) {
    size_t at = output.find(label);
    if (at == std::string::npos) return std::nullopt;
    // Only the first occurrence of the label is used; >> skips leading whitespace before the
    // number.
    std::istringstream in(output.substr(at + label.size()));
    double value = 0.0;
    if (!(in >> value)) return std::nullopt;
    return value;
}

}  // namespace qvtr::test
