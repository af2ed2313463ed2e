#include "tests/core/api_test_support.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "platform/process.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"

namespace qvtr::test {
namespace {

std::string UniqueName(const std::string& stem) {
    static std::atomic<int> counter{0};
    std::random_device random;
    return stem + std::to_string(random()) + "_" + std::to_string(counter++);
}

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

// ---- ApiSim ------------------------------------------------------------------------------

ApiSim::ApiSim(const std::vector<std::string>& boards, const std::vector<std::string>& extra, uint16_t controlPort,
               uint16_t httpPort) {
#ifndef VRL_PONTAVO_SIM_PATH
    (void)boards;
    (void)extra;
    (void)controlPort;
    (void)httpPort;
    error_ = "the simulator is not built";
#else
    readyFile_ = std::filesystem::temp_directory_path() / (UniqueName("api_tests_sim_") + ".ready");
    std::vector<std::string> args = {"--control-port", std::to_string(controlPort),
                                     "--http-port",    std::to_string(httpPort),
                                     "--command-port", "0",
                                     "--ready-file",   readyFile_.string(),
                                     "--verbose",      "0"};
    for (const std::string& board : boards) {
        args.push_back("--board");
        args.push_back(board);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    runner_ = std::thread([this, args] {
        vrl::platform::ProgramOptions options;
        options.timeout = std::chrono::milliseconds(120000);  // a simulator left behind is killed
        options.captureOutput = true;
        vrl::platform::RunProgram(VRL_PONTAVO_SIM_PATH, args, options);
        runnerDone_ = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(readyFile_);
        std::string line;
        if (in && std::getline(in, line) && !line.empty()) {
            std::istringstream words(line);
            for (std::string word; words >> word;) {
                const size_t eq = word.find('=');
                if (eq == std::string::npos) continue;
                const std::string key = word.substr(0, eq);
                const std::string value = word.substr(eq + 1);
                if (key == "control") TakePort(value, control_);
                if (key == "http") TakePort(value, http_);
                if (key == "command") TakePort(value, command_);
            }
            started_ = control_ != 0 && http_ != 0 && command_ != 0;
            if (!started_) error_ = "unreadable ports line: " + line;
            return;
        }
        if (runnerDone_) {
            error_ = "the simulator ended at once (a port taken?)";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error_ = "the simulator did not come up";
#endif
}

ApiSim::~ApiSim() {
    if (command_ != 0) Command("quit");
    if (runner_.joinable()) runner_.join();
    std::error_code ignored;
    if (!readyFile_.empty()) std::filesystem::remove(readyFile_, ignored);
}

std::string ApiSim::Command(const std::string& line) {
    vrl::platform::SocketAddress address;
    vrl::platform::ParseIpLiteral("127.0.0.1", command_, address);
    vrl::platform::TcpSocket socket;
    if (!socket.Connect(address, 2000, 2000).ok()) return "error: no command channel";
    const std::string text = line + "\n";
    socket.Send(text.data(), text.size());
    std::string reply;
    char c = 0;
    while (socket.Receive(&c, 1, 3000).ok() && c != '\n') reply += c;
    if (!reply.empty() && reply.back() == '\r') reply.pop_back();
    return reply;
}

// ---- TempFolder --------------------------------------------------------------------------

TempFolder::TempFolder() {
    path_ = std::filesystem::temp_directory_path() / UniqueName("api_tests_");
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// ---- EnvironmentScope --------------------------------------------------------------------

EnvironmentScope::~EnvironmentScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            unsetenv(it->first.c_str());
        }
    }
}

void EnvironmentScope::Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
}

// ---- DalLibrary --------------------------------------------------------------------------

DalLibrary::DalLibrary(const Settings& settings) {
    auto set = [this](const char* name, const std::string& value) { environment_.Set(name, value); };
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
    controlPort_ = UnusedPort();
    do {
        httpPort_ = UnusedPort();
    } while (httpPort_ == controlPort_);
    environment_->Set("QVTR_DAL_CONTROL_PORT", std::to_string(controlPort_));
    environment_->Set("QVTR_DAL_HTTP_PORT", std::to_string(httpPort_));
    environment_->Set("VARNELLO_HOME", home_.Path().string());
    environment_->Set("QVTR_DAL_DEBUG_OUTPUT", (logs_.Path() / "debug_output.log").string());
}

ApiSim& ApiTest::StartSim(const std::vector<std::string>& boards, const std::vector<std::string>& extra) {
    // The ports are chosen before the simulator takes them; another process may take one first.
    for (int attempt = 0; attempt < 3; ++attempt) {
        sim_.reset();
        environment_.reset();
        PrepareEnvironment();
        sim_ = std::make_unique<ApiSim>(boards, extra, controlPort_, httpPort_);
        if (sim_->Started()) break;
    }
    EXPECT_TRUE(sim_->Started()) << sim_->Error();
    return *sim_;
}

void ApiTest::Load(int32_t logLevel) {
    if (environment_ == nullptr) PrepareEnvironment();
    library_ = std::make_unique<DalLibrary>(DalLibrary::Settings{});
    ASSERT_TRUE(library_->Loaded()) << library_->Error();
    ASSERT_EQ(DAL(QVTR_DAL_SetLogLevel)(logLevel), QVTR_API_OK);
}

std::string ApiTest::LogText() const {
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

uint16_t UnusedPort() {
    vrl::platform::TcpListener listener;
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            auto it = calls_.find(user);
            if (it != calls_.end()) {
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
