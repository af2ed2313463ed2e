// The staged service start script, as the library runs it for the local host: on a machine
// where no service runs, connecting to "localhost" starts the simulator and finds its board. Its
// files go to a folder of this user's alone, never through a name that others could plant.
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
        // Where the script keeps the pid of the service it starts: a folder nobody else may write.
        std::filesystem::permissions(state_.Path(), std::filesystem::perms::owner_all);
        environment_.Set("XDG_RUNTIME_DIR", state_.Path().string());
        stateFolder_ = state_.Path();
    }
    void TearDown() override {
        library_.reset();
        StopStartedService();
    }

    static std::filesystem::path Script() { return std::filesystem::path(VRL_STAGE_DIR) / "bin/start_service"; }
    std::string FileName(const std::string& suffix) const {
        return "pontavo_sim." + std::to_string(controlPort_) + suffix;
    }
    std::filesystem::path PidFile() const { return stateFolder_ / FileName(".pid"); }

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
    std::filesystem::path stateFolder_;  // where the script keeps its files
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

std::filesystem::path OwnFolderName() { return "pontavo_sim-" + std::to_string(vrl::platform::CurrentUserId()); }

// The folder the script's helper names, or its message when it names none.
std::string HelperAnswer() {
    vrl::platform::ProgramOptions options;
    options.captureOutput = true;
    auto result = vrl::platform::RunProgram(std::string(VRL_STAGE_DIR) + "/bin/start_service_folder", {}, options);
    if (!result.started || result.exitCode != 0) return "(failed: " + result.error + ")";
    std::string folder = result.output;
    while (!folder.empty() && folder.back() == '\n') folder.pop_back();
    return folder;
}

TEST_F(ApiStartServiceTest, InASharedFolderLinksPlantedUnderItsFileNamesStayUntouched) {
    namespace fs = std::filesystem;
    // A shared temporary folder as /tmp is: anyone may write, the sticky bit set.
    fs::permissions(state_.Path(), fs::perms::all | fs::perms::sticky_bit);
    environment_.Set("XDG_RUNTIME_DIR", "");
    environment_.Set("TMPDIR", state_.Path().string());
    const fs::path target = state_.Path() / "someone_elses_file";
    std::ofstream(target) << "kept\n";
    for (const char* suffix : {".pid", ".log", ".ready"}) fs::create_symlink(target, state_.Path() / FileName(suffix));

    stateFolder_ = state_.Path() / OwnFolderName();
    Load();
    ASSERT_EQ(DAL(QVTR_DAL_HostConnect)("localhost"), QVTR_API_OK);
    EXPECT_TRUE(fs::exists(PidFile()));
    EXPECT_EQ(fs::status(stateFolder_).permissions(), fs::perms::owner_all);
    std::string kept;
    std::ifstream(target) >> kept;
    EXPECT_EQ(kept, "kept");
    EXPECT_EQ(fs::file_size(target), 5u);
    for (const char* suffix : {".pid", ".log", ".ready"})
        EXPECT_TRUE(fs::is_symlink(state_.Path() / FileName(suffix))) << suffix;
    ASSERT_EQ(DAL(QVTR_DAL_HostDisconnect)(0), QVTR_API_OK);
}

// The helper's choice of folder: the first place that is this user's alone, else a folder of this
// user's inside a shared one that nobody can take from it.
TEST(StartServiceFolderTest, UsesOnlyAFolderOfThisUsersAlone) {
    namespace fs = std::filesystem;
    using fs::perms;
    TempFolder root;
    auto folder = [&root](const std::string& name, perms mode) {
        fs::path path = root.Path() / name;
        fs::create_directory(path);
        fs::permissions(path, mode);
        return path;
    };
    const fs::path fallback = folder("fallback", perms::owner_all);
    const fs::path own = folder("own", perms::owner_all);
    const fs::path sticky = folder("sticky", perms::all | perms::sticky_bit);
    const fs::path open = folder("open", perms::all);
    const fs::path linked = folder("linked", perms::all | perms::sticky_bit);
    fs::create_directory_symlink(own, linked / OwnFolderName());
    const fs::path loose = folder("loose", perms::all | perms::sticky_bit);
    folder((fs::path("loose") / OwnFolderName()).string(), perms::owner_all | perms::group_read | perms::others_read);
    EnvironmentScope environment;
    environment.Set("TMPDIR", fallback.string());
    struct Case {
        fs::path runtimeFolder;
        fs::path expected;
    };
    const Case cases[] = {
        {own, own},                          // private: used as it is
        {sticky, sticky / OwnFolderName()},  // shared and sticky: a folder of this user's inside
        {open, fallback},                    // shared without the sticky bit: others could swap it
        {linked, fallback},                  // a link in place of the folder
        {loose, fallback},                   // a folder that others may read
    };
    for (const Case& c : cases) {
        environment.Set("XDG_RUNTIME_DIR", c.runtimeFolder.string());
        EXPECT_EQ(HelperAnswer(), c.expected.string()) << c.runtimeFolder;
    }
    EXPECT_EQ(fs::status(sticky / OwnFolderName()).permissions(), perms::owner_all);
    EXPECT_FALSE(fs::exists(open / OwnFolderName()));
    EXPECT_TRUE(fs::is_empty(own));
}

}  // namespace
}  // namespace qvtr::test
