// The board configuration exports against the simulator, through the loaded library.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/core/api_test_support.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

class ApiBoardConfigTest : public ApiTest {
protected:
    // No host or board is connected here; each test connects only as far as it needs, which is why
    // the tests that expect refusals or unreported values can run straight after this.
    void SetUp() override {
        StartSim();
        Load();
    }

    // Returns the list that GetSupportedKsps hands back; expected is the status the export must
    // return, and the default 0 is the status of a successful query. The pointer starts null and
    // the count at -1, so a call that writes no list gives an empty vector instead of a read
    // through an unset pointer.
    std::vector<int32_t> SupportedKsps(int32_t expected = 0) {
        const int32_t* ksps = nullptr;
        int32_t count = -1;
        EXPECT_EQ(DAL(QVTR_DAL_GetSupportedKsps)(&ksps, &count), expected);
        // When the export leaves the pointer null, as it does before the board has reported a rate
        // list, the result is empty.
        return ksps != nullptr ? std::vector<int32_t>(ksps, ksps + count) : std::vector<int32_t>();
    }
    // The export must succeed even when the configuration is bad: the verdict is carried in the
    // out-value, not in the status.
    int32_t Verdict() {
        int32_t verdict = -1;
        EXPECT_EQ(DAL(QVTR_DAL_ValidateDeviceConfiguration)(&verdict), QVTR_API_OK);
        return verdict;
    }
    // Reads the rate as a code, not in ksps; after SetKspsSampleRate(500) it reads 7.
    int32_t RateCode() {
        int32_t code = -1;
        EXPECT_EQ(DAL(QVTR_DAL_GetQvtrSampleRate)(&code), QVTR_API_OK);
        return code;
    }

    // A printable name beside each call, so a loop over many exports can say which one gave the
    // wrong status.
    struct Request {
        const char* name;
        std::function<int32_t()> call;
    };
    // Every export that asks something of the board.
    std::vector<Request> BoardRequests() {
        // Built afresh on each call; the lambdas capture this and use the fixture's buffer_, so
        // they must not outlive the fixture.
        return {
            {"SetDeviceOpMode", [this] { return DAL(QVTR_DAL_SetDeviceOpMode)(QVTR_DOP_FW_ACQ_SPI); }},
            {"SetActiveMikrobusSlot", [this] { return DAL(QVTR_DAL_SetActiveMikrobusSlot)(1); }},
            {"SetMcuSimulatedWaveform", [this] { return DAL(QVTR_DAL_SetMcuSimulatedWaveform)(1); }},
            {"SetQvtrSampleRate", [this] { return DAL(QVTR_DAL_SetQvtrSampleRate)(1); }},
            {"SetKspsSampleRate", [this] { return DAL(QVTR_DAL_SetKspsSampleRate)(50); }},
            {"SetBoardConfig",
             [this] {
                 return DAL(QVTR_DAL_SetBoardConfig)(BoardConfig{2, 1, 1});
             }},
            {"SetSpiBaudrate", [this] { return DAL(QVTR_DAL_SetSpiBaudrate)(1000000); }},
            {"ReadRegister",
             [this] {
                 int32_t v = 0;
                 // A real out-value is passed, since a null one is refused as invalid input in the
                 // null-pointer test below.
                 return DAL(QVTR_DAL_ReadRegister)(0, 8, &v);
             }},
            {"WriteRegister", [this] { return DAL(QVTR_DAL_WriteRegister)(0, 8, 1); }},
            {"ReqMetadata", [this] { return DAL(QVTR_DAL_ReqMetadata)(); }},
            {"StartContinuousAcquisition", [this] { return DAL(QVTR_DAL_StartContinuousAcquisition)(0); }},
            {"GetSingleShotAcquisition", [this] { return DAL(QVTR_DAL_GetSingleShotAcquisition)(buffer_, 4); }},
            {"DoSingleShotAcquisition",
             [this] { return DAL(QVTR_DAL_DoSingleShotAcquisition)(buffer_, 4, 1, nullptr); }},
            {"DAC_StartSignalInjection", [this] { return DAL(QVTR_DAL_DAC_StartSignalInjection)(); }},
        };
    }
    // Zero-initialised and shared by both single-shot requests, which ask for 4 samples each.
    uint8_t buffer_[16] = {};
};

// Requests to the board are refused at once without a host or a board: none waits for the
// request layer to give up.
TEST_F(ApiBoardConfigTest, BoardRequestsNeedHostThenBoard) {
    // One clock covers both passes over all the requests, so the 5 s bound checks that none of
    // them waited for a timeout.
    const auto start = std::chrono::steady_clock::now();
    for (const Request& r : BoardRequests()) EXPECT_EQ(r.call(), QVTR_API_ERR_NO_HOST) << r.name;
    // With only the host connected, each refusal changes from no host to no device, so the host
    // check comes first.
    ConnectHost();
    for (const Request& r : BoardRequests()) EXPECT_EQ(r.call(), QVTR_API_ERR_NO_DEVICE) << r.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Each kind of refusal is also written to the log.
    EXPECT_TRUE(LogHas("ERR : Incorrect command flow: Not connected to Host\n"));
    EXPECT_TRUE(LogHas("ERR : Incorrect command flow: Not connected to Device\n"));
}

// Nothing is connected here. Each value is preset to something other than 0, so the zeroes checked
// afterwards show that the export writes 0 even when it reports that no data is available.
TEST_F(ApiBoardConfigTest, NothingIsReportedBeforeTheBoardAnswers) {
    int32_t value = -1;
    uint8_t slot = 9;
    EXPECT_EQ(DAL(QVTR_DAL_GetDeviceOpMode)(&value), QVTR_API_ERR_DATA_NOT_AVAILABLE);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(DAL(QVTR_DAL_GetActiveMikrobusSlot)(&slot), QVTR_API_ERR_DATA_NOT_AVAILABLE);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(DAL(QVTR_DAL_GetMcuSimulatedWaveform)(&value), QVTR_API_ERR_DATA_NOT_AVAILABLE);
    // Only the status is checked here; the rate-code out-value is not.
    EXPECT_EQ(DAL(QVTR_DAL_GetQvtrSampleRate)(&value), QVTR_API_ERR_DATA_NOT_AVAILABLE);
    // The rate getters leave no preset behind when no rate is known yet.
    value = 77;
    EXPECT_EQ(DAL(QVTR_DAL_GetKspsSampleRate)(&value), QVTR_API_ERR_DATA_NOT_AVAILABLE);
    EXPECT_EQ(value, 0);
    value = 77;
    // Only a negative status is required here, not one particular code, but the out-value must
    // still be cleared.
    EXPECT_LT(DAL(QVTR_DAL_GetSampleRate)(&value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(SupportedKsps(QVTR_API_ERR_DATA_NOT_AVAILABLE).empty());
    // The validation call itself succeeds and reports through its verdict that there is nothing to
    // judge yet.
    EXPECT_EQ(Verdict(), QVTR_CONFIG_NOT_REPORTED);
    uint8_t slots = 0;
    // The slot count and the SPI baud range are answered without a host or board: 2 slots, and
    // clocks from 1 Hz to 100 MHz.
    ASSERT_EQ(DAL(QVTR_DAL_GetSupportedMikrobusSlots)(&slots), QVTR_API_OK);
    EXPECT_EQ(slots, 2);
    int32_t low = 0, high = 0;
    ASSERT_EQ(DAL(QVTR_DAL_GetSpiBaudRange)(&low, &high), QVTR_API_OK);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 100000000);
}

// A board connected again soon after its last connection tells its mode with its first metadata
// at once, not a keep-alive period after the last one of the earlier connection.
TEST_F(ApiBoardConfigTest, AReconnectedBoardTellsItsModeAtOnce) {
    // Only the host is connected here; the board is connected in each round and disconnected at
    // its end, so the second round is a reconnect made at once after the first.
    ConnectHost();
    const auto getMode = DAL(QVTR_DAL_GetDeviceOpMode);
    int32_t mode = 0;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(DAL(QVTR_DAL_DeviceConnect)(1), QVTR_API_OK);
        const auto start = std::chrono::steady_clock::now();
        // The poll may last up to 8000 ms, far above the 2 s bound checked next, so a slow first
        // report fails the timing expectation rather than the wait.
        ASSERT_TRUE(WaitUntil([&] { return getMode(&mode) == QVTR_API_OK; }, 8000)) << "round " << round;
        // The keep-alive period is 3 s; the old wait after a reconnect was nearly all of it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000)) << "round " << round;
        EXPECT_EQ(mode, QVTR_DOP_FW_ACQ_SPI);
        // Disconnecting ends the round, so the next round's connect is the quick reconnect being
        // timed.
        ASSERT_EQ(DAL(QVTR_DAL_DeviceDisconnect)(0), QVTR_API_OK);
    }
}

// The simulator's default board reports the firmware SPI acquisition mode, which offers 9 rates.
TEST_F(ApiBoardConfigTest, FirmwareAcquisitionModeRatesAndSlots) {
    ConnectBoard();
    int32_t value = 0;
    ASSERT_EQ(DAL(QVTR_DAL_GetDeviceOpMode)(&value), QVTR_API_OK);
    EXPECT_EQ(value, QVTR_DOP_FW_ACQ_SPI);
    EXPECT_EQ(SupportedKsps(), (std::vector<int32_t>{50, 100, 125, 200, 250, 400, 500, 800, 1000}));

    ASSERT_EQ(DAL(QVTR_DAL_SetKspsSampleRate)(500), QVTR_API_OK);
    // A rate code is the 1-based position of the rate in the supported list: 500 ksps is 7th in
    // 50, 100, 125, 200, 250, 400, 500, 800, 1000, so its code is 7.
    EXPECT_EQ(RateCode(), 7);
    ASSERT_EQ(DAL(QVTR_DAL_GetKspsSampleRate)(&value), QVTR_API_OK);
    EXPECT_EQ(value, 500);
    ASSERT_EQ(DAL(QVTR_DAL_GetSampleRate)(&value), QVTR_API_OK);
    // GetSampleRate reports samples per second: 500 ksps reads as 500000.
    EXPECT_EQ(value, 500000);
    EXPECT_EQ(Verdict(), QVTR_CONFIG_VALID);
    // The log shows that setting the rate in ksps also goes through the code setter, with the
    // converted code 7.
    EXPECT_TRUE(LogHas("QVTR_DAL_SetKspsSampleRate: sampleRate = 500 ksps\n"));
    EXPECT_TRUE(LogHas("QVTR_DAL_SetQvtrSampleRate: sampleRate = 7\n"));

    // Rates without a code, and codes outside the list, are refused and change nothing.
    EXPECT_EQ(DAL(QVTR_DAL_SetKspsSampleRate)(150), QVTR_API_ERR_INVALID_INPUT);
    // The list has 9 entries, so code 10 has no rate.
    EXPECT_EQ(DAL(QVTR_DAL_SetQvtrSampleRate)(10), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(RateCode(), 7);

    // GetSupportedMikrobusSlots reported 2 slots, so slot 3 is out of range and slot 2 is the
    // highest accepted.
    EXPECT_EQ(DAL(QVTR_DAL_SetActiveMikrobusSlot)(3), QVTR_API_ERR_INVALID_INPUT);
    ASSERT_EQ(DAL(QVTR_DAL_SetActiveMikrobusSlot)(2), QVTR_API_OK);
    uint8_t slot = 0;
    ASSERT_EQ(DAL(QVTR_DAL_GetActiveMikrobusSlot)(&slot), QVTR_API_OK);
    EXPECT_EQ(slot, 2);

    // In this mode the two waveform exports refuse with different codes: the getter says the
    // request is invalid, and the setter says the mode is wrong.
    EXPECT_EQ(DAL(QVTR_DAL_GetMcuSimulatedWaveform)(&value), QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_EQ(DAL(QVTR_DAL_SetMcuSimulatedWaveform)(2), QVTR_API_ERR_INCOMPATIBLE_OPMODE);

    // The first field of BoardConfig is the mode and the second is the rate code, as the code 4
    // read back shows; a mode of 0 or a code of 0 is refused.
    ASSERT_EQ(DAL(QVTR_DAL_SetBoardConfig)(BoardConfig{QVTR_DOP_FW_ACQ_SPI, 4, 1}), QVTR_API_OK);
    EXPECT_EQ(RateCode(), 4);
    EXPECT_EQ(DAL(QVTR_DAL_SetBoardConfig)(BoardConfig{0, 4, 1}), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(DAL(QVTR_DAL_SetBoardConfig)(BoardConfig{QVTR_DOP_FW_ACQ_SPI, 0, 1}), QVTR_API_ERR_INVALID_INPUT);

    // No SPI clock in a firmware mode: the status says so, the value is no clock.
    value = 77;
    // The status reports the incompatible mode, yet 0 is still written, so the caller never sees
    // the preset 77.
    EXPECT_EQ(DAL(QVTR_DAL_GetSpiBaudrate)(&value), QVTR_API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(DAL(QVTR_DAL_SetSpiBaudrate)(1000000), QVTR_API_ERR_INCOMPATIBLE_OPMODE);
    // A SAR part has no register map.
    EXPECT_EQ(DAL(QVTR_DAL_ReadRegister)(1, 8, &value), QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_EQ(DAL(QVTR_DAL_WriteRegister)(1, 8, 5), QVTR_API_ERR_INVALID_REQUEST);
}

TEST_F(ApiBoardConfigTest, McuSimulationModeWaveformsAndItsParts) {
    // Connected in the MCU simulation mode, where a waveform can be set and read back.
    ConnectBoard(1, QVTR_DOP_MCU_SIM);
    ASSERT_EQ(DAL(QVTR_DAL_SetMcuSimulatedWaveform)(3), QVTR_API_OK);
    int32_t waveform = 0;
    ASSERT_EQ(DAL(QVTR_DAL_GetMcuSimulatedWaveform)(&waveform), QVTR_API_OK);
    EXPECT_EQ(waveform, 3);
    // Slots have no meaning in this mode; the getter still clears the preset 9 to 0.
    EXPECT_EQ(DAL(QVTR_DAL_SetActiveMikrobusSlot)(1), QVTR_API_ERR_INVALID_REQUEST);
    uint8_t slot = 9;
    EXPECT_EQ(DAL(QVTR_DAL_GetActiveMikrobusSlot)(&slot), QVTR_API_ERR_INVALID_REQUEST);
    EXPECT_EQ(slot, 0);
    // The simulation list lacks 125 ksps, which the firmware mode offers, so that rate is refused
    // here.
    EXPECT_EQ(SupportedKsps(), (std::vector<int32_t>{50, 100, 200, 250, 400, 500, 800, 1000}));
    EXPECT_EQ(DAL(QVTR_DAL_SetKspsSampleRate)(125), QVTR_API_ERR_INVALID_INPUT);  // not simulated
    // With the default 16-bit part and the default rate, the configuration is valid.
    EXPECT_EQ(Verdict(), QVTR_CONFIG_VALID);

    // The simulation is of 16-bit parts only; the selection keeps the board's mode.
    ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQS7420D-10"), QVTR_API_OK);
    EXPECT_EQ(Verdict(), QVTR_CONFIG_MODE_UNSUPPORTED);
    // A 500 ksps part on a board that simulates at its top rate of 1000 ksps.
    ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQS7430-05"), QVTR_API_OK);
    // The board stays at its earlier rate, above this part's top, until the rate is lowered to the
    // part's 500 ksps; after that the list holds only the mode's rates up to 500.
    EXPECT_EQ(Verdict(), QVTR_CONFIG_RATE_UNSUPPORTED);
    ASSERT_EQ(DAL(QVTR_DAL_SetKspsSampleRate)(500), QVTR_API_OK);
    EXPECT_EQ(Verdict(), QVTR_CONFIG_VALID);
    EXPECT_EQ(SupportedKsps(), (std::vector<int32_t>{50, 100, 200, 250, 400, 500}));
    // Another family keeps the board's mode as well, which that family does not offer.
    ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQD824R"), QVTR_API_OK);
    int32_t mode = 0;
    ASSERT_EQ(DAL(QVTR_DAL_GetDeviceOpMode)(&mode), QVTR_API_OK);
    EXPECT_EQ(mode, QVTR_DOP_MCU_SIM);
    EXPECT_EQ(Verdict(), QVTR_CONFIG_MODE_UNSUPPORTED);
}

// While acquiring, mode changes, register access and part selection are all refused with the
// acquisition code. For the same SAR part, the firmware test saw invalid request for register
// access, so the acquisition check comes first; once acquisition stops, the selection is accepted
// again.
TEST_F(ApiBoardConfigTest, ConfigurationWaitsWhileSamplesAreAcquired) {
    ConnectBoard();
    ASSERT_EQ(DAL(QVTR_DAL_StartContinuousAcquisition)(0), QVTR_API_OK);
    int32_t value = 0;
    EXPECT_EQ(DAL(QVTR_DAL_SetDeviceOpMode)(QVTR_DOP_MCU_SIM), QVTR_API_ERR_ACQUISITION_ONGOING);
    EXPECT_EQ(DAL(QVTR_DAL_ReadRegister)(1, 8, &value), QVTR_API_ERR_ACQUISITION_ONGOING);
    EXPECT_EQ(DAL(QVTR_DAL_WriteRegister)(1, 8, 1), QVTR_API_ERR_ACQUISITION_ONGOING);
    EXPECT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQS7410-05"), QVTR_API_ERR_ACQUISITION_ONGOING);
    EXPECT_TRUE(LogHas("DBG : Request rejected because samples acquisition is ongoing\n"));
    ASSERT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQS7410-05"), QVTR_API_OK);
}

// Nothing is connected here, yet each null argument gives invalid input rather than a connection
// or data status, so null checks come first. The value and list locals give real pointers for the
// other argument, so only the argument each case names is null.
TEST_F(ApiBoardConfigTest, NullPointersAreRefused) {
    int32_t value = 0;
    const int32_t* list = nullptr;
    struct Case {
        const char* name;
        std::function<int32_t()> call;
    } cases[] = {
        {"GetActiveMikrobusSlot", [&] { return DAL(QVTR_DAL_GetActiveMikrobusSlot)(nullptr); }},
        {"GetSupportedMikrobusSlots", [&] { return DAL(QVTR_DAL_GetSupportedMikrobusSlots)(nullptr); }},
        {"GetDeviceOpMode", [&] { return DAL(QVTR_DAL_GetDeviceOpMode)(nullptr); }},
        {"GetMcuSimulatedWaveform", [&] { return DAL(QVTR_DAL_GetMcuSimulatedWaveform)(nullptr); }},
        {"GetQvtrSampleRate", [&] { return DAL(QVTR_DAL_GetQvtrSampleRate)(nullptr); }},
        {"GetKspsSampleRate", [&] { return DAL(QVTR_DAL_GetKspsSampleRate)(nullptr); }},
        {"GetSupportedKsps list", [&] { return DAL(QVTR_DAL_GetSupportedKsps)(nullptr, &value); }},
        {"GetSupportedKsps count", [&] { return DAL(QVTR_DAL_GetSupportedKsps)(&list, nullptr); }},
        {"GetSampleRate", [&] { return DAL(QVTR_DAL_GetSampleRate)(nullptr); }},
        {"ValidateDeviceConfiguration", [&] { return DAL(QVTR_DAL_ValidateDeviceConfiguration)(nullptr); }},
        {"GetSpiBaudrate", [&] { return DAL(QVTR_DAL_GetSpiBaudrate)(nullptr); }},
        {"GetSpiBaudRange", [&] { return DAL(QVTR_DAL_GetSpiBaudRange)(&value, nullptr); }},
        {"ReadRegister", [&] { return DAL(QVTR_DAL_ReadRegister)(0, 8, nullptr); }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), QVTR_API_ERR_INVALID_INPUT) << c.name;
}

}  // namespace
}  // namespace qvtr::test

namespace qvtr::test {
namespace {

// The simulator is started with one board described by its own configuration string. The
// delta-sigma part TQD824R is selected before the board connects in the generic SPI mode, so the
// connection is made with that part active rather than the default SAR part.
class ApiSpiConfigTest : public ApiTest {
protected:
    void SetUp() override {
        StartSim({"id=1,part=TQD824R,mode=3"});
        Load();
        ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQD824R"), QVTR_API_OK);
        ConnectBoard(1, QVTR_DOP_GEN_SPI);
    }
};

// The board starts with some non-zero SPI clock; a set clock reads back exactly, and 0 falls below
// the reported low end of 1.
TEST_F(ApiSpiConfigTest, SpiClockAndChipRegistersInGenericSpiMode) {
    int32_t clock = 0;
    ASSERT_EQ(DAL(QVTR_DAL_GetSpiBaudrate)(&clock), QVTR_API_OK);
    EXPECT_GT(clock, 0);
    ASSERT_EQ(DAL(QVTR_DAL_SetSpiBaudrate)(2000000), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_GetSpiBaudrate)(&clock), QVTR_API_OK);
    EXPECT_EQ(clock, 2000000);
    EXPECT_EQ(DAL(QVTR_DAL_SetSpiBaudrate)(0), QVTR_API_ERR_INVALID_INPUT);

    // A value written to register 3 reads back from register 3 and also from 0x103, whose low byte
    // is 0x03.
    ASSERT_EQ(DAL(QVTR_DAL_WriteRegister)(3, 8, 0x5A), QVTR_API_OK);
    int32_t value = -1;
    ASSERT_EQ(DAL(QVTR_DAL_ReadRegister)(3, 8, &value), QVTR_API_OK);
    EXPECT_EQ(value, 0x5A);
    // Only the low byte of the address travels.
    ASSERT_EQ(DAL(QVTR_DAL_ReadRegister)(0x103, 8, &value), QVTR_API_OK);
    EXPECT_EQ(value, 0x5A);

    // The board times the delta-sigma samples at the period set here; faster than the modulator
    // converts at its clock and OSR is a rate that the configuration does not support.
    int32_t actual = 0, rate = 0, verdict = -1;
    // The actual rate written back by the setter is what GetSampleRate then reports. Validation
    // still succeeds as a call and reports an unsupported rate until a slower rate is set.
    ASSERT_EQ(DAL(QVTR_DAL_DSAdcSetSampleRate)(15000, &actual), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_GetSampleRate)(&rate), QVTR_API_OK);
    EXPECT_EQ(rate, actual);
    ASSERT_EQ(DAL(QVTR_DAL_ValidateDeviceConfiguration)(&verdict), QVTR_API_OK);
    EXPECT_EQ(verdict, QVTR_CONFIG_RATE_UNSUPPORTED);
    ASSERT_EQ(DAL(QVTR_DAL_DSAdcSetSampleRate)(1000, &actual), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_ValidateDeviceConfiguration)(&verdict), QVTR_API_OK);
    EXPECT_EQ(verdict, QVTR_CONFIG_VALID);
    // A part of the same family keeps the bridge and configures the board again.
    ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQD822R"), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_GetSpiBaudrate)(&clock), QVTR_API_OK);
    EXPECT_EQ(clock, 2000000);
}

// A shot leaves the board in the temporary mode; connected again, the board reads as the generic
// SPI board it was left as, and takes the next shot in that mode.
TEST_F(ApiSpiConfigTest, ABoardLeftInTheTemporaryModeReadsGenericSpiAtTheNextConnect) {
    // Room for 64 samples of 3 bytes each.
    std::vector<uint8_t> samples(3 * 64);
    ASSERT_EQ(DAL(QVTR_DAL_GetSingleShotAcquisition)(samples.data(), 64), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_DeviceDisconnect)(0), QVTR_API_OK);
    // The board's mode is read from the simulator's own status, not through the library, and the
    // full status is printed if the check fails.
    ASSERT_NE(Sim().Command("status 1").find(" mode=97 "), std::string::npos) << Sim().Command("status 1");

    ASSERT_EQ(DAL(QVTR_DAL_DeviceConnect)(1), QVTR_API_OK);
    const auto getMode = DAL(QVTR_DAL_GetDeviceOpMode);
    int32_t mode = 0;
    // The first report is awaited for up to 8000 ms.
    EXPECT_TRUE(WaitUntil([&] { return getMode(&mode) == QVTR_API_OK; }, 8000)) << "the mode never read";
    EXPECT_EQ(mode, QVTR_DOP_GEN_SPI);
    int32_t verdict = -1;
    ASSERT_EQ(DAL(QVTR_DAL_ValidateDeviceConfiguration)(&verdict), QVTR_API_OK);
    EXPECT_EQ(verdict, QVTR_CONFIG_VALID);

    // Setting the generic SPI mode again is accepted, and the next shot leaves the mode reading
    // generic SPI.
    ASSERT_EQ(DAL(QVTR_DAL_SetDeviceOpMode)(QVTR_DOP_GEN_SPI), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_GetSingleShotAcquisition)(samples.data(), 64), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_GetDeviceOpMode)(&mode), QVTR_API_OK);
    EXPECT_EQ(mode, QVTR_DOP_GEN_SPI);
}

}  // namespace
}  // namespace qvtr::test
