/*
 * Gives each API test its own temporary home and log folders, fresh ports, a simulator process and
 * one load of the shared library, and tears them down in a fixed order. StartSim draws the ports,
 * writes them into a new environment scope and starts the simulator on them, with up to three
 * attempts in case a port was taken in between. Load then opens the library, which reads that same
 * environment. TearDown drops the library before the simulator, and drops the environment last.
 * CallbackLog collects completion callbacks from library threads in a static, mutex-guarded
 * multimap that tests poll by user value.
 */
#include "tests/core/api_test_support.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/tcp_listener.h"

namespace qvtr::test {
namespace {

// The random number keeps names from separate processes apart, and the process-wide counter keeps
// apart folders made in one process even if the random device repeats a value.
std::string UniqueName(const std::string& stem) {
    static std::atomic<int> counter{0};
    std::random_device random;
    return stem + std::to_string(random()) + "_" + std::to_string(counter++);
}

}  // namespace

// ---- TempFolder --------------------------------------------------------------------------

TempFolder::TempFolder() {
    path_ = std::filesystem::temp_directory_path() / UniqueName("api_tests_");
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor; whatever
    // could not be removed is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// ---- DalLibrary --------------------------------------------------------------------------

DalLibrary::DalLibrary(const Settings& settings) {
    auto set = [this](const char* name, const std::string& value) { environment_.Set(name, value); };
    // Zero ports and empty paths set nothing, so the empty Settings that Load passes leave the
    // library reading what PrepareEnvironment already set.
    if (settings.controlPort != 0) set("QVTR_DAL_CONTROL_PORT", std::to_string(settings.controlPort));
    if (settings.httpPort != 0) set("QVTR_DAL_HTTP_PORT", std::to_string(settings.httpPort));
    if (!settings.home.empty()) set("VARNELLO_HOME", settings.home.string());
    if (!settings.debugOutput.empty()) set("QVTR_DAL_DEBUG_OUTPUT", settings.debugOutput.string());
#ifdef VRL_QVTR_DAL_PATH
    library_ = vrl::platform::SharedLibrary::Open(VRL_QVTR_DAL_PATH, &error_);
#else
    error_ = "the library is not built";
#endif
}

DalLibrary::~DalLibrary() {
    if (library_ != nullptr) {
        // Cleanup runs while the library is still loaded, so the code it calls is still mapped; a
        // missing export is simply skipped.
        auto cleanup = reinterpret_cast<decltype(&QVTR_DAL_Cleanup)>(library_->Symbol("QVTR_DAL_Cleanup"));
        if (cleanup != nullptr) cleanup();
        library_.reset();
    }
}

void* DalLibrary::Symbol(const char* name) const { return library_ != nullptr ? library_->Symbol(name) : nullptr; }

// ---- ApiTest -----------------------------------------------------------------------------

void ApiTest::TearDown() {
    library_.reset();  // before the simulator: the library disconnects first
    sim_.reset();
    environment_.reset();  // no thread of the test runs any more
}

void ApiTest::PrepareEnvironment() {
    environment_ = std::make_unique<EnvironmentScope>();
    // Each UnusedPort call releases its port again, so two calls can return the same number; the
    // loop draws the HTTP port again until it differs from the control port.
    controlPort_ = UnusedPort();
    do {
        httpPort_ = UnusedPort();
    } while (httpPort_ == controlPort_);
    environment_->Set("QVTR_DAL_CONTROL_PORT", std::to_string(controlPort_));
    environment_->Set("QVTR_DAL_HTTP_PORT", std::to_string(httpPort_));
    environment_->Set("VARNELLO_HOME", home_.Path().string());
    environment_->Set("QVTR_DAL_DEBUG_OUTPUT", (logs_.Path() / "debug_output.log").string());
}

SimProcess& ApiTest::StartSim(const std::vector<std::string>& boards, const std::vector<std::string>& extra) {
    // The ports are chosen before the simulator takes them; another process may take one first.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt drops the previous simulator and environment scope before
        // PrepareEnvironment draws new ports into a fresh scope.
        sim_.reset();
        environment_.reset();
        PrepareEnvironment();
        std::vector<std::string> options = BoardOptions(boards);
        options.insert(options.end(), extra.begin(), extra.end());
        sim_ = std::make_unique<SimProcess>(options, controlPort_, httpPort_);
        if (sim_->Started()) break;
    }
    // After three failed attempts sim_ still holds the last process; the failure is recorded, but
    // the reference is still returned.
    EXPECT_TRUE(sim_->Started()) << sim_->Error();
    return *sim_;
}

void ApiTest::Load(int32_t logLevel) {
    // Without StartSim, the environment is prepared here, so the library gets ports where nothing
    // listens.
    if (environment_ == nullptr) PrepareEnvironment();
    library_ = std::make_unique<DalLibrary>(DalLibrary::Settings{});
    ASSERT_TRUE(library_->Loaded()) << library_->Error();
    // ASSERT in a void method only returns from Load; the caller must check HasFatalFailure to
    // stop.
    ASSERT_EQ(DAL(QVTR_DAL_SetLogLevel)(logLevel), QVTR_API_OK);
}

std::string ApiTest::LogText() const {
    // A missing log file gives a stream that reads nothing, so LogText returns an empty string.
    std::ifstream in(logs_.Path() / "debug_output.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ApiTest::ConnectHost() { ASSERT_EQ(DAL(QVTR_DAL_HostConnect)("127.0.0.1"), QVTR_API_OK); }

void ApiTest::ConnectBoard(int32_t id, int32_t mode) {
    ConnectHost();
    ASSERT_EQ(DAL(QVTR_DAL_DeviceConnect)(id), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_SetDeviceOpMode)(mode), QVTR_API_OK);
}

void ApiTest::DisconnectAll() { EXPECT_EQ(DAL(QVTR_DAL_HostDisconnect)(1), QVTR_API_OK); }

bool ApiTest::HostConnected() {
    // connected starts as true, so if the status call fails, the host is reported as still
    // connected while the EXPECT records the failure.
    bool connected = true;
    const char* host = nullptr;
    EXPECT_EQ(DAL(QVTR_DAL_HostGetConnectionStatus)(&connected, &host), QVTR_API_OK);
    return connected;
}

uint16_t UnusedPort() {
    vrl::platform::TcpListener listener;
    // If listening on port 0 fails, 1 is returned. Otherwise the system-chosen port is returned,
    // and it is free again once listener is destroyed.
    if (!listener.Listen(0)) return 1;
    return listener.Port();
}

// ---- CallbackLog -------------------------------------------------------------------------

std::mutex CallbackLog::lock_;
std::multimap<int32_t, int32_t> CallbackLog::calls_;

void CallbackLog::Result(int32_t user, int32_t result) {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.emplace(user, result);
}

void CallbackLog::Reset() {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
}

bool CallbackLog::WaitFor(int32_t user, int32_t& result) {
    // Polls every 2 ms for up to 20 s. The lock is held only for the lookup, so Result can record
    // entries from library threads during each sleep.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            auto it = calls_.find(user);
            if (it != calls_.end()) {
                // With several entries for one user value, find returns one of them; Count tells
                // how many arrived.
                result = it->second;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

int CallbackLog::Count(int32_t user) {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(calls_.count(user));
}

}  // namespace qvtr::test
