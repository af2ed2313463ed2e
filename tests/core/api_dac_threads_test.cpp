// The DAC injection exports against a simulated DAC board, through the loaded library.
#include <vector>

#include "tests/core/api_test_support.h"
#include "tests/core/thread_test_support.h"

namespace qvtr::test {
namespace {

// Each test starts the simulator with one board described as "id=1,part=TQV6KMB24,mode=3" and
// loads the library; SetUp does not select a part in the library, so tests select the DAC part
// themselves.
class ApiDacThreadsTest : public ApiTest {
protected:
    void SetUp() override {
        StartSim({"id=1,part=TQV6KMB24,mode=3"});
        Load();
    }
    // Checks the export's code against expected and copies the handed-out codes into an owned
    // vector; a null pointer gives an empty vector, so on an error path such as channel 4 nothing
    // is compared, and count, preset to -1, is not read.
    std::vector<int32_t> Outputs(uint32_t channel, int32_t expected = 0) {
        const int32_t* codes = nullptr;
        int32_t count = -1;
        EXPECT_EQ(DAL(QVTR_DAL_DAC_GetOutputs)(channel, &codes, &count), expected) << channel;
        return codes != nullptr ? std::vector<int32_t>(codes, codes + count) : std::vector<int32_t>();
    }
    // running starts false, so a failed call reads as not running.
    bool Injecting() {
        bool running = false;
        EXPECT_EQ(DAL(QVTR_DAL_DAC_IsInjectionRunning)(&running), QVTR_API_OK);
        return running;
    }
};

TEST_F(ApiDacThreadsTest, ChannelDataNeedsADacPartAndOneOfItsChannels) {
    auto setCodes = DAL(QVTR_DAL_DAC_SetSignalInCodes);
    uint32_t channels[] = {0};
    uint32_t actual = 0;
    // Signal type 2 is refused as invalid input even while the wrong part is active, so the type
    // is checked before the part.
    EXPECT_EQ(setCodes(0, 2, 100, 0, 4095, 0), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(setCodes(0, QVTR_SIGNAL_SINE, 100, 0, 4095, 0), QVTR_API_ERR_NOT_DAC_MODEL);  // a SAR part is active
    EXPECT_EQ(DAL(QVTR_DAL_DAC_PrepareSignalInjection)(channels, 1, 1000, &actual), QVTR_API_ERR_NOT_DAC_MODEL);
    Outputs(0, -400);

    ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQV6KMB24"), QVTR_API_OK);  // four channels
    // With the DAC part selected, channel 4 is refused by every export, and one bad entry in a
    // list such as {0, 4} refuses the whole prepare.
    EXPECT_EQ(setCodes(4, QVTR_SIGNAL_DC, 1, 0, 0, 100), QVTR_API_ERR_INVALID_INPUT);
    uint32_t beyond[] = {0, 4};
    EXPECT_EQ(DAL(QVTR_DAL_DAC_PrepareSignalInjection)(beyond, 2, 1000, &actual), QVTR_API_ERR_INVALID_INPUT);
    Outputs(4, -301);
    EXPECT_EQ(DAL(QVTR_DAL_DAC_PrepareSignalInjection)(nullptr, 0, 1000, &actual), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(DAL(QVTR_DAL_DAC_PrepareSignalInjection)(channels, 1, 1000, nullptr), QVTR_API_ERR_INVALID_INPUT);

    // Accepted and not stored.
    EXPECT_EQ(DAL(QVTR_DAL_DAC_SetSignalInVolts)(0, QVTR_SIGNAL_DC, 1, 0.0, 1.0, 0.5), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_DAC_SetSignalInVolts)(0, 2, 1, 0.0, 1.0, 0.5), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(DAL(QVTR_DAL_DAC_SetDACParameters)(7), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_DAC_SetCodesRepresentation)(1), QVTR_API_OK);
    // Worked case: channel 3 is set to DC code 321 and prepared, then set to a sine in volts and
    // prepared again; every output still reads 321, which shows the volts call changed nothing.
    ASSERT_EQ(setCodes(3, QVTR_SIGNAL_DC, 1, 0, 0, 321), 0);
    uint32_t three[] = {3};
    ASSERT_EQ(DAL(QVTR_DAL_DAC_PrepareSignalInjection)(three, 1, 1000, &actual), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_DAC_SetSignalInVolts)(3, QVTR_SIGNAL_SINE, 50, 0.0, 1.0, 0.5), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_DAC_PrepareSignalInjection)(three, 1, 1000, &actual), QVTR_API_OK);
    for (int32_t code : Outputs(3)) EXPECT_EQ(code, 321);
}

// Order: select the DAC part, connect board 1, set codes, prepare, start; the rate the prepare
// returns must lie in 1..4000 for the 4000 asked.
TEST_F(ApiDacThreadsTest, InjectionRunsOnceAndKeepsItsDataUntilStopped) {
    EXPECT_EQ(DAL(QVTR_DAL_DAC_StopSignalInjection)(), QVTR_API_ERR_INJECTION_NOT_RUNNING);
    ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQV6KMB24"), QVTR_API_OK);
    ConnectBoard(1, QVTR_DOP_GEN_SPI);
    auto setCodes = DAL(QVTR_DAL_DAC_SetSignalInCodes);
    ASSERT_EQ(setCodes(0, QVTR_SIGNAL_SINE, 100, 0, 4095, 0), 0);
    ASSERT_EQ(setCodes(1, QVTR_SIGNAL_DC, 1, 0, 0, 1234), 0);
    uint32_t channels[] = {0, 1};
    uint32_t actual = 0;
    ASSERT_EQ(DAL(QVTR_DAL_DAC_PrepareSignalInjection)(channels, 2, 4000, &actual), QVTR_API_OK);
    EXPECT_GT(actual, 0u);
    EXPECT_LE(actual, 4000u);
    const std::vector<int32_t> sine = Outputs(0);
    ASSERT_FALSE(sine.empty());
    for (int32_t code : sine) {
        EXPECT_GE(code, 0);
        EXPECT_LE(code, 4095);
    }
    // The raw pointer is kept past the start so the test can show that its buffer still holds the
    // same codes after the refused edits.
    const int32_t* handed = nullptr;
    int32_t handedCount = 0;
    ASSERT_EQ(DAL(QVTR_DAL_DAC_GetOutputs)(0, &handed, &handedCount), QVTR_API_OK);

    ASSERT_EQ(DAL(QVTR_DAL_DAC_StartSignalInjection)(), QVTR_API_OK);
    EXPECT_TRUE(Injecting());
    EXPECT_EQ(DAL(QVTR_DAL_DAC_StartSignalInjection)(), QVTR_API_ERR_INJECTION_RUNNING);
    // Nothing of what is played changes while it plays, the part included.
    EXPECT_EQ(setCodes(0, QVTR_SIGNAL_DC, 1, 0, 0, 7), QVTR_API_ERR_INJECTION_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_DAC_PrepareSignalInjection)(channels, 1, 1000, &actual), QVTR_API_ERR_INJECTION_RUNNING);
    EXPECT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQV6KMB28"), QVTR_API_ERR_INJECTION_RUNNING);
    // What was handed out before the start is the export's own copy, unchanged.
    EXPECT_EQ(std::vector<int32_t>(handed, handed + handedCount), sine);
    EXPECT_EQ(Outputs(0), sine);

    // The running flag may clear only after Stop returns, hence the wait; once it has, a second
    // Stop reports not running and channel data can be set again.
    ASSERT_EQ(DAL(QVTR_DAL_DAC_StopSignalInjection)(), QVTR_API_OK);
    EXPECT_TRUE(WaitUntil([&] { return !Injecting(); }));
    EXPECT_EQ(DAL(QVTR_DAL_DAC_StopSignalInjection)(), QVTR_API_ERR_INJECTION_NOT_RUNNING);
    EXPECT_EQ(setCodes(0, QVTR_SIGNAL_DC, 1, 0, 0, 7), 0);
}

}  // namespace
}  // namespace qvtr::test
