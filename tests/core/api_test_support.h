// Tests of the C interface as its callers use it: the real shared library loaded with dlopen,
// every export bound by name, against the board-service simulator run as its own program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dal/core/qvtr_dal.h"
#include "platform/shared_library.h"
#include "tests/support/environment_scope.h"
#include "tests/support/sim_process.h"

namespace qvtr::test {

// A folder of the test's own, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The library, loaded with the environment a caller's process would give it.
class DalLibrary {
public:
    struct Settings {
        uint16_t controlPort = 0;           // QVTR_DAL_CONTROL_PORT; 0 leaves it unset
        uint16_t httpPort = 0;              // QVTR_DAL_HTTP_PORT
        std::filesystem::path home;         // VARNELLO_HOME
        std::filesystem::path debugOutput;  // QVTR_DAL_DEBUG_OUTPUT
    };

    // Settings left empty leave the environment as it is.
    explicit DalLibrary(const Settings& settings);
    // Cleans up and unloads; the environment goes back to what it was.
    ~DalLibrary();
    DalLibrary(const DalLibrary&) = delete;
    DalLibrary& operator=(const DalLibrary&) = delete;

    bool Loaded() const { return library_ != nullptr; }
    const std::string& Error() const { return error_; }
    void* Symbol(const char* name) const;

private:
    EnvironmentScope environment_;
    std::unique_ptr<vrl::platform::SharedLibrary> library_;
    std::string error_;
};

// Binds the export of that name from the loaded library, as callers do.
#define DAL(name) (Bind<decltype(&name)>(#name))

// Each test gets its own simulator (when it asks for one), its own install folder without a
// start script, its own log file, and one load of the library.
class ApiTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Starts the simulator on the ports the library is given; call before Load. Boards as the
    // simulator's --board texts (none gives its default board); extra: further options.
    SimProcess& StartSim(const std::vector<std::string>& boards = {}, const std::vector<std::string>& extra = {});
    // Loads the library (log level debug unless told otherwise). The ports are the simulator's,
    // or ports where nothing listens when no simulator runs.
    void Load(int32_t logLevel = QVTR_LOG_LEVEL_DEBUG);
    TempFolder& Home() { return home_; }
    SimProcess& Sim() { return *sim_; }
    uint16_t ControlPort() const { return controlPort_; }
    uint16_t HttpPort() const { return httpPort_; }

    template <typename Function>
    Function Bind(const char* name) {
        void* symbol = library_ != nullptr ? library_->Symbol(name) : nullptr;
        if (symbol == nullptr) ADD_FAILURE() << "no export " << name;
        return reinterpret_cast<Function>(symbol);
    }

    // Everything the library logged so far.
    std::string LogText() const;
    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    // Host connect to the simulator, and a connected board in an operation mode.
    void ConnectHost();
    void ConnectBoard(int32_t id = 1, int32_t mode = QVTR_DOP_FW_ACQ_SPI);
    void DisconnectAll();
    // The library has a host; it forgets it by itself with a lost link.
    bool HostConnected();

    // The library's environment: ports, install folder, log file; set before any thread starts.
    void PrepareEnvironment();

    std::unique_ptr<EnvironmentScope> environment_;
    std::unique_ptr<SimProcess> sim_;
    TempFolder home_;
    TempFolder logs_;
    std::unique_ptr<DalLibrary> library_;
    uint16_t controlPort_ = 0;
    uint16_t httpPort_ = 0;
};

// A port on 127.0.0.1 where nothing listens (free when asked).
uint16_t UnusedPort();

// Completion callbacks of the asynchronous exports, recorded per user value.
class CallbackLog {
public:
    static void Result(int32_t user, int32_t result);
    static void Reset();
    // Waits until the user value's call arrived; its result.
    static bool WaitFor(int32_t user, int32_t& result);
    static int Count(int32_t user);

private:
    static std::mutex lock_;
    static std::multimap<int32_t, int32_t> calls_;
};

}  // namespace qvtr::test
