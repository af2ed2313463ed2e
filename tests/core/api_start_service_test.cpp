// The staged service start script, as the library runs it for the local host: on a machine
// where no service runs, connecting to "localhost" starts the simulator and finds its board. Its
// files go to a folder of this user's alone, never through a name that others could plant. Starts
// at once bring up one service; the stop of tools/run.sh kills only that service.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/tcp_socket.h"
#include "tests/core/api_test_support.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A process that has not ended (an ended one that nobody reaped stays as a zombie).
bool Lives(long pid) {
    const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size()) return false;
    const char state = stat[nameEnd + 2];
    return state != 'Z' && state != 'X';
}

// The live processes that run the staged simulator for this control port.
std::vector<long> SimulatorsServing(uint16_t controlPort) {
    namespace fs = std::filesystem;
    const fs::path simulator = fs::canonical(VRL_PONTAVO_SIM_PATH);
    const std::string portArgument = std::string("--control-port") + '\0' + std::to_string(controlPort) + '\0';
    std::vector<long> pids;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        if (fs::read_symlink(entry.path() / "exe", linkError) != simulator) continue;
        if (ReadAll(entry.path() / "cmdline").find(portArgument) == std::string::npos) continue;
        if (Lives(std::stol(name))) pids.push_back(std::stol(name));
    }
    return pids;
}

std::filesystem::path StopScript() {
    return std::filesystem::path(VRL_TEST_SOURCE_DIR).parent_path().parent_path() / "tools/stop_service";
}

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
        // Those that a failed test leaves without a pid file.
        for (long pid : SimulatorsServing(controlPort_))
            vrl::platform::RunProgram("kill", {"-KILL", std::to_string(pid)});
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

// Programs that connect at once each run the script: one service comes up, every run returns 0
// once it answers, and the pid file names the one that listens.
TEST_F(ApiStartServiceTest, StartsAtOnceBringUpOneServiceAndAllSucceed) {
    environment_.Set("QVTR_DAL_CONTROL_PORT", std::to_string(controlPort_));
    environment_.Set("QVTR_DAL_HTTP_PORT", std::to_string(httpPort_));
    vrl::platform::ProgramOptions options;
    options.captureOutput = true;
    options.timeout = std::chrono::seconds(60);
    const std::string starts =
        "for _ in 1 2 3 4 5 6 7 8 9 10; do \"$0\" >/dev/null & pids+=($!); done;"
        "for pid in \"${pids[@]}\"; do wait \"$pid\"; echo -n \"$? \"; done";
    const auto result = vrl::platform::RunProgram("bash", {"-c", starts, Script().string()}, options);
    ASSERT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.output, "0 0 0 0 0 0 0 0 0 0 ");

    const std::vector<long> serving = SimulatorsServing(controlPort_);
    ASSERT_EQ(serving.size(), 1u);
    EXPECT_EQ(StartedPid(), std::to_string(serving.front()));
    // That process is the one that listens: the port closes once it has ended.
    vrl::platform::RunProgram("kill", {"-TERM", StartedPid()});
    EXPECT_TRUE(WaitUntil([&] { return !PortAnswers(controlPort_); }, 20000));
}

// tools/run.sh stops the service it started through tools/stop_service. A pid file may name a
// process that is no longer that service: the stop then kills nothing and says so.
TEST_F(ApiStartServiceTest, TheStopKillsOnlyTheServiceOfThisControlPort) {
    environment_.Set("QVTR_DAL_CONTROL_PORT", std::to_string(controlPort_));
    environment_.Set("QVTR_DAL_HTTP_PORT", std::to_string(httpPort_));
    auto stop = [] {
        vrl::platform::ProgramOptions options;
        options.captureOutput = true;
        options.timeout = std::chrono::seconds(60);
        return vrl::platform::RunProgram(
            "bash", {"-c", "bash \"$0\" \"$1\" 2>&1", StopScript().string(), std::string(VRL_STAGE_DIR) + "/bin"},
            options);
    };

    // Another process of this user's, run here so that what ended it is known, and a simulator
    // on other ports.
    const std::filesystem::path sleeperPidFile = state_.Path() / "sleeper.pid";
    vrl::platform::ProgramResult sleeper;
    std::thread sleeperRunner([&] {
        vrl::platform::ProgramOptions options;
        options.timeout = std::chrono::minutes(2);
        sleeper = vrl::platform::RunProgram("bash", {"-c", "echo $$ >\"$0\"; exec sleep 300", sleeperPidFile.string()},
                                            options);
    });
    std::string sleeperPid;
    WaitUntil([&] { return std::getline(std::ifstream(sleeperPidFile), sleeperPid) && !sleeperPid.empty(); }, 20000);
    SimProcess other({}, UnusedPort(), UnusedPort());
    const std::vector<long> others = SimulatorsServing(other.ControlPort());
    for (const std::string& pid : {sleeperPid, others.empty() ? std::string() : std::to_string(others.front())}) {
        if (pid.empty()) continue;
        std::ofstream(PidFile()) << pid << "\n";
        const auto result = stop();
        EXPECT_NE(result.exitCode, 0) << pid;
        EXPECT_NE(result.output.find("not stopping it"), std::string::npos) << result.output;
    }
    EXPECT_TRUE(PortAnswers(other.ControlPort()));
    // Still running: the kill here is what ends it.
    if (!sleeperPid.empty()) vrl::platform::RunProgram("kill", {"-KILL", sleeperPid});
    sleeperRunner.join();
    EXPECT_EQ(sleeper.signal, SIGKILL);
    ASSERT_FALSE(sleeperPid.empty());
    ASSERT_EQ(others.size(), 1u) << other.Error();

    // The service that the start script started is stopped, its pid file removed.
    vrl::platform::ProgramOptions bounded;
    bounded.timeout = std::chrono::seconds(60);
    ASSERT_EQ(vrl::platform::RunProgram(Script().string(), {}, bounded).exitCode, 0);
    ASSERT_EQ(SimulatorsServing(controlPort_).size(), 1u);
    const auto result = stop();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(SimulatorsServing(controlPort_).empty());
    EXPECT_FALSE(PortAnswers(controlPort_));
    EXPECT_FALSE(std::filesystem::exists(PidFile()));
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

// What the helper says on its error stream.
std::string HelperNotes() {
    vrl::platform::ProgramOptions options;
    options.captureOutput = true;
    return vrl::platform::RunProgram(
               "bash", {"-c", "\"$0\" 2>&1 >/dev/null", std::string(VRL_STAGE_DIR) + "/bin/start_service_folder"},
               options)
        .output;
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
    // Shared and sticky, but its owner (neither this user nor root) may remove what is in it.
    const fs::path othersSticky = folder("others_sticky", perms::all | perms::sticky_bit);
    const bool ownedByOther = vrl::platform::CurrentUserId() != 65534 &&
                              vrl::platform::RunProgram("chown", {"65534", othersSticky.string()}).exitCode == 0;
    EnvironmentScope environment;
    environment.Set("TMPDIR", fallback.string());
    struct Case {
        fs::path runtimeFolder;
        fs::path expected;
        std::string note;  // a part of what the helper says, when it must say something
    };
    std::vector<Case> cases = {
        {own, own, ""},                            // private: used as it is
        {sticky, sticky / OwnFolderName(), ""},    // shared and sticky: a folder of this user's inside
        {open, fallback, ""},                      // shared without the sticky bit: others could swap it
        {linked, fallback, "is a symbolic link"},  // a link in place of the folder
        {loose, fallback, "mode 744"},             // a folder that others may read
    };
    if (ownedByOther) cases.push_back({othersSticky, fallback, ""});
    for (const Case& c : cases) {
        environment.Set("XDG_RUNTIME_DIR", c.runtimeFolder.string());
        EXPECT_EQ(HelperAnswer(), c.expected.string()) << c.runtimeFolder;
        if (!c.note.empty()) {
            EXPECT_NE(HelperNotes().find(c.note), std::string::npos) << HelperNotes();
        }
    }
    EXPECT_EQ(fs::status(sticky / OwnFolderName()).permissions(), perms::owner_all);
    EXPECT_FALSE(fs::exists(open / OwnFolderName()));
    EXPECT_FALSE(fs::exists(othersSticky / OwnFolderName()));
    EXPECT_TRUE(fs::is_empty(own));
    if (!ownedByOther) GTEST_SKIP() << "a folder of another user's needs chown (root): that case was left out";
}

}  // namespace
}  // namespace qvtr::test
