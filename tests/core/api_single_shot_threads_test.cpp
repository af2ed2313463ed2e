// Single shots against the simulator: an accepted request keeps every setting it depends on
// refused until its job has ended, a setting at work keeps single shots refused, and the job
// always ends with a code, also on a dead link.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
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

// The single shots that meet setters are short; one that meets a setting's exchanges on the
// board takes far longer or never ends.
constexpr uint32_t kRaceSamples = 512;
constexpr int kShotLimitMs = 15000;
// How long after a setter starts the single shot is asked for.
constexpr int kShotDelaysMs[] = {2, 5, 10};
// Slows the setter's first exchanges down, so that the single shot surely meets it at work.
constexpr const char* kSlowSetter = "fault board 1 delay 40 count=2";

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
            {"SetMcuSimulatedWaveform", DAL(QVTR_DAL_SetMcuSimulatedWaveform)(QVTR_MCU_SIM_S1SINE)},
            {"SetBoardConfig", DAL(QVTR_DAL_SetBoardConfig)(BoardConfig{GetParam().mode, 1, QVTR_MCU_SIM_S1SINE})},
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
        if (IsDeltaSigma()) {
            int32_t actual = 0;
            EXPECT_EQ(DAL(QVTR_DAL_DSAdcSetSampleRate)(1000, &actual), QVTR_API_ERR_SAQ_RUNNING)
                << "DSAdcSetSampleRate " << when;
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

    bool IsDeltaSigma() {
        int32_t type = -1;
        EXPECT_EQ(DAL(QVTR_DAL_DeviceGetActiveTypeId)(&type), QVTR_API_OK);
        return type == QVTR_MDT_DS_ADC;
    }

    struct Setter {
        const char* name;
        std::function<int32_t()> call;
    };

    // The setters of what a single shot on this board reads, each asking for what the board
    // already has, so that every round starts from the same settings.
    std::vector<Setter> SettersOfTheBoard() {
        const int32_t mode = GetParam().mode;
        std::vector<Setter> setters{
            {"SetDeviceOpMode", [mode, f = DAL(QVTR_DAL_SetDeviceOpMode)] { return f(mode); }},
        };
        // MCU simulation has a waveform to set and no slot.
        if (mode == QVTR_DOP_MCU_SIM) {
            setters.push_back({"SetMcuSimulatedWaveform",
                               [f = DAL(QVTR_DAL_SetMcuSimulatedWaveform)] { return f(QVTR_MCU_SIM_S1SINE); }});
        } else {
            setters.push_back({"SetActiveMikrobusSlot", [f = DAL(QVTR_DAL_SetActiveMikrobusSlot)] { return f(1); }});
        }
        if (IsDeltaSigma()) {
            int32_t rate = 0;
            EXPECT_EQ(DAL(QVTR_DAL_GetSampleRate)(&rate), QVTR_API_OK);
            setters.push_back({"DSAdcSetSampleRate", [rate, f = DAL(QVTR_DAL_DSAdcSetSampleRate)] {
                                   int32_t actual = 0;
                                   return f(static_cast<uint32_t>(rate), &actual);
                               }});
            return setters;
        }
        int32_t rateCode = 0;
        EXPECT_EQ(DAL(QVTR_DAL_GetQvtrSampleRate)(&rateCode), QVTR_API_OK);
        setters.push_back({"SetQvtrSampleRate", [rateCode, f = DAL(QVTR_DAL_SetQvtrSampleRate)] {
                               return f(static_cast<uint32_t>(rateCode));
                           }});
        setters.push_back({"SetBoardConfig", [mode, rateCode, f = DAL(QVTR_DAL_SetBoardConfig)] {
                               return f(BoardConfig{mode, rateCode, QVTR_MCU_SIM_S1SINE});
                           }});
        return setters;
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

TEST_P(ApiSingleShotThreadsTest, ASingleShotAskedWhileASetterWorksIsServedOrRefused) {
    std::vector<uint8_t> buffer(kRaceSamples * kLargestSampleBytes);
    const auto shoot = DAL(QVTR_DAL_DoSingleShotAcquisition);
    const auto ongoing = DAL(QVTR_DAL_IsAcquisitionOngoing);
    int32_t user = 100;
    for (const Setter& setter : SettersOfTheBoard()) {
        for (bool slowed : {false, true}) {
            for (int delayMs : kShotDelaysMs) {
                ++user;
                SCOPED_TRACE(std::string(setter.name) + (slowed ? " on a slowed board" : "") + ", single shot " +
                             std::to_string(delayMs) + " ms later");
                if (slowed) {
                    ASSERT_EQ(Sim().Command(kSlowSetter).rfind("ok", 0), 0u);
                }
                int32_t setterCode = 1;
                std::thread setting([&] { setterCode = setter.call(); });
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                const int32_t shotCode = shoot(buffer.data(), kRaceSamples, user, CallbackLog::Result);
                setting.join();
                EXPECT_TRUE(setterCode == QVTR_API_OK || setterCode == QVTR_API_ERR_SAQ_RUNNING) << setterCode;
                if (shotCode == QVTR_API_OK) {
                    ASSERT_TRUE(WaitUntil([&] { return CallbackLog::Count(user) != 0; }, kShotLimitMs))
                        << "no callback within " << kShotLimitMs << " ms";
                    int32_t result = -1;
                    ASSERT_TRUE(CallbackLog::WaitFor(user, result));
                    ASSERT_EQ(result, QVTR_API_OK);
                } else {
                    ASSERT_EQ(shotCode, QVTR_API_ERR_SAQ_RUNNING);
                }
                // The bridge may still release the board's acquisition after the callback.
                ASSERT_TRUE(WaitUntil([&] {
                    bool busy = true;
                    return ongoing(&busy) == QVTR_API_OK && !busy;
                }));
                EXPECT_EQ(CallbackLog::Count(user), shotCode == QVTR_API_OK ? 1 : 0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BoardModes, ApiSingleShotThreadsTest,
    ::testing::Values(PartCase{"Sar", nullptr, "TQS7430D-10", QVTR_DOP_FW_ACQ_SPI, "TQD824R"},
                      PartCase{"McuSimulation", nullptr, "TQS7430D-10", QVTR_DOP_MCU_SIM, "TQD824R"},
                      PartCase{"DeltaSigma", "id=1,part=TQD824R,mode=3", "TQD824R", QVTR_DOP_GEN_SPI, "TQS7430D-10"}),
    [](const ::testing::TestParamInfo<PartCase>& info) { return info.param.name; });

// The MCU's simple sine comes as signed or as unsigned 16-bit words (waveform 1 or 3): its steps
// stay small only when the words are read in their own encoding; read in the other, they wrap.
std::string SimpleSineWordsOf(const std::vector<uint8_t>& raw, uint32_t count) {
    constexpr int kWrapStep = 0x8000;
    int largestSignedStep = 0;
    int largestUnsignedStep = 0;
    for (uint32_t i = 1; i < count; ++i) {
        const auto word = [&](uint32_t n) { return static_cast<uint16_t>(raw[2 * n] | raw[2 * n + 1] << 8); };
        const uint16_t before = word(i - 1);
        const uint16_t after = word(i);
        largestUnsignedStep = std::max(largestUnsignedStep, std::abs(int{after} - int{before}));
        largestSignedStep =
            std::max(largestSignedStep, std::abs(int{static_cast<int16_t>(after)} - int{static_cast<int16_t>(before)}));
    }
    if (largestSignedStep < kWrapStep && largestUnsignedStep >= kWrapStep) return "signed";
    if (largestUnsignedStep < kWrapStep && largestSignedStep >= kWrapStep) return "unsigned";
    return "mixed";
}

class ApiMcuSimSingleShotThreadsTest : public ApiTest {
protected:
    void SetUp() override {
        CallbackLog::Reset();
        StartSim();
        Load();
        ConnectBoard(1, QVTR_DOP_MCU_SIM);
    }
};

TEST_F(ApiMcuSimSingleShotThreadsTest, AShotAcceptedBeforeAWaveformChangeDeliversTheOldWaveform) {
    constexpr size_t kMcuSimSampleBytes = 2;
    std::vector<uint8_t> buffer(kRaceSamples * kMcuSimSampleBytes);
    ASSERT_EQ(DAL(QVTR_DAL_SetMcuSimulatedWaveform)(QVTR_MCU_SIM_S1SINE), QVTR_API_OK);
    ASSERT_EQ(Sim().Command(kHoldNextReply).rfind("ok", 0), 0u);
    ASSERT_EQ(DAL(QVTR_DAL_DoSingleShotAcquisition)(buffer.data(), kRaceSamples, 6, CallbackLog::Result), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_SetMcuSimulatedWaveform)(QVTR_MCU_SIM_U1SINE), QVTR_API_ERR_SAQ_RUNNING);
    int32_t result = -1;
    ASSERT_TRUE(CallbackLog::WaitFor(6, result));
    ASSERT_EQ(result, QVTR_API_OK);
    EXPECT_EQ(SimpleSineWordsOf(buffer, kRaceSamples), "signed");

    // Once the shot has ended the change is taken, and the next shot delivers it.
    ASSERT_TRUE(WaitUntil([&] {
        bool ongoing = true;
        return DAL(QVTR_DAL_IsAcquisitionOngoing)(&ongoing) == QVTR_API_OK && !ongoing;
    }));
    ASSERT_EQ(DAL(QVTR_DAL_SetMcuSimulatedWaveform)(QVTR_MCU_SIM_U1SINE), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_GetSingleShotAcquisition)(buffer.data(), kRaceSamples), QVTR_API_OK);
    EXPECT_EQ(SimpleSineWordsOf(buffer, kRaceSamples), "unsigned");
}

class ApiSingleShotDeadLinkThreadsTest : public ApiTest {
protected:
    void SetUp() override {
        CallbackLog::Reset();
        StartSim();
        Load();
        ConnectBoard();
    }

    // A single shot accepted on a board held back by the fault, then the clean-up.
    void ExpectCleanupToEndThePendingShot(const char* fault, int32_t user) {
        std::vector<uint8_t> buffer(kSamples * kLargestSampleBytes);
        ASSERT_EQ(Sim().Command(fault).rfind("ok", 0), 0u);
        ASSERT_EQ(DAL(QVTR_DAL_DoSingleShotAcquisition)(buffer.data(), kSamples, user, CallbackLog::Result),
                  QVTR_API_OK);
        const auto start = Clock::now();
        EXPECT_EQ(DAL(QVTR_DAL_Cleanup)(), QVTR_API_OK);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        // The clean-up waits for the single shot, which ends once its request gives up.
        EXPECT_LT(took.count(), kCleanupLimitMs);
        ASSERT_EQ(CallbackLog::Count(user), 1);
        int32_t result = 0;
        ASSERT_TRUE(CallbackLog::WaitFor(user, result));
        // Whatever its last exchange reported, the shot ended because the clean-up closed the link.
        EXPECT_EQ(result, QVTR_API_ERR_CONNECTION_SHUTDOWN);
    }
};

TEST_F(ApiSingleShotDeadLinkThreadsTest, CleanupDuringAPendingSingleShotEndsWithinTheLinksLimits) {
    // The board answers nothing from here on (the sim's own stop ends the hold).
    ExpectCleanupToEndThePendingShot("fault board 1 delay 600000 count=1000", 3);
}

TEST_F(ApiSingleShotDeadLinkThreadsTest, CleanupWhileABoardHoldsItsReplyEndsThePendingSingleShot) {
    // The link stays alive; the clean-up stops the pump behind the held reply.
    ExpectCleanupToEndThePendingShot(kHoldNextReply, 5);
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
