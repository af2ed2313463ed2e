// The simulator's command line and configuration file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/board.h"
#include "sim/board_spec.h"
#include "sim/sim_server.h"
#include "sim/sim_service.h"
#include "sim/upload_store.h"

namespace qvtr::sim {

struct SimConfig {
    ServerPorts ports;
    std::vector<BoardSpec> boards;  // none given: one board with the defaults
    BoardOptions boardOptions;
    std::string readyFile;
    std::string logFile;                 // empty: the standard error stream
    int32_t verbosity = 2;               // LogLevel: 0 none .. 4 debug
    std::filesystem::path uploadFolder;  // empty: a generated temporary folder
    size_t uploadMaxFileBytes = UploadStore::kDefaultMaxFileBytes;
    std::vector<std::vector<std::string>> faults;  // armed at start, as ParseFault takes them
    bool help = false;
};

// Parses the arguments (without the program name); false with `error` on the first bad one.
bool ParseSimArgs(const std::vector<std::string>& args, SimConfig& config, std::string& error);

// "key=value,key=value,..." (see SimUsage for the keys) over the defaults already in `boardSpec`.
bool ParseBoardSpec(std::string_view text, BoardSpec& boardSpec, std::string& error);

// Reads a configuration file: one option per line without its leading "--", e.g.
// "control-port 0", "fast", "board id=2, part=TQS7420-10, tone_hz=12345", "fault board 2 close";
// '#' starts a comment.
bool ReadSimConfigFile(const std::filesystem::path& file, SimConfig& config, std::string& error);

// The service of the configured boards (parts checked against the catalogue), with the faults
// of the configuration armed; null with `error` when the configuration is not usable.
std::unique_ptr<SimService> MakeSimService(const SimConfig& config, std::string& error);

std::string SimUsage();

}  // namespace qvtr::sim
