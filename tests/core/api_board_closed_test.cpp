// Board settings on a connection that the board has closed: the first exchange finds the link
// dead, and the setting ends there with the link's code instead of polling on.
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

    // The call, after the board closes its connection at its next reply.
    void ExpectEndsAtOnceWithTheLinkCode(const char* name, const std::function<int32_t()>& call) {
        ASSERT_EQ(Sim().Command("fault board 1 close").rfind("ok", 0), 0u);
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
    ExpectEndsAtOnceWithTheLinkCode("SetDeviceOpMode",
                                    [this] { return DAL(QVTR_DAL_SetDeviceOpMode)(QVTR_DOP_MCU_SIM); });
}

TEST_F(ApiBoardClosedTest, SettingTheRateEndsAtOnce) {
    ExpectEndsAtOnceWithTheLinkCode("SetKspsSampleRate", [this] { return DAL(QVTR_DAL_SetKspsSampleRate)(500); });
}

TEST_F(ApiBoardClosedTest, SettingTheRateCodeEndsAtOnce) {
    ExpectEndsAtOnceWithTheLinkCode("SetQvtrSampleRate", [this] { return DAL(QVTR_DAL_SetQvtrSampleRate)(7); });
}

}  // namespace
}  // namespace qvtr::test
