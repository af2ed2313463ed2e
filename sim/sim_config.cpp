/*
 * Turns command-line arguments and configuration files into a SimConfig, then builds the simulator
 * service from it. ParseSimArgs and ReadSimConfigFile both pass each option to ApplyOption, which
 * validates the value and writes it into the config. --board values go through ParseBoardSpec and
 * SetBoardKey; --fault values are checked by ParseFault but stored as words. MakeSimService
 * completes each board and checks ids, ports, paths, parts and rate codes across all boards. It
 * then constructs the boards and the service and arms the stored faults.
 */
#include "sim/sim_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "sim/command_header.h"
#include "sim/fault_plan.h"
#include "sim/part_info.h"

namespace qvtr::sim {
namespace {

constexpr size_t kMaxTextLength = 64;

// Strips spaces, tabs and carriage returns at both ends, so files with CRLF line ends read like LF
// ones.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Parses through int64_t, so T's bounds must fit there; the uint64_t seed is therefore capped at
// INT64_MAX by its caller. Empty text, a partial parse, a leading '+' or a value outside [min,
// max] fails and leaves out unchanged.
template <typename T>
bool ParseInteger(std::string_view text, T min, T max, T& out) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || v < static_cast<int64_t>(min) ||
        v > static_cast<int64_t>(max)) {
        return false;
    }
    out = static_cast<T>(v);
    return true;
}

bool ParseReal(std::string_view text, double min, double max, double& out) {
    double v = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars accepts 'inf' and 'nan', which the isfinite test then refuses.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) || v < min || v > max) return false;
    out = v;
    return true;
}

// Takes up to 64 printable ASCII characters. An empty value passes here, so callers that need text
// check that themselves.
bool ParseText(std::string_view text, std::string& out) {
    if (text.size() > kMaxTextLength) return false;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    }
    out = std::string(text);
    return true;
}

bool ParseVersion(std::string_view text, std::array<uint8_t, 3>& out) {
    std::array<uint8_t, 3> v{};
    for (size_t i = 0; i < 3; ++i) {
        const size_t dot = i < 2 ? text.find('.') : text.size();
        if (dot == std::string_view::npos || !ParseInteger<uint8_t>(text.substr(0, dot), 0, 255, v[i])) return false;
        // On the third pass dot equals the size, and min keeps the prefix removal in range.
        text.remove_prefix(std::min(text.size(), dot + 1));
    }
    out = v;
    return true;
}

// Returns false for an unknown key or a bad value. For an empty path or mode 2 or 4 the field is
// written before the check fails; the caller then rejects the whole spec.
bool SetBoardKey(std::string_view key, std::string_view value, BoardSpec& b) {
    SignalSpec& s = b.signal;
    if (key == "id") return ParseInteger<int32_t>(value, 1, 99, b.id);
    if (key == "port") return ParseInteger<uint16_t>(value, 0, 65535, b.dataPort);
    if (key == "type") return ParseInteger<uint8_t>(value, 0, 255, b.boardType);
    if (key == "caps") return ParseInteger<uint32_t>(value, 0, 0xFFFFFFFFu, b.capabilities);
    if (key == "desc") return ParseText(value, b.description);
    if (key == "path") return ParseText(value, b.path) && !b.path.empty();
    if (key == "boot_path") return ParseText(value, b.bootloaderPath) && !b.bootloaderPath.empty();
    if (key == "fw") return ParseText(value, b.fwVersion);
    if (key == "boot_version") return ParseText(value, b.bootloaderVersion);
    if (key == "serial") return ParseText(value, b.serial) && !b.serial.empty();
    if (key == "part") return ParseText(value, b.partNo);
    if (key == "mode") {
        return ParseInteger<int32_t>(value, 0, 5, b.startMode) && b.startMode != 2 && b.startMode != 4;
    }
    if (key == "rate") return ParseInteger<uint32_t>(value, 0, 13, b.rateCode);
    if (key == "slot") return ParseInteger<uint8_t>(value, 1, 2, b.slot);
    if (key == "waveform") return ParseInteger<uint8_t>(value, 1, 4, b.waveform);
    if (key == "state") {
        if (value != "app" && value != "bootloader") return false;
        b.startInBootloader = value == "bootloader";
        return true;
    }
    if (key == "tone_hz") return ParseReal(value, 0.0, 1e9, s.toneHz);
    if (key == "tone_rel") return ParseReal(value, 0.0, 0.5, s.toneRelative);
    if (key == "amp_dbfs") return ParseReal(value, -400.0, 6.0, s.amplitudeDbfs);
    if (key == "tone2_hz") return ParseReal(value, 0.0, 1e9, s.tone2Hz);
    if (key == "tone2_rel") return ParseReal(value, 0.0, 0.5, s.tone2Relative);
    if (key == "amp2_dbfs") return ParseReal(value, -400.0, 6.0, s.amplitude2Dbfs);
    if (key == "noise_dbfs") return ParseReal(value, -400.0, 6.0, s.noiseDbfs);
    // h2 to h5 fill harmonicsDbc[0] to [3]; for example, 'h3' writes index 1.
    if (key.size() == 2 && key[0] == 'h' && key[1] >= '2' && key[1] <= '5') {
        return ParseReal(value, -400.0, 0.0, s.harmonicsDbc[static_cast<size_t>(key[1] - '2')]);
    }
    if (key == "offset") return ParseReal(value, -1.0, 1.0, s.offsetFs);
    if (key == "seed") return ParseInteger<uint64_t>(value, 0, INT64_MAX, s.seed);
    return false;
}

// Splits on any whitespace; runs of it yield no empty words.
std::vector<std::string> SplitWords(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// One option and its value (empty for a flag); `usedValue` tells whether the value was taken.
bool ApplyOption(const std::string& name, const std::string* value, bool& usedValue, SimConfig& c, std::string& error) {
    usedValue = false;
    // Marks the value used before parsing it, so even a bad value is consumed. Any reason the
    // parser left in error is appended to the message.
    auto need = [&](auto parse) -> bool {
        if (value == nullptr) {
            error = "--" + name + " needs a value";
            return false;
        }
        usedValue = true;
        if (!parse(*value)) {
            error = "bad value for --" + name + ": " + *value + (error.empty() ? "" : " (" + error + ")");
            return false;
        }
        return true;
    };
    // Ports run from 0 to 65535, where 0 is allowed.
    auto port = [&](int32_t& out) {
        return need([&](const std::string& v) { return ParseInteger<int32_t>(v, 0, 65535, out); });
    };
    if (name == "help" || name == "h") {
        c.help = true;
        return true;
    }
    if (name == "fast") {
        c.boardOptions.fast = true;
        return true;
    }
    if (name == "address")
        return need([&](const std::string& v) { return ParseText(v, c.ports.address) && !v.empty(); });
    if (name == "control-port") return port(c.ports.control);
    if (name == "http-port") return port(c.ports.http);
    if (name == "command-port") return port(c.ports.command);
    if (name == "ready-file")
        return need([&](const std::string& v) {
            c.readyFile = v;
            return !v.empty();
        });
    if (name == "log-file")
        return need([&](const std::string& v) {
            c.logFile = v;
            return !v.empty();
        });
    if (name == "verbose" || name == "v") {
        return need([&](const std::string& v) { return ParseInteger<int32_t>(v, 0, 4, c.verbosity); });
    }
    if (name == "service-version") {
        return need([&](const std::string& v) { return ParseVersion(v, c.boardOptions.serviceVersion); });
    }
    if (name == "reboot-ms") {
        return need(
            [&](const std::string& v) { return ParseInteger<int32_t>(v, 0, 60000, c.boardOptions.rebootDelayMs); });
    }
    if (name == "upload-dir")
        return need([&](const std::string& v) {
            c.uploadFolder = v;
            return !v.empty();
        });
    if (name == "upload-max-bytes") {
        return need(
            [&](const std::string& v) { return ParseInteger<size_t>(v, 1, size_t{1} << 30, c.uploadMaxFileBytes); });
    }
    // Each --board appends one more board.
    if (name == "board") {
        return need([&](const std::string& v) {
            BoardSpec boardSpec;
            if (!ParseBoardSpec(v, boardSpec, error)) return false;
            c.boards.push_back(std::move(boardSpec));
            return true;
        });
    }
    if (name == "fault") {
        // Parsed here only to validate it. The words are kept and parsed again in MakeSimService,
        // where the service exists to arm the fault.
        return need([&](const std::string& v) {
            const auto words = SplitWords(v);
            if (!ParseFault(words, error)) return false;
            c.faults.push_back(words);
            return true;
        });
    }
    // The file's options apply to the same config in order. Later scalar settings overwrite
    // earlier ones, while boards and faults accumulate.
    if (name == "config") {
        if (value == nullptr) {
            error = "--config needs a file";
            return false;
        }
        usedValue = true;
        return ReadSimConfigFile(*value, c, error);
    }
    error = "unknown option --" + name;
    return false;
}

}  // namespace

bool ParseBoardSpec(std::string_view text, BoardSpec& boardSpec, std::string& error) {
    // Walks comma-separated items; start <= size handles the item after the last comma, and start
    // then becomes size + 1. Empty items, as in 'id=1,,port=0' or with a trailing comma, are
    // skipped. Keys and values are trimmed, so ' id = 3 ' sets id 3.
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string_view item = Trim(text.substr(start, end - start));
        start = end + 1;
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos ||
            !SetBoardKey(Trim(item.substr(0, eq)), Trim(item.substr(eq + 1)), boardSpec)) {
            error = "bad board setting: " + std::string(item);
            return false;
        }
    }
    return true;
}

bool ReadSimConfigFile(const std::filesystem::path& file, SimConfig& config, std::string& error) {
    // Counts --config nesting per thread. A sixth nested file is refused, since depth is then 5.
    static thread_local int depth = 0;
    if (depth > 4) {
        error = "configuration files nest too deep";
        return false;
    }
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the configuration file " + file.string();
        return false;
    }
    ++depth;
    std::string line;
    int number = 0;
    bool ok = true;
    while (ok && std::getline(in, line)) {
        ++number;
        // Everything from the first '#' is dropped, so a value can never contain '#'.
        std::string_view text = Trim(std::string_view(line).substr(0, line.find('#')));
        if (text.empty()) continue;
        const size_t space = text.find_first_of(" \t");
        const std::string name(text.substr(0, space));
        // The value is the rest of the line after the first space or tab, inner spaces included.
        // For example, 'board id=2, port=0' passes 'id=2, port=0'.
        const std::string rest(space == std::string_view::npos ? std::string_view() : Trim(text.substr(space)));
        bool used = false;
        // A line without a value passes null, so a flag works and an option needing a value fails
        // with its own message.
        ok = ApplyOption(name, rest.empty() ? nullptr : &rest, used, config, error);
        if (ok && !rest.empty() && !used) {
            error = "option " + name + " takes no value";
            ok = false;
        }
        // A nested file's error already carries its own prefix, so errors read outer:line:
        // inner:line: reason.
        if (!ok) error = file.string() + ":" + std::to_string(number) + ": " + error;
    }
    // Runs on every path after the file opened, errors included.
    --depth;
    return ok;
}

bool ParseSimArgs(const std::vector<std::string>& args, SimConfig& config, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        // '--name', '--name=value' and a two-character '-x' are options. Anything else, including
        // a bare value, is an error; for example, '-v 3' gives option 'v' with value '3'.
        if (name.rfind("--", 0) == 0) {
            name.erase(0, 2);
        } else if (name.size() == 2 && name[0] == '-') {
            name.erase(0, 1);
        } else {
            error = "unexpected argument: " + name;
            return false;
        }
        std::string inlineValue;
        const size_t eq = name.find('=');
        const bool hasInline = eq != std::string::npos;
        if (hasInline) {
            inlineValue = name.substr(eq + 1);
            name.erase(eq);
        }
        // Without '=', the next argument is offered and skipped only if the option took it. So in
        // '--fast --board ...', --board is read on the next round.
        const std::string* value = hasInline ? &inlineValue : (i + 1 < args.size() ? &args[i + 1] : nullptr);
        bool used = false;
        if (!ApplyOption(name, value, used, config, error)) return false;
        if (used && !hasInline) ++i;
        if (hasInline && !used) {
            error = "option --" + name + " takes no value";
            return false;
        }
    }
    return true;
}

std::unique_ptr<SimService> MakeSimService(const SimConfig& config, std::string& error) {
    std::vector<BoardSpec> specs = config.boards;
    // With no --board, one board is built from BoardSpec's defaults.
    if (specs.empty()) specs.emplace_back();
    std::set<int32_t> ids;
    std::set<uint16_t> ports;
    std::vector<std::unique_ptr<Board>> boards;
    for (BoardSpec& boardSpec : specs) {
        // Runs before the checks, so they see the completed spec.
        CompleteBoardSpec(boardSpec);
        const std::string which = "board " + std::to_string(boardSpec.id) + ": ";
        if (!ids.insert(boardSpec.id).second) {
            error = which + "the id is given twice";
            return nullptr;
        }
        // Port 0 asks for a free port, so several boards may give 0. A nonzero port must be unique
        // among boards and differ from the control, HTTP and command ports.
        if (boardSpec.dataPort != 0 &&
            (!ports.insert(boardSpec.dataPort).second || boardSpec.dataPort == config.ports.control ||
             boardSpec.dataPort == config.ports.http || boardSpec.dataPort == config.ports.command)) {
            error = which + "its data port is taken";
            return nullptr;
        }
        if (boardSpec.path.size() > kMaxTextLength || boardSpec.bootloaderPath.size() > kMaxTextLength) {
            error = which + "path too long";
            return nullptr;
        }
        std::optional<PartInfo> part = LookupPart(boardSpec.partNo);
        if (!part) {
            error = which + "the catalogue has no part " + boardSpec.partNo;
            return nullptr;
        }
        // With no start mode given (negative), a part of family 0 counts as starting in a firmware
        // mode.
        const bool firmwareMode = boardSpec.startMode == kModeMcuSim || boardSpec.startMode == kModeFwAcqSpi ||
                                  (boardSpec.startMode < 0 && part->familyId == 0);
        if (boardSpec.rateCode != 0 && firmwareMode) {
            // Any mode other than MCU simulation, including an unset one, checks the firmware
            // acquisition list.
            const auto& codes = boardSpec.startMode == kModeMcuSim ? part->mcuSimCodes : part->fwAcqCodes;
            if (std::find(codes.begin(), codes.end(), boardSpec.rateCode) == codes.end()) {
                error =
                    which + "the part does not offer rate code " + std::to_string(boardSpec.rateCode) + " in that mode";
                return nullptr;
            }
        }
        boards.push_back(std::make_unique<Board>(boardSpec, std::move(*part), config.boardOptions));
    }
    // The total upload limit is never below the per-file limit.
    auto service =
        std::make_unique<SimService>(std::move(boards), config.uploadFolder, config.uploadMaxFileBytes,
                                     std::max(config.uploadMaxFileBytes, UploadStore::kDefaultMaxTotalBytes));
    for (const auto& words : config.faults) {
        std::string why;
        // The words already passed ParseFault when the option was read; here they yield the fault
        // to arm.
        auto armed = ParseFault(words, why);
        if (!armed) {
            error = "bad fault: " + why;
            return nullptr;
        }
        service->Faults().Arm(std::move(*armed));
    }
    return service;
}

// One raw string literal, so its line breaks and indentation are printed exactly as written.
std::string SimUsage() {
    return R"(pontavo_sim: a simulator of the board service, on loopback TCP.

Options:
  --address ADDR          listen address (default 127.0.0.1)
  --control-port N        control port (default 12120; 0 = a free port)
  --http-port N           HTTP port (default 12110; 0 = a free port)
  --command-port N        the simulator's own command channel (off unless given; 0 = a free port)
  --board SPEC            a board, "key=value,...": id (1-99), port (0 = free), type, caps, desc,
                          path, boot_path, fw, boot_version, serial, part, mode (0, 1, 3 or 5),
                          rate (code), slot, waveform, state (app or bootloader), tone_hz,
                          tone_rel, amp_dbfs, tone2_hz, tone2_rel, amp2_dbfs, noise_dbfs,
                          h2..h5 (dBc), offset (fraction of full scale), seed; repeatable
  --config FILE           options from a file, one per line without "--"
  --fast                  data polls never wait for samples (throughput runs)
  --service-version X.Y.Z the version the metadata reports (default 1.6.2)
  --reboot-ms N           time a board takes into its bootloader and back (default 300)
  --upload-dir DIR        where uploaded images go (default: a fresh temporary folder)
  --upload-max-bytes N    largest image taken (default 16 MiB)
  --fault SPEC            arm a fault at start, as the command channel's "fault" takes it
  --ready-file PATH       written with the ports line once every port listens
  --verbose N, -v N       log level 0 none, 1 errors, 2 warnings (default), 3 requests, 4 bytes
  --log-file PATH         log here instead of the standard error stream
  --help, -h              this text
)";
}

}  // namespace qvtr::sim
