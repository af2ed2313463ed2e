// The service killed under an open HTTP link, idle and while it holds an upload's reply, and
// started again on the same ports: what the exports report, through the loaded library.
#include <array>
#include <atomic>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "tests/core/api_test_support.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

// What the one socket-failure mapping gives for a connection the system dropped.
const std::set<int32_t> kLinkCodes = {QVTR_API_ERR_CONNECTION_ABORTED, QVTR_API_ERR_CONNECTION_SHUTDOWN,
                                      QVTR_API_ERR_RX_TIMEOUT};

class ApiHttpLostServiceThreadsTest : public ApiTest {
protected:
    // How long a board takes into its bootloader and back.
    virtual const char* RebootMs() const { return "100"; }

    void SetUp() override {
        CallbackLog::Reset();
        StartSim({"id=1,serial=QVB-ONE", "id=3,serial=QVB-BOOT,state=bootloader"}, {"--reboot-ms", RebootMs()});
        Load();
        ConnectHost();
        ASSERT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_OK);
        int32_t count = -1;
        ASSERT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
        ASSERT_EQ(count, 2);
        image_ = (Home().Path() / "image.bin").string();
        std::ofstream(image_, std::ios::binary) << std::string(20000, '\x5a');
    }

    bool HttpOpen() {
        bool open = true;
        int32_t port = 0;
        EXPECT_EQ(DAL(QVTR_DAL_HttpGetConnectionStatus)(&open, &port), QVTR_API_OK);
        return open;
    }

    // The library let the lost link go as one: no host, no HTTP link, an upload refused at once;
    // the lists are those of the last scan that brought one.
    void ExpectLinkLetGo() {
        // When the keep-alive found the loss a moment before the scan, the library may still be
        // letting the link go. And a scan that met the loss while the service was still dying may
        // have had a new connection taken by its last moments: the next keep-alive (every 3 s)
        // finds that one broken too.
        EXPECT_TRUE(WaitUntil([&] { return !HostConnected(); }, 5000));
        EXPECT_FALSE(HttpOpen());
        const char* serial = nullptr;
        EXPECT_EQ(DAL(QVTR_DAL_GetDeviceSN)(1, &serial), QVTR_API_OK);
        EXPECT_STREQ(serial, "QVB-ONE");
        bool bootloader = false;
        EXPECT_EQ(DAL(QVTR_DAL_IsBootloaderMode)(10001, &bootloader), QVTR_API_OK);
        EXPECT_TRUE(bootloader);
        EXPECT_EQ(DAL(QVTR_DAL_FirmwareUpload)("QVB-BOOT", image_.c_str(), CallbackLog::Result, 9),
                  QVTR_API_ERR_INCOMPATIBLE_OPMODE);
        EXPECT_EQ(CallbackLog::Count(9), 0);
    }

    // Back on the same ports, the scans say to connect again until the caller does.
    void ExpectConnectAgainOnceTheServiceIsBack() {
        ASSERT_TRUE(Sim().Restart()) << Sim().Error();
        int32_t count = -1;
        EXPECT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_ERR_HOST_NOT_AVAILABLE);
        EXPECT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_ERR_HOST_NOT_AVAILABLE);
        EXPECT_EQ(count, -1);
        EXPECT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_ERR_NO_HOST);
        ConnectHost();
        ASSERT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_OK);
        EXPECT_TRUE(HttpOpen());
        ASSERT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
        EXPECT_EQ(count, 2);
        ASSERT_EQ(DAL(QVTR_DAL_FirmwareUpload)("QVB-BOOT", image_.c_str(), CallbackLog::Result, 5), QVTR_API_OK);
        int32_t result = -1;
        ASSERT_TRUE(CallbackLog::WaitFor(5, result));
        EXPECT_EQ(result, QVTR_API_OK) << LogText();
        EXPECT_EQ(DAL(QVTR_DAL_HttpDisconnect)(), QVTR_API_OK);
    }

    std::string image_;
};

// Killed while idle: either the next scan meets the loss, or the keep-alive meets it first.
class ApiHttpLostServiceIdleThreadsTest : public ApiHttpLostServiceThreadsTest,
                                          public ::testing::WithParamInterface<bool> {};

TEST_P(ApiHttpLostServiceIdleThreadsTest, TheNextScanGivesTheLinkCodeAndTheLibraryLetsTheLinkGo) {
    const bool keepAliveFirst = GetParam();
    Sim().Kill();
    if (keepAliveFirst) {
        // Its status request goes out every 3 s.
        ASSERT_TRUE(WaitUntil([&] { return !HostConnected(); }, 10000));
    }
    int32_t count = -1;
    const int32_t code = DAL(QVTR_DAL_FindAttachedDevices)(&count);
    EXPECT_EQ(kLinkCodes.count(code), 1u) << code;
    EXPECT_EQ(count, -1);
    ExpectLinkLetGo();
    // The loss was told; with the service still gone there is no host to scan.
    EXPECT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_ERR_HOST_NOT_AVAILABLE);
    ExpectConnectAgainOnceTheServiceIsBack();
}

INSTANTIATE_TEST_SUITE_P(WhoMeetsTheLoss, ApiHttpLostServiceIdleThreadsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "TheKeepAlive" : "TheScan";
                         });

TEST_F(ApiHttpLostServiceThreadsTest, KilledWhileItHoldsAnUploadTheUploadAndTheNextScanGiveTheLinkCode) {
    ASSERT_EQ(Sim().Command("fault http delay 5000 on=upload").rfind("ok", 0), 0u);
    ASSERT_EQ(DAL(QVTR_DAL_FirmwareUpload)("QVB-BOOT", image_.c_str(), CallbackLog::Result, 1), QVTR_API_OK);
    // The service stores the image before it holds the reply back.
    ASSERT_TRUE(WaitUntil([&] { return Sim().Command("uploads").rfind("ok 1 ", 0) == 0; }, 10000));
    Sim().Kill();
    int32_t result = 0;
    ASSERT_TRUE(CallbackLog::WaitFor(1, result));
    EXPECT_EQ(kLinkCodes.count(result), 1u) << result;
    // The library let the link go before it told the upload's result.
    EXPECT_FALSE(HostConnected());
    EXPECT_FALSE(HttpOpen());
    int32_t count = -1;
    const int32_t code = DAL(QVTR_DAL_FindAttachedDevices)(&count);
    EXPECT_EQ(code, result);
    EXPECT_EQ(count, -1);
    ExpectLinkLetGo();
    ExpectConnectAgainOnceTheServiceIsBack();
}

// Until the next keep-alive the dead link still reads open, so an upload started right after the
// death is accepted: whichever of its requests meets the dead link, the callback gets the link
// code of the one mapping (not "unknown", not a time-out of a wait for a list that cannot come).
TEST_F(ApiHttpLostServiceThreadsTest, AnUploadStartedAsTheServiceDiesUnderAnIdleLinkGetsALinkCode) {
    std::map<int32_t, int> seen;
    for (const char* serial : {"QVB-BOOT", "QVB-ONE"}) {
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(std::string(serial) + " round " + std::to_string(round));
            Sim().Kill();
            const int32_t user = 100 + round + (serial[4] == 'B' ? 0 : 50);
            const int32_t posted = DAL(QVTR_DAL_FirmwareUpload)(serial, image_.c_str(), CallbackLog::Result, user);
            int32_t result = posted;
            if (posted == QVTR_API_OK) {
                ASSERT_TRUE(CallbackLog::WaitFor(user, result));
                EXPECT_EQ(kLinkCodes.count(result), 1u) << result;
            } else {
                EXPECT_EQ(posted, QVTR_API_ERR_INCOMPATIBLE_OPMODE);  // the keep-alive was quicker
            }
            ++seen[result];
            EXPECT_TRUE(WaitUntil([&] { return !HostConnected(); }, 12000));
            ASSERT_TRUE(Sim().Restart()) << Sim().Error();
            ConnectHost();
            ASSERT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_OK);
            int32_t count = -1;
            ASSERT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
        }
    }
    std::cout << "upload results after the death:";
    for (const auto& [code, times] : seen) std::cout << " " << code << " x" << times;
    std::cout << "\n";
}

// The board takes 3 s into its bootloader, and the service dies while the upload scans for it:
// the upload ends with the link code of the scan that met the loss, not with the time-out of the
// wait for a board that no scan can list any more.
class ApiHttpLostServiceSlowRebootThreadsTest : public ApiHttpLostServiceThreadsTest {
protected:
    const char* RebootMs() const override { return "3000"; }
};

TEST_F(ApiHttpLostServiceSlowRebootThreadsTest, DiesWhileTheUploadWaitsForTheBootloaderTheUploadGetsTheLinkCode) {
    ASSERT_EQ(DAL(QVTR_DAL_FirmwareUpload)("QVB-ONE", image_.c_str(), CallbackLog::Result, 1), QVTR_API_OK);
    ASSERT_TRUE(WaitUntil([&] { return LogHas("operation succeeded: HTTP POST request bootloader_mode"); }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Sim().Kill();
    const auto killed = std::chrono::steady_clock::now();
    int32_t result = 0;
    ASSERT_TRUE(CallbackLog::WaitFor(1, result));
    EXPECT_EQ(kLinkCodes.count(result), 1u) << result;
    EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(3));
    EXPECT_FALSE(HostConnected());
    EXPECT_FALSE(HttpOpen());
}

// Four threads scan over and over, each scan held 50 ms by the service, as it dies: every
// thread's scan was out or waited behind one, so each met the loss and gets a link code, not
// only the first.
TEST_F(ApiHttpLostServiceThreadsTest, FourThreadsScanningAsTheServiceDiesAllGetALinkCode) {
    ASSERT_EQ(Sim().Command("fault http delay 50 on=scan count=100000").rfind("ok", 0), 0u);
    std::array<int32_t, 4> codes{};
    std::array<std::atomic<int>, 4> scans{};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < codes.size(); ++i) {
        threads.emplace_back([&, i] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            int32_t count = -1;
            while (std::chrono::steady_clock::now() < until) {
                codes[i] = DAL(QVTR_DAL_FindAttachedDevices)(&count);
                if (codes[i] != QVTR_API_OK) return;
                scans[i].fetch_add(1);
            }
        });
    }
    EXPECT_TRUE(WaitUntil([&] { return scans[0] > 3 && scans[1] > 3 && scans[2] > 3 && scans[3] > 3; }));
    Sim().Kill();
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(kLinkCodes.count(codes[i]), 1u) << "thread " << i << ": " << codes[i];
    }
    ExpectLinkLetGo();
    // Where a new connection reached the dying service, the keep-alive found that one lost, and
    // the first scan after tells it; otherwise the scans have told every loss already.
    int32_t count = -1;
    const int32_t next = DAL(QVTR_DAL_FindAttachedDevices)(&count);
    EXPECT_TRUE(next == QVTR_API_ERR_HOST_NOT_AVAILABLE || kLinkCodes.count(next) == 1) << next;
    ExpectConnectAgainOnceTheServiceIsBack();
}

// A connection that breaks under the keep-alive while the service lives is replaced at once: the
// library keeps host, HTTP link and lists.
TEST_F(ApiHttpLostServiceThreadsTest, AKeepAliveThatMeetsABrokenConnectionOfALiveServicePutsANewOneInItsPlace) {
    ASSERT_EQ(Sim().Command("fault http close 0 on=status").rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitUntil([&] { return LogHas("HTTP connection opened again after the failed request"); }, 10000));
    EXPECT_TRUE(HostConnected());
    EXPECT_TRUE(HttpOpen());
    int32_t count = -1;
    ASSERT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(DAL(QVTR_DAL_HttpDisconnect)(), QVTR_API_OK);
}

}  // namespace
}  // namespace qvtr::test
