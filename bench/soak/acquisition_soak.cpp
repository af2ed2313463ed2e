// Soak of continuous acquisition: the library, loaded as callers load it, acquires from a
// simulator running in this process for a chosen time at a chosen rate. Every chunk is checked
// against the simulator's own model of the board's samples and against the gap records of its
// read; drops are injected through the simulator's fault plan on request.
//
//   acquisition_soak [--seconds N] [--part P] [--ksps K] [--chunk SAMPLES] [--drops N]
//                    [--mcu-drops N] [--drop-bytes B] [--first-reply-drop] [--progress SECONDS]
//                    [--library PATH]
//
// Prints samples received and expected, mismatches, gaps reported and injected, and the memory
// of the process (library and simulator) at the start and the end. Exit 0 when every sample was
// the model's and every injected loss was reported.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/soak/stream_check.h"
#include "dal/core/log/log.h"
#include "dal/core/qvtr_dal.h"
#include "platform/shared_library.h"
#include "sim/fault_plan.h"
#include "sim/sim_launch.h"
#include "sim/stream_model.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using qvtr::soak::StreamCheck;

// Command-line settings. By default the run lasts 60 s on the named part, reads chunks of 100000
// samples, injects no drops, removes 4000 bytes per drop and prints progress every 60 s.
struct Options {
    int64_t seconds = 60;
    std::string part = "TQS7430D-10";
    // When this is 0, main asks the library for the top rate after connecting.
    uint32_t ksps = 0;  // 0: the part's top rate
    int32_t chunk = 100000;
    int32_t drops = 0;     // service losses spread over the run
    int32_t mcuDrops = 0;  // MCU losses spread over the run
    // Bytes removed by each injected loss, whether service or MCU.
    int32_t dropBytes = 4000;
    bool firstReplyDrop = false;
    int64_t progressSeconds = 60;
    // The default comes from the build's VRL_QVTR_DAL_PATH definition.
    std::string library = VRL_QVTR_DAL_PATH;  // a copy keeps a long run apart from rebuilds
};

// Every option except --first-reply-drop takes the next argument as its value. A missing value, an
// unknown name or a number that stoi, stoul or stoll cannot parse returns false, and main turns
// that into exit code 2.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--first-reply-drop") {
            o.firstReplyDrop = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", name.c_str());
            return false;
        }
        // The pre-increment consumes the value, so the loop continues at the next option.
        const std::string value = argv[++i];
        try {
            if (name == "--seconds")
                o.seconds = std::stoll(value);
            else if (name == "--part")
                o.part = value;
            else if (name == "--ksps")
                o.ksps = static_cast<uint32_t>(std::stoul(value));
            else if (name == "--chunk")
                o.chunk = std::stoi(value);
            else if (name == "--drops")
                o.drops = std::stoi(value);
            else if (name == "--mcu-drops")
                o.mcuDrops = std::stoi(value);
            else if (name == "--drop-bytes")
                o.dropBytes = std::stoi(value);
            else if (name == "--progress")
                o.progressSeconds = std::stoll(value);
            else if (name == "--library")
                o.library = value;
            else {
                std::fprintf(stderr, "unknown option %s\n", name.c_str());
                return false;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "bad value for %s: %s\n", name.c_str(), value.c_str());
            return false;
        }
    }
    // The drop counts may be zero; every other number must be positive. ksps is not checked
    // because 0 means the top rate.
    if (o.seconds <= 0 || o.chunk <= 0 || o.drops < 0 || o.mcuDrops < 0 || o.dropBytes <= 0 || o.progressSeconds <= 0) {
        std::fprintf(stderr, "values must be positive\n");
        return false;
    }
    return true;
}

// Resident and peak memory of this process in KiB, from the kernel's status file.
struct Memory {
    long rssKiB = -1;
    long peakKiB = -1;
};

// Scans /proc/self/status for the VmRSS and VmHWM lines, whose values are in kB. When the file or
// a line is missing, the field stays -1.
Memory ReadMemory() {
    Memory m;
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        long value = 0;
        // The unit word after the number is left unread.
        words >> key >> value;
        if (key == "VmRSS:") m.rssKiB = value;
        if (key == "VmHWM:") m.peakKiB = value;
    }
    return m;
}

// The overwrite flag of 1 replaces any value already in the environment.
void SetEnvironment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

// Owns the loaded library and looks up its functions by name. The destructor runs the library's
// cleanup while library_ still holds the library, since members are released only after the
// destructor's body.
class Dal {
public:
    explicit Dal(std::unique_ptr<vrl::platform::SharedLibrary> library) : library_(std::move(library)) {}
    ~Dal() {
        if (auto cleanup = Get<decltype(&QVTR_DAL_Cleanup)>("QVTR_DAL_Cleanup")) cleanup();
    }
    template <typename Function>
    Function Get(const char* name) const {
        // Binds the symbol as the given function pointer type. A missing symbol ends the process
        // with code 2, so callers never receive null.
        auto f = library_->Bind<Function>(name);
        if (f == nullptr) {
            std::fprintf(stderr, "the library has no %s\n", name);
            std::exit(2);
        }
        return f;
    }

private:
    std::unique_ptr<vrl::platform::SharedLibrary> library_;
};
// Binds the function named by an identifier as that declaration's own pointer type: CALL(dal,
// QVTR_DAL_HostConnect) binds "QVTR_DAL_HostConnect" as decltype(&QVTR_DAL_HostConnect), so calls
// are checked against the header's signature.
#define CALL(dal, name) ((dal).Get<decltype(&name)>(#name))

// Prints the failed step and its code to stderr when the code is nonzero.
bool Ok(int32_t code, const char* what) {
    if (code == 0) return true;
    std::fprintf(stderr, "%s failed: %d\n", what, code);
    return false;
}

// Parses the words into a fault and arms it in the service's fault plan. On a parse error it
// prints the error and returns false, and the caller then does not count the injection.
bool ArmFault(qvtr::sim::SimService& service, const std::vector<std::string>& words) {
    std::string error;
    auto fault = qvtr::sim::ParseFault(words, error);
    if (!fault) {
        std::fprintf(stderr, "fault not armed: %s\n", error.c_str());
        return false;
    }
    service.Faults().Arm(std::move(*fault));
    return true;
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) return 2;
    // Taken before the simulator and the library exist, so the start figure includes neither.
    const Memory memoryAtStart = ReadMemory();

    qvtr::SetLogLevel(qvtr::LOG_NONE);
    std::string error;
    // The simulator runs in this process with port 0 for its control and HTTP listeners and a
    // single board with id 1 of the chosen part.
    auto server =
        qvtr::sim::StartSimServer({"--control-port", "0", "--http-port", "0", "--board", "id=1,part=" + o.part}, error);
    if (!server) {
        std::fprintf(stderr, "the simulator did not start: %s\n", error.c_str());
        return 2;
    }
    // Board 1 later supplies the reference model, the first sample index and the simulator's own
    // count of dropped bytes.
    qvtr::sim::Board* board = server->Service().FindBoard(1);

    // An install folder without a start script; the library's log beside it.
    std::mt19937_64 random(std::random_device{}());
    // A random suffix keeps concurrent runs in separate folders.
    const fs::path home = fs::temp_directory_path() / ("acquisition_soak_" + std::to_string(random() % 1000000000));
    fs::create_directories(home);
    // The environment is set before the library is opened, so it is in place for the library's
    // first call.
    SetEnvironment("VARNELLO_HOME", home.string());
    SetEnvironment("QVTR_DAL_CONTROL_PORT", std::to_string(server->ControlPort()));
    SetEnvironment("QVTR_DAL_HTTP_PORT", std::to_string(server->HttpPort()));
    SetEnvironment("QVTR_DAL_DEBUG_OUTPUT", (home / "library.log").string());
    auto library = vrl::platform::SharedLibrary::Open(o.library, &error);
    if (!library) {
        std::fprintf(stderr, "the library did not load: %s\n", error.c_str());
        return 2;
    }
    int rc = 0;
    {
        // The block scopes the Dal, so cleanup runs and the library is released before the server
        // is stopped.
        Dal dal(std::move(library));
        CALL(dal, QVTR_DAL_SetLogLevel)(QVTR_LOG_LEVEL_WARNING);
        // The steps run in order, and the short-circuit stops at the first failure, which exits
        // with 1.
        if (!Ok(CALL(dal, QVTR_DAL_HostConnect)("127.0.0.1"), "host connect") ||
            !Ok(CALL(dal, QVTR_DAL_DeviceSelectPartNo)(o.part.c_str()), "part select") ||
            !Ok(CALL(dal, QVTR_DAL_DeviceConnect)(1), "device connect") ||
            !Ok(CALL(dal, QVTR_DAL_SetDeviceOpMode)(QVTR_DOP_FW_ACQ_SPI), "operation mode")) {
            return 1;
        }
        if (o.ksps == 0) {
            int32_t top = 0;
            CALL(dal, QVTR_DAL_DeviceAttrGetTopSampleRate)(&top);
            // Divided by 1000 to give the ksps that SetKspsSampleRate takes: 1000000 gives 1000.
            o.ksps = static_cast<uint32_t>(top / 1000);
        }
        if (!Ok(CALL(dal, QVTR_DAL_SetKspsSampleRate)(o.ksps), "sample rate") ||
            !Ok(CALL(dal, QVTR_DAL_ReportBackendDroppedBytes)(1), "backend loss reports")) {
            return 1;
        }
        // The model is the board's expected stream, built from its part, signal and settings; each
        // chunk is compared against it. A null model means the board sends no samples.
        auto model = qvtr::sim::MakeStreamModel(board->Part(), board->Spec().signal, board->Settings());
        if (!model) {
            std::fprintf(stderr, "the board sends no samples in these settings\n");
            return 1;
        }
        const size_t bytesPerSample = model->Format().bytesPerSample;
        std::printf(
            "soak: part %s at %u ksps (%zu bytes a sample), %lld s, chunks of %d samples, "
            "%d service drops and %d MCU drops of %d bytes%s\n",
            o.part.c_str(), o.ksps, bytesPerSample, static_cast<long long>(o.seconds), o.chunk, o.drops, o.mcuDrops,
            o.dropBytes, o.firstReplyDrop ? ", one more in the first data reply" : "");
        std::fflush(stdout);

        // Checking starts from the board's next sample index, the first sample it has not produced
        // yet.
        StreamCheck check(model, board->NextSampleIndex());
        // The baseline makes only drops during this run count.
        const uint32_t simDroppedAtStart = board->DroppedBytes();
        uint64_t injectedCount = 0, injectedBytes = 0, injectedMcu = 0;
        std::vector<uint64_t> pendingMcuLosses;
        const std::vector<std::string> boardTarget{"board", "1"};
        // Arms a drop of dropBytes on board 1 with "on=p" and counts it only once it is armed. An
        // MCU loss is also queued in pendingMcuLosses, which is passed to the check with every
        // chunk.
        auto inject = [&](bool mcu) {
            std::vector<std::string> words = boardTarget;
            words.insert(words.end(), {mcu ? "mcudrop" : "drop", std::to_string(o.dropBytes), "on=p"});
            if (!ArmFault(server->Service(), words)) return;
            ++injectedCount;
            injectedBytes += static_cast<uint64_t>(o.dropBytes);
            if (mcu) {
                ++injectedMcu;
                pendingMcuLosses.push_back(static_cast<uint64_t>(o.dropBytes));
            }
        };
        // Armed before the start, so it falls on the first data reply.
        if (o.firstReplyDrop) inject(false);

        const auto start = Clock::now();
        if (!Ok(CALL(dal, QVTR_DAL_StartContinuousAcquisition)(0), "start")) return 1;
        // Injection k, counting from 0, fires once seconds * (k + 1) / (injections + 1) seconds
        // have passed: a 60 s run with 2 injections fires at 20 s and 40 s. The test runs once per
        // chunk read, so firing can lag by up to one read.
        const int32_t injections = o.drops + o.mcuDrops;
        int32_t injected = 0;
        auto nextProgress = start + std::chrono::seconds(o.progressSeconds);
        auto getChunk = CALL(dal, QVTR_DAL_GetChunkContinuousAcquisition);
        auto getGaps = CALL(dal, QVTR_DAL_GetLastAcquisitionDetailedGapsReport);
        std::vector<uint8_t> buffer(static_cast<size_t>(o.chunk) * bytesPerSample);
        int32_t readError = 0;
        uint64_t chunks = 0;
        while (Clock::now() - start < std::chrono::seconds(o.seconds)) {
            // Injections spread evenly, service and MCU losses taking turns.
            if (injected < injections &&
                SecondsSince(start) >= static_cast<double>(o.seconds) * (injected + 1) / (injections + 1)) {
                // Odd turns pick MCU while MCU losses remain; even turns pick service until the
                // service losses are used up. With drops 1 and mcuDrops 2, turn 0 picks service (0
                // >= 1 is false), turn 1 picks MCU (0 < 2), and turn 2 picks MCU (1 >= 1).
                const bool mcu = injected % 2 == 1 ? injected / 2 < o.mcuDrops : injected / 2 >= o.drops;
                inject(mcu);
                ++injected;
            }
            // A failed read ends the loop, and the nonzero readError makes the verdict fail.
            readError = getChunk(buffer.data(), o.chunk);
            if (readError != 0) {
                std::fprintf(stderr, "chunk read failed: %d\n", readError);
                break;
            }
            // Gap records of the read just made; null records give an empty span whatever the
            // count says.
            const GapRecord* records = nullptr;
            int32_t count = 0;
            getGaps(&records, &count);
            check.Check(buffer,
                        std::span<const GapRecord>(records, records != nullptr ? static_cast<size_t>(count) : 0),
                        pendingMcuLosses);
            ++chunks;
            if (Clock::now() >= nextProgress) {
                const auto& t = check.Totals();
                const Memory m = ReadMemory();
                std::printf(
                    "  %7.0f s: %llu samples, %llu mismatched, %llu unreported jumps, %llu gap records, "
                    "rss %ld KiB\n",
                    SecondsSince(start), static_cast<unsigned long long>(t.samplesReceived),
                    static_cast<unsigned long long>(t.mismatchedSamples),
                    static_cast<unsigned long long>(t.unreportedJumps), static_cast<unsigned long long>(t.gapRecords),
                    m.rssKiB);
                std::fflush(stdout);
                // Advanced by one step instead of reset to now, so progress lines stay on the
                // step's grid.
                nextProgress += std::chrono::seconds(o.progressSeconds);
            }
        }
        const double elapsed = SecondsSince(start);
        // Acquisition is stopped before the accumulated report and the simulator's count are read.
        const int32_t stopCode = CALL(dal, QVTR_DAL_StopContinuousAcquisition)();
        uint8_t mcuFlag = 0;
        uint32_t service = 0, backend = 0;
        CALL(dal, QVTR_DAL_GetAccumulatedGapsReport)(&mcuFlag, &service, &backend);
        // Dropped bytes counted by the simulator since the start, in unsigned arithmetic.
        const uint64_t simDropped = board->DroppedBytes() - simDroppedAtStart;
        CALL(dal, QVTR_DAL_HostDisconnect)(1);

        const auto& t = check.Totals();
        // The range of stream indexes the check covered, skipped indexes included, so it exceeds
        // the samples received by the number of samples lost.
        const uint64_t span = check.NextIndex() - check.FirstIndex();
        const Memory memoryAtEnd = ReadMemory();
        std::printf("result: %.1f s, %llu chunks\n", elapsed, static_cast<unsigned long long>(chunks));
        std::printf("  samples received:           %llu\n", static_cast<unsigned long long>(t.samplesReceived));
        std::printf("  samples expected (stream):  %llu (indexes %llu to %llu)\n",
                    static_cast<unsigned long long>(span), static_cast<unsigned long long>(check.FirstIndex()),
                    static_cast<unsigned long long>(check.NextIndex()));
        // The sample count the nominal rate gives for the elapsed time: elapsed seconds * ksps *
        // 1000.
        std::printf("  samples at the nominal rate: %.0f\n", elapsed * o.ksps * 1000.0);
        std::printf("  mismatched samples:         %llu\n", static_cast<unsigned long long>(t.mismatchedSamples));
        std::printf("  unreported jumps:           %llu (%llu samples)\n",
                    static_cast<unsigned long long>(t.unreportedJumps),
                    static_cast<unsigned long long>(t.unreportedSamples));
        std::printf(
            "  gap records:                %llu (service %llu bytes, backend %llu bytes, MCU flags %llu)\n",
            static_cast<unsigned long long>(t.gapRecords), static_cast<unsigned long long>(t.serviceDroppedBytes),
            static_cast<unsigned long long>(t.backendDroppedBytes), static_cast<unsigned long long>(t.mcuDropFlags));
        std::printf("  injected:                   %llu losses, %llu bytes (%llu MCU)\n",
                    static_cast<unsigned long long>(injectedCount), static_cast<unsigned long long>(injectedBytes),
                    static_cast<unsigned long long>(injectedMcu));
        std::printf("  simulator's own count:      %llu bytes dropped by the service\n",
                    static_cast<unsigned long long>(simDropped));
        std::printf("  accumulated report:         service %u bytes, backend %u bytes, MCU flag %u\n", service, backend,
                    mcuFlag);
        std::printf("  memory (rss, peak):         start %ld KiB, end %ld KiB, peak %ld KiB\n", memoryAtStart.rssKiB,
                    memoryAtEnd.rssKiB, memoryAtEnd.peakKiB);
        std::printf("  read error %d, stop %d\n", readError, stopCode);
        // Service bytes are all injected bytes less the MCU ones: 3 losses of 4000 bytes with 2
        // MCU give 12000 - 8000 = 4000.
        const uint64_t injectedServiceBytes = injectedBytes - injectedMcu * static_cast<uint64_t>(o.dropBytes);
        // Reports may exceed what was injected, but the service bytes in the gap records must
        // equal the simulator's own count exactly.
        const bool reportedAll = t.serviceDroppedBytes >= injectedServiceBytes && t.mcuDropFlags >= injectedMcu &&
                                 t.serviceDroppedBytes == simDropped;
        // Exact means no mismatched sample, no unreported jump and no read error.
        const bool exact = t.mismatchedSamples == 0 && t.unreportedJumps == 0 && readError == 0;
        std::printf("verdict: %s\n", exact && reportedAll ? "sample-exact, every loss reported" : "FAILED");
        rc = exact && reportedAll ? 0 : 1;
    }
    // The server stops only after the library has been released, and then the temporary home is
    // removed.
    server->Stop();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return rc;
}
