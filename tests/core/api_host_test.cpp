// The host and service exports against the simulator, through the loaded library.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/api_test_support.h"

namespace qvtr::test {
namespace {

// Tests call StartSim and Load themselves, so a script can be installed before Load or the
// simulator left out entirely, as in AnUnreachableHostIsForgotten.
class ApiHostTest : public ApiTest {
protected:
    struct Status {
        bool connected;
        std::string host;
    };
    // connected starts true and host null so that a call writing nothing is noticed; a null host
    // becomes "<null>", which does not equal the empty text a cleared host gives.
    Status HostStatus() {
        bool connected = true;
        const char* host = nullptr;
        EXPECT_EQ(DAL(QVTR_DAL_HostGetConnectionStatus)(&connected, &host), QVTR_API_OK);
        return {connected, host != nullptr ? host : "<null>"};
    }
    // Also checks that the reported port matches the fixture's HTTP port, whether or not the link
    // is open.
    bool HttpOpen() {
        bool open = true;
        int32_t port = 0;
        EXPECT_EQ(DAL(QVTR_DAL_HttpGetConnectionStatus)(&open, &port), QVTR_API_OK);
        EXPECT_EQ(port, HttpPort());
        return open;
    }

    // A start script that only notes each run: its argument count and the control port it got.
    std::filesystem::path InstallNotingScript() {
        std::filesystem::path bin = Home().Path() / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::path marker = Home().Path() / "runs.txt";
        std::ofstream script(bin / "start_service");
        // Each run appends its argument count and the control port it sees, e.g. "0 <port>" for a
        // run without arguments; the marker path is single-quoted for the shell.
        script << "#!/bin/sh\necho \"$# $QVTR_DAL_CONTROL_PORT\" >> '" << marker.string() << "'\n";
        script.close();
        // owner_all makes the script executable by the test's user.
        std::filesystem::permissions(bin / "start_service", std::filesystem::perms::owner_all);
        return marker;
    }
    // A file that cannot be opened gives an empty list.
    static std::vector<std::string> Lines(const std::filesystem::path& file) {
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(ApiHostTest, HostTextsThatAreNoAddressOrNameAreRefused) {
    StartSim();
    Load();
    // A 254-character name is refused along with texts holding spaces, line breaks, a control
    // character, an underscore or a trailing space; each leaves the host disconnected.
    const std::string tooLong(254, 'a');
    for (const std::string& host :
         {std::string(""), std::string("local host"), std::string("host\r\nlst"), std::string("host\n"),
          std::string("bad\x01name"), std::string("under_score"), std::string("127.0.0.1 "), tooLong}) {
        EXPECT_EQ(DAL(QVTR_DAL_HostConnect)(host.c_str()), QVTR_API_ERR_LINK_INVALID_INPUT) << host;
        EXPECT_FALSE(HostStatus().connected);
    }
    // A null pointer gets the general invalid-input code, not the link one.
    EXPECT_EQ(DAL(QVTR_DAL_HostConnect)(nullptr), QVTR_API_ERR_INVALID_INPUT);
    // Address literals pass the check; nothing answers there.
    EXPECT_EQ(DAL(QVTR_DAL_HostConnect)("::1"), QVTR_API_ERR_HOST_NOT_AVAILABLE);
    EXPECT_EQ(HostStatus().host, "");
}

TEST_F(ApiHostTest, LocalNamesRunTheStartScriptAndUseTheLoopbackAddress) {
    StartSim();
    const std::filesystem::path runs = InstallNotingScript();
    Load();
    int expectedRuns = 0;
    for (const char* host : {"local", "localhost", "127.0.0.1"}) {
        ASSERT_EQ(DAL(QVTR_DAL_HostConnect)(host), 0) << host;
        ++expectedRuns;
        Status status = HostStatus();
        EXPECT_TRUE(status.connected);
        EXPECT_EQ(status.host, "127.0.0.1");
        std::vector<std::string> lines = Lines(runs);
        ASSERT_EQ(lines.size(), static_cast<size_t>(expectedRuns)) << host;
        // No arguments: the script takes the ports from the environment the library has.
        EXPECT_EQ(lines.back(), "0 " + std::to_string(ControlPort()));
    }
    // Another loopback address is no local name: stored as given, nothing run.
    EXPECT_EQ(DAL(QVTR_DAL_HostConnect)("127.0.0.2"), QVTR_API_ERR_HOST_NOT_AVAILABLE);
    EXPECT_EQ(Lines(runs).size(), 3u);
    EXPECT_EQ(HostStatus().host, "");
}

// No script is installed here: the connect still succeeds, the warning names the full expected
// path, and the simulator's single board is listed.
TEST_F(ApiHostTest, AMissingStartScriptIsLoggedAndSkipped) {
    StartSim();
    Load();
    ASSERT_EQ(DAL(QVTR_DAL_HostConnect)("localhost"), QVTR_API_OK);
    EXPECT_TRUE(
        LogHas("WARN: Service start script not found, skipped: " + (Home().Path() / "bin/start_service").string()));
    const int32_t* ids = nullptr;
    int32_t count = 0;
    ASSERT_EQ(DAL(QVTR_DAL_GetAllDevicesIDs)(&ids, &count), QVTR_API_OK);
    EXPECT_EQ(count, 1);
}

// No StartSim here, so nothing answers at the loopback address: the connect fails, the host text
// is cleared and HttpConnect has no host to use.
TEST_F(ApiHostTest, AnUnreachableHostIsForgotten) {
    Load();
    EXPECT_EQ(DAL(QVTR_DAL_HostConnect)("127.0.0.1"), QVTR_API_ERR_HOST_NOT_AVAILABLE);
    Status status = HostStatus();
    EXPECT_FALSE(status.connected);
    EXPECT_EQ(status.host, "");
    EXPECT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_ERR_NO_HOST);
}

// The pointer taken before HostDisconnect must still read the address afterwards; a null connected
// pointer is refused.
TEST_F(ApiHostTest, TheHostTextIsTheExportsOwnCopy) {
    StartSim();
    Load();
    ConnectHost();
    bool connected = false;
    const char* host = nullptr;
    ASSERT_EQ(DAL(QVTR_DAL_HostGetConnectionStatus)(&connected, &host), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_HostDisconnect)(0), QVTR_API_OK);
    EXPECT_STREQ(host, "127.0.0.1");  // the service client's own text is gone by now
    Status after = HostStatus();
    EXPECT_FALSE(after.connected);
    EXPECT_EQ(after.host, "");
    EXPECT_EQ(DAL(QVTR_DAL_HostGetConnectionStatus)(nullptr, &host), QVTR_API_ERR_INVALID_INPUT);
}

// Order: with no host, activation fails with the connect's own code; with a board connected,
// HttpConnect is refused; activation with 1 drops the board (id -1) and opens the link; activation
// with 0 closes it, and both steps are logged.
TEST_F(ApiHostTest, HttpConnectionOpensOnlyWithAHostAndWithoutABoard) {
    StartSim();
    Load();
    EXPECT_FALSE(HttpOpen());
    EXPECT_EQ(DAL(QVTR_DAL_HttpDisconnect)(), QVTR_API_OK);                        // nothing open: nothing to do
    EXPECT_EQ(DAL(QVTR_DAL_HostActivateHttpConnection)(1), QVTR_API_ERR_NO_HOST);  // the connect's code
    EXPECT_FALSE(HttpOpen());

    ConnectBoard();
    EXPECT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_ERR_DEVICE_CONNECTED);
    EXPECT_FALSE(HttpOpen());

    // Activation disconnects the board first.
    ASSERT_EQ(DAL(QVTR_DAL_HostActivateHttpConnection)(1), QVTR_API_OK);
    EXPECT_TRUE(HttpOpen());
    bool connected = true, online = true;
    int32_t id = 0;
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetConnectionStatus)(&connected, &id, &online), QVTR_API_OK);
    EXPECT_FALSE(connected);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_OK);  // already open
    int32_t count = 0;
    ASSERT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);  // the bootloader scan over HTTP
    EXPECT_EQ(count, 1);

    ASSERT_EQ(DAL(QVTR_DAL_HostActivateHttpConnection)(0), QVTR_API_OK);
    EXPECT_FALSE(HttpOpen());
    EXPECT_TRUE(LogHas("DBG : Successfully connected to HTTP port...\n"));
    EXPECT_TRUE(LogHas("DBG : Successfully disconnected the HTTP port...\n"));
}

// The simulator reports 2.7.9; the version is available only after ReqMetadata with a board
// connected, and any null output pointer is refused.
TEST_F(ApiHostTest, ServiceVersionComesFromTheBoardsMetadata) {
    StartSim({}, {"--service-version", "2.7.9"});
    Load();
    uint8_t major = 0, minor = 0, patch = 0;
    EXPECT_EQ(DAL(QVTR_DAL_GetServiceVersion)(&major, &minor, &patch), QVTR_API_ERR_DATA_NOT_AVAILABLE);
    ConnectBoard();
    ASSERT_EQ(DAL(QVTR_DAL_ReqMetadata)(), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_GetServiceVersion)(&major, &minor, &patch), QVTR_API_OK);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 7);
    EXPECT_EQ(patch, 9);
    EXPECT_EQ(DAL(QVTR_DAL_GetServiceVersion)(&major, nullptr, &patch), QVTR_API_ERR_INVALID_INPUT);
}

// Showing results turns the benchmark off again: first it says not enabled, then enabled with no
// data, then after one acquisition a full report, then not enabled once more.
TEST_F(ApiHostTest, BenchmarkReportsTheThroughputOnceAndThenIsOff) {
    StartSim();
    Load();
    ASSERT_EQ(DAL(QVTR_DAL_ShowBenchmarkResults)(), QVTR_API_OK);
    EXPECT_TRUE(LogHas("INFO: Benchmark test is not enabled\n"));
    ASSERT_EQ(DAL(QVTR_DAL_EnableBenchmark)(1), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_ShowBenchmarkResults)(), QVTR_API_OK);
    EXPECT_TRUE(LogHas("INFO: No data was received to calculate benchmark results\n"));

    ConnectBoard();
    ASSERT_EQ(DAL(QVTR_DAL_SetQvtrSampleRate)(9), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_EnableBenchmark)(1), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_StartContinuousAcquisition)(0), QVTR_API_OK);
    // 300000 samples at 2 bytes each need a 600000-byte buffer, so at least 600000 bytes must be
    // counted.
    std::vector<uint8_t> chunk(2 * 300000);
    ASSERT_EQ(DAL(QVTR_DAL_GetChunkContinuousAcquisition)(chunk.data(), 300000), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_ShowBenchmarkResults)(), QVTR_API_OK);
    const std::string log = LogText();
    // Level-0 lines: no prefix, written as they are.
    const std::regex report(
        "\n  Benchmark test results:\n"
        "      ([0-9]+) Bytes / ([0-9]+\\.[0-9]{4}) sec\n"
        "      ([0-9]+\\.[0-9]{4}) MBps = ([0-9]+\\.[0-9]{4}) Mbps\n"
        "      ([0-9]+\\.[0-9]{4}) ksps = ([0-9]+\\.[0-9]{4}) Msps\n");
    std::smatch m;
    // On failure, only the last 3000 characters of the log are printed.
    ASSERT_TRUE(std::regex_search(log, m, report)) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    // Worked case: 600000 bytes in 0.5 s gives 1.2 MBps, 9.6 Mbps, 600 ksps and 0.6 Msps; each
    // tolerance adds 1e-3 absolute to 1e-3 relative to allow for the four printed decimals.
    const double bytes = std::stod(m[1]), seconds = std::stod(m[2]);
    EXPECT_GE(bytes, 600000.0);
    EXPECT_GT(seconds, 0.0);
    EXPECT_NEAR(std::stod(m[3]), bytes / seconds / 1e6, 1e-3 + 1e-3 * std::stod(m[3]));
    EXPECT_NEAR(std::stod(m[4]), std::stod(m[3]) * 8, 1e-3 * std::stod(m[4]) + 1e-3);
    EXPECT_NEAR(std::stod(m[5]), std::stod(m[3]) * 1000 / 2, 1e-3 * std::stod(m[5]) + 1e-3);  // 2 bytes a sample
    EXPECT_NEAR(std::stod(m[6]), std::stod(m[5]) / 1000, 1e-3);

    // Searching from the earlier size keeps the first not-enabled line from matching.
    const size_t before = LogText().size();
    ASSERT_EQ(DAL(QVTR_DAL_ShowBenchmarkResults)(), QVTR_API_OK);
    EXPECT_NE(LogText().find("INFO: Benchmark test is not enabled\n", before), std::string::npos);
}

// HostDisconnect(0) is refused while acquisition runs and changes nothing; HostDisconnect(1) stops
// the acquisition, drops board and host and empties the device list.
TEST_F(ApiHostTest, HostDisconnectLeavesARunningAcquisitionUnlessForced) {
    StartSim();
    Load();
    ConnectBoard();
    ASSERT_EQ(DAL(QVTR_DAL_StartContinuousAcquisition)(0), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_HostDisconnect)(0), QVTR_API_ERR_HOST_BUSY_CAQ);
    bool running = false, connected = false, online = false;
    int32_t id = -1;
    ASSERT_EQ(DAL(QVTR_DAL_IsContinuousAcquisition)(&running), QVTR_API_OK);
    EXPECT_TRUE(running);
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetConnectionStatus)(&connected, &id, &online), QVTR_API_OK);
    EXPECT_TRUE(connected);
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(HostStatus().connected);

    ASSERT_EQ(DAL(QVTR_DAL_HostDisconnect)(1), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_IsContinuousAcquisition)(&running), QVTR_API_OK);
    EXPECT_FALSE(running);
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetConnectionStatus)(&connected, &id, &online), QVTR_API_OK);
    EXPECT_FALSE(connected);
    EXPECT_FALSE(online);
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(HostStatus().connected);
    int32_t mode = -1;
    EXPECT_EQ(DAL(QVTR_DAL_GetDeviceOpMode)(&mode), QVTR_API_ERR_DATA_NOT_AVAILABLE);  // the model starts afresh
    const int32_t* ids = nullptr;
    // count starts at 5 to show that the export writes 0.
    int32_t count = 5;
    ASSERT_EQ(DAL(QVTR_DAL_GetAllDevicesIDs)(&ids, &count), QVTR_API_OK);
    EXPECT_EQ(count, 0);
}

// With a host but no HTTP link, the upload is refused with the op-mode code even for a path that
// does not exist; a null serial or path gives invalid input, and the callback for user value 1 is
// never called.
TEST_F(ApiHostTest, FirmwareUploadNeedsTheHttpConnection) {
    StartSim();
    Load();
    ConnectHost();
    EXPECT_EQ(DAL(QVTR_DAL_FirmwareUpload)("SN1", "/no/such/image.bin", CallbackLog::Result, 1),
              QVTR_API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(DAL(QVTR_DAL_FirmwareUpload)(nullptr, "image.bin", CallbackLog::Result, 1), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(DAL(QVTR_DAL_FirmwareUpload)("SN1", nullptr, CallbackLog::Result, 1), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(CallbackLog::Count(1), 0);
}

}  // namespace
}  // namespace qvtr::test
