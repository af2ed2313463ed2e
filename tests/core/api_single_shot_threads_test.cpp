// Single shots against the simulator: an accepted request keeps every setting it depends on
// refused until its job has ended, and the job always ends with a code, also on a dead link.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/core/api_test_support.h"
#include "tests/core/thread_test_support.h"

namespace qvtr::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kSamples = 4096;
constexpr size_t kLargestSampleBytes = 3;
// Long enough for the guards below to be asked while the reply is held back, short enough to
// let the single shot complete well inside the callback wait.
constexpr const char* kHoldNextReply = "fault board 1 delay 1500";

// A single shot on a board that answers nothing ends when its request gives up: one receive
// time-out of the data link, or at the latest the request wait's limit, and some slack.
constexpr int64_t kCleanupLimitMs = 15000 + 5000;

struct PartCase {
    const char* name;
    const char* board;  // the simulator's --board text; none for its default board
    const char* part;
    int32_t mode;
    const char* otherPart;  // of the other family
};

class ApiSingleShotThreadsTest : public ApiTest, public ::testing::WithParamInterface<PartCase> {
protected:
    void SetUp() override {
        CallbackLog::Reset();
        StartSim(GetParam().board != nullptr ? std::vector<std::string>{GetParam().board} : std::vector<std::string>{});
        Load();
        ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)(GetParam().part), QVTR_API_OK);
        ConnectBoard(1, GetParam().mode);
    }

    // Everything a single shot depends on, asked while one is accepted or running.
    void ExpectSettingsRefused(const std::string& when) {
        std::vector<uint8_t> other(kSamples * kLargestSampleBytes);
        const struct {
            const char* name;
            int32_t code;
        } calls[] = {
            {"DeviceSelectPartNo", DAL(QVTR_DAL_DeviceSelectPartNo)(GetParam().otherPart)},
            {"DeviceSelectPartNo (same)", DAL(QVTR_DAL_DeviceSelectPartNo)(GetParam().part)},
            {"SetDeviceOpMode", DAL(QVTR_DAL_SetDeviceOpMode)(GetParam().mode)},
            {"SetQvtrSampleRate", DAL(QVTR_DAL_SetQvtrSampleRate)(1)},
            {"SetActiveMikrobusSlot", DAL(QVTR_DAL_SetActiveMikrobusSlot)(1)},
            {"DoSingleShotAcquisition",
             DAL(QVTR_DAL_DoSingleShotAcquisition)(other.data(), kSamples, 90, CallbackLog::Result)},
            {"GetSingleShotAcquisition", DAL(QVTR_DAL_GetSingleShotAcquisition)(other.data(), kSamples)},
            {"FFT2_DoSingleShotAcqCalculate",
             DAL(QVTR_DAL_FFT2_DoSingleShotAcqCalculate)(kSamples, 91, CallbackLog::Result)},
            {"FFT_SingleShotAcqCalculate", DAL(QVTR_DAL_FFT_SingleShotAcqCalculate)(kSamples)},
        };
        for (const auto& call : calls) {
            EXPECT_EQ(call.code, QVTR_API_ERR_SAQ_RUNNING) << call.name << " " << when;
        }
        bool running = false;
        ASSERT_EQ(DAL(QVTR_DAL_IsSingleShotAcquisition)(&running), QVTR_API_OK);
        EXPECT_TRUE(running) << when;
    }

    void ExpectPartSwitchAfterCompletion(int32_t user) {
        int32_t result = -1;
        ASSERT_TRUE(CallbackLog::WaitFor(user, result)) << "no completion for " << user;
        EXPECT_EQ(result, QVTR_API_OK) << user;
        EXPECT_EQ(CallbackLog::Count(90), 0);
        EXPECT_EQ(CallbackLog::Count(91), 0);
        // The bridge may still release the board's acquisition after the callback.
        ASSERT_TRUE(WaitUntil([&] {
            bool ongoing = true;
            return DAL(QVTR_DAL_IsAcquisitionOngoing)(&ongoing) == QVTR_API_OK && !ongoing;
        }));
        ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)(GetParam().otherPart), QVTR_API_OK);
        ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)(GetParam().part), QVTR_API_OK);
    }
};

TEST_P(ApiSingleShotThreadsTest, AnAcceptedAcquisitionKeepsThePartUntilItCompletes) {
    std::vector<uint8_t> buffer(kSamples * kLargestSampleBytes);
    ASSERT_EQ(Sim().Command(kHoldNextReply).rfind("ok", 0), 0u);
    ASSERT_EQ(DAL(QVTR_DAL_DoSingleShotAcquisition)(buffer.data(), kSamples, 1, CallbackLog::Result), QVTR_API_OK);
    ExpectSettingsRefused("after the acquisition was accepted");
    ExpectPartSwitchAfterCompletion(1);
}

TEST_P(ApiSingleShotThreadsTest, AnAcceptedAnalysisKeepsThePartUntilItCompletes) {
    ASSERT_EQ(Sim().Command(kHoldNextReply).rfind("ok", 0), 0u);
    ASSERT_EQ(DAL(QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogram)(kSamples, 2, CallbackLog::Result), QVTR_API_OK);
    ExpectSettingsRefused("after the analysis was accepted");
    ExpectPartSwitchAfterCompletion(2);
}

INSTANTIATE_TEST_SUITE_P(SarAndDeltaSigma, ApiSingleShotThreadsTest,
                         ::testing::Values(PartCase{"Sar", nullptr, "TQS7430D-10", QVTR_DOP_FW_ACQ_SPI, "TQD824R"},
                                           PartCase{"DeltaSigma", "id=1,part=TQD824R,mode=3", "TQD824R",
                                                    QVTR_DOP_GEN_SPI, "TQS7430D-10"}),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return info.param.name; });

class ApiSingleShotDeadLinkThreadsTest : public ApiTest {
protected:
    void SetUp() override {
        CallbackLog::Reset();
        StartSim();
        Load();
        ConnectBoard();
    }
};

TEST_F(ApiSingleShotDeadLinkThreadsTest, CleanupDuringAPendingSingleShotEndsWithinTheLinksLimits) {
    std::vector<uint8_t> buffer(kSamples * kLargestSampleBytes);
    // The board answers nothing from here on (the sim's own stop ends the hold).
    ASSERT_EQ(Sim().Command("fault board 1 delay 600000 count=1000").rfind("ok", 0), 0u);
    ASSERT_EQ(DAL(QVTR_DAL_DoSingleShotAcquisition)(buffer.data(), kSamples, 3, CallbackLog::Result), QVTR_API_OK);
    const auto start = Clock::now();
    EXPECT_EQ(DAL(QVTR_DAL_Cleanup)(), QVTR_API_OK);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // The clean-up waits for the single shot, which ends once its request gives up.
    EXPECT_LT(took.count(), kCleanupLimitMs);
    ASSERT_EQ(CallbackLog::Count(3), 1);
    int32_t result = 0;
    ASSERT_TRUE(CallbackLog::WaitFor(3, result));
    EXPECT_NE(result, QVTR_API_OK);
}

TEST_F(ApiSingleShotDeadLinkThreadsTest, ASingleShotAcceptedBeforeADisconnectCallsBackAndFreesItsFlag) {
    std::vector<uint8_t> buffer(kSamples * kLargestSampleBytes);
    ASSERT_EQ(Sim().Command(kHoldNextReply).rfind("ok", 0), 0u);
    ASSERT_EQ(DAL(QVTR_DAL_DoSingleShotAcquisition)(buffer.data(), kSamples, 4, CallbackLog::Result), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_DeviceDisconnect)(0), QVTR_API_OK);
    int32_t result = QVTR_API_OK;
    ASSERT_TRUE(CallbackLog::WaitFor(4, result));
    EXPECT_NE(result, QVTR_API_OK);
    // Nothing holds the flag any more: the next single shot on a new connection is served.
    ConnectBoard();
    EXPECT_EQ(DAL(QVTR_DAL_GetSingleShotAcquisition)(buffer.data(), kSamples), QVTR_API_OK);
}

}  // namespace
}  // namespace qvtr::test
