// The staged service start script, as the library runs it for the local host: on a machine
// where no service runs, connecting to "localhost" starts the simulator and finds its board.
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/tcp_socket.h"
#include "tests/core/api_test_support.h"

namespace qvtr::test {
namespace {

class ApiStartServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(Script())) << "no staged start script";
        // Where the script keeps the pid of the service it starts.
        environment_.Set("XDG_RUNTIME_DIR", state_.Path().string());
    }
    void TearDown() override {
        library_.reset();
        StopStartedService();
    }

    static std::filesystem::path Script() { return std::filesystem::path(VRL_STAGE_DIR) / "bin/start_service"; }
    std::filesystem::path PidFile() const {
        return state_.Path() / ("pontavo_sim." + std::to_string(controlPort_) + ".pid");
    }

    void Load() {
        DalLibrary::Settings settings;
        settings.controlPort = controlPort_;
        settings.httpPort = httpPort_;
        settings.home = VRL_STAGE_DIR;
        library_ = std::make_unique<DalLibrary>(settings);
        ASSERT_TRUE(library_->Loaded()) << library_->Error();
    }
    template <typename Function>
    Function Bind(const char* name) {
        return reinterpret_cast<Function>(library_->Symbol(name));
    }

    std::string StartedPid() const {
        std::string pid;
        std::ifstream(PidFile()) >> pid;
        return pid;
    }
    void StopStartedService() {
        if (pid_.empty()) pid_ = StartedPid();
        if (pid_.empty()) return;
        vrl::platform::RunProgram("kill", {"-TERM", pid_});
        // The simulator's control port closes once it has ended.
        for (int i = 0; i < 500 && PortAnswers(controlPort_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::filesystem::remove(PidFile());
        pid_.clear();
    }
    static bool PortAnswers(uint16_t port) {
        vrl::platform::SocketAddress address;
        vrl::platform::ParseIpLiteral("127.0.0.1", port, address);
        vrl::platform::TcpSocket socket;
        return socket.Connect(address, 500, 500).ok();
    }

    TempFolder state_;
    EnvironmentScope environment_;
    uint16_t controlPort_ = UnusedPort();
    uint16_t httpPort_ = UnusedPort();
    std::unique_ptr<DalLibrary> library_;
    std::string pid_;  // of the service the script started
};

TEST_F(ApiStartServiceTest, LocalhostStartsTheServiceOnTheConfiguredPortsOnce) {
    ASSERT_FALSE(PortAnswers(controlPort_));
    Load();
    ASSERT_EQ(DAL(QVTR_DAL_HostConnect)("localhost"), QVTR_API_OK);
    ASSERT_TRUE(std::filesystem::exists(PidFile()));
    EXPECT_TRUE(PortAnswers(httpPort_));
    int32_t count = 0;
    ASSERT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
    EXPECT_EQ(count, 1);

    // A service answers now: the script leaves it alone.
    pid_ = StartedPid();
    ASSERT_FALSE(pid_.empty());
    std::filesystem::remove(PidFile());
    ASSERT_EQ(DAL(QVTR_DAL_HostDisconnect)(0), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_HostConnect)("127.0.0.1"), QVTR_API_OK);
    EXPECT_FALSE(std::filesystem::exists(PidFile()));
    ASSERT_EQ(DAL(QVTR_DAL_DeviceConnect)(1), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_HostDisconnect)(1), QVTR_API_OK);
}

}  // namespace
}  // namespace qvtr::test
