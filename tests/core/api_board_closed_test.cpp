// Board settings on a connection that the board has closed: the first exchange finds the link
// dead, and the setting ends there with the link's code instead of polling on; a reply that comes
// too late ends the same way.
#include <chrono>
#include <functional>
#include <string>

#include "tests/core/api_test_support.h"

namespace qvtr::test {
namespace {

class ApiBoardClosedTest : public ApiTest {
protected:
    void SetUp() override {
        StartSim();
        Load();
        ConnectBoard();
    }

    // The call, after the board closes its connection at its reply to the request the fault
    // names. Requests of others (the keep-alive, the real-time switch the connect posted) may
    // still be under way, so a setting's fault waits for the setting's own letter.
    void ExpectEndsAtOnceWithTheLinkCode(const char* name, const char* fault, const std::function<int32_t()>& call) {
        ASSERT_EQ(Sim().Command(fault).rfind("ok", 0), 0u);
        const auto start = std::chrono::steady_clock::now();
        const int32_t code = call();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(code, -99) << name;
        EXPECT_NE(code, QVTR_API_ERR_COMM_UNKNOWN) << name << ": the link's own code, not the waits' give-up code";
        // The confirmations poll for 2 and 3 s; a dead link must not wait for them.
        EXPECT_LT(took, std::chrono::milliseconds(1500)) << name;
    }
};

TEST_F(ApiBoardClosedTest, SettingTheModeEndsAtOnce) {
    // Whichever reply the close cuts, the mode's first look at the board finds the link dead.
    ExpectEndsAtOnceWithTheLinkCode("SetDeviceOpMode", "fault board 1 close",
                                    [this] { return DAL(QVTR_DAL_SetDeviceOpMode)(QVTR_DOP_MCU_SIM); });
}

TEST_F(ApiBoardClosedTest, SettingTheRateEndsAtOnce) {
    ExpectEndsAtOnceWithTheLinkCode("SetKspsSampleRate", "fault board 1 close on=w",
                                    [this] { return DAL(QVTR_DAL_SetKspsSampleRate)(500); });
}

TEST_F(ApiBoardClosedTest, SettingTheRateCodeEndsAtOnce) {
    ExpectEndsAtOnceWithTheLinkCode("SetQvtrSampleRate", "fault board 1 close on=w",
                                    [this] { return DAL(QVTR_DAL_SetQvtrSampleRate)(7); });
}

// A board reply later than the board link's receive time-out ends the blocking request with the
// time-out's code after that time-out, not after the request wait's own limit, and the library
// lets the link and the host go.
TEST_F(ApiBoardClosedTest, ALateBoardReplyEndsWithTheReceiveTimeoutAndTheHostIsLetGo) {
    ASSERT_EQ(Sim().Command("fault board 1 delay 8000 on=m").rfind("ok", 0), 0u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DAL(QVTR_DAL_ReqMetadata)(), QVTR_API_ERR_RX_TIMEOUT);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(took, std::chrono::milliseconds(4500));
    EXPECT_LT(took, std::chrono::milliseconds(15000));
    // The host is let go before the result is handed out.
    bool connected = true;
    const char* host = nullptr;
    EXPECT_EQ(DAL(QVTR_DAL_HostGetConnectionStatus)(&connected, &host), QVTR_API_OK);
    EXPECT_FALSE(connected);
}

}  // namespace
}  // namespace qvtr::test
