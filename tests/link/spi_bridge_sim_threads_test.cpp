// The generic SPI bridges against a simulated board in generic SPI mode: SPI configuration,
// register access on both chips, delta-sigma acquisition compared with the simulated signal,
// DAC injection compared with the prepared tables, the stop and release stages, and the
// board's refusals as the bridges report them.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "dal/core/catalog/dev_model_dac.h"
#include "dal/core/catalog/dev_model_ds.h"
#include "dal/core/ctrl/dac_channels.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/operation_mode.h"
#include "dal/link/request_type.h"
#include "dal/link/spi_bridge.h"
#include "dal/link/spi_bridge_82xx.h"
#include "dal/link/spi_bridge_dac.h"
#include "tests/link/bridge_rig.h"
#include "tests/link/spi_sim.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

using Clock = std::chrono::steady_clock;

// Converts a request type to the int32_t that the wait and completion calls take.
constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

// Holds the release stages in the order they were reported. The lock keeps the callback's appends
// apart from the test's copies, since tests poll this list with WaitUntil while a release may
// still be finishing.
std::mutex stagesLock;
std::vector<int32_t> stages;

// Matches the release-done callback's shape. The user value installed in SetUp is ignored and only
// the stage number is kept.
void RecordStage(int32_t user, int32_t stage) {
    (void)user;
    std::lock_guard<std::mutex> guard(stagesLock);
    stages.push_back(stage);
}

std::vector<int32_t> Stages() {
    std::lock_guard<std::mutex> guard(stagesLock);
    return stages;
}

class SpiOnSim : public ::testing::Test {
protected:
    SpiOnSim(const char* part, const std::string& board) : part_(part), sim(board) {}

    // The simulator must have started before its control port is used. stages is global across
    // tests, so it is cleared before the callback is installed; each test then sees only its own
    // release stages.
    void SetUp() override {
        ASSERT_TRUE(sim.Started()) << sim.Error();
        ASSERT_EQ(rig.Catalogue().SelectPartNo(part_), API_OK);
        ASSERT_EQ(rig.ConnectBoard(sim.ControlPort()), API_OK);
        {
            std::lock_guard<std::mutex> guard(stagesLock);
            stages.clear();
        }
        rig.Comm().InstallReleaseDone(&RecordStage, 7);
    }

    // Selects the generic SPI bridge, then activates its mode. If selection fails, activation is
    // skipped and the selection's code is returned.
    int32_t SwitchToGenericSpi() {
        int32_t code = rig.Comm().Bridges().select_active_bridge(dop_gen_spi);
        return code != API_OK ? code : rig.Active().activate_bridge_mode();
    }

    std::shared_ptr<DeviceModel> Model() { return rig.Catalogue().GetActiveModel(); }

    const char* part_;
    SpiSim sim;
    BridgeRig rig;
};

// ---------------------------------------------------------------------------------------------
// The delta-sigma ADC.

class DeltaSigmaOnSim : public SpiOnSim {
protected:
    DeltaSigmaOnSim() : SpiOnSim("TQD824R", "id=1,part=TQD824R,mode=3,noise_dbfs=-400") {}

    void SetUp() override {
        SpiOnSim::SetUp();
        // 10,000 samples per second keep the transfers short.
        auto model = std::dynamic_pointer_cast<DevModel_ds>(Model());
        ASSERT_TRUE(model);
        // 100 us per sample gives 10,000 samples per second. The period is set before the mode
        // switch, and the entry test expects the board to report the same 100 us.
        ASSERT_EQ(model->SetSamplePeriodUs(100), API_OK);
        ASSERT_EQ(SwitchToGenericSpi(), API_OK);
        // After the switch the active bridge must be the delta-sigma class. A failed cast stops
        // the fixture here, before any test uses a null pointer.
        bridge = dynamic_cast<SPIBridge_82xx*>(&rig.Active());
        ASSERT_NE(bridge, nullptr);
    }

    // Little-endian 3-byte samples against the board's conversions from `first` on.
    void ExpectConversions(const std::vector<uint8_t>& bytes, uint64_t first) {
        // Bytes short of a full sample at the end are ignored. Samples are built least significant
        // byte first: {0x56, 0x34, 0x12} gives 0x123456, which must equal the simulator's
        // conversion first + i.
        const size_t count = bytes.size() / 3;
        const std::vector<uint32_t> words = sim.ExpectedWords(first, count);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t got = bytes[3 * i] | bytes[3 * i + 1] << 8 | bytes[3 * i + 2] << 16;
            ASSERT_EQ(got, words[i]) << "sample " << i;
        }
    }

    SPIBridge_82xx* bridge = nullptr;
};

// Mode entry alone, with no further call, must have set the default clock, these ADC register
// values and the 100 us period from SetUp.
TEST_F(DeltaSigmaOnSim, EnteringTheModeSetsTheClockAndConfiguresTheAdc) {
    EXPECT_EQ(sim.ClockHz(), SPIBridge::kDefaultSpiClockHz);
    EXPECT_EQ(sim.AdcRegister(4), 0x800208u);
    EXPECT_EQ(sim.AdcRegister(1), 0xE0u);
    EXPECT_EQ(sim.AdcRegister(2), 0x04u);
    EXPECT_EQ(sim.PeriodUs(), 100u);
}

TEST_F(DeltaSigmaOnSim, SpiClockModeAndGpioReachTheBoardAndOutOfRangeValuesDoNot) {
    // The out-of-range clocks are refused before any traffic, so the simulated clock keeps its
    // default. The largest value checked, 100000000, is accepted and read back.
    EXPECT_EQ(bridge->SetSpiBaudrate(0), API_ERR_INVALID_INPUT);
    EXPECT_EQ(bridge->SetSpiBaudrate(100000001), API_ERR_INVALID_INPUT);
    EXPECT_EQ(sim.ClockHz(), SPIBridge::kDefaultSpiClockHz);
    EXPECT_EQ(bridge->SetSpiBaudrate(100000000), API_OK);
    EXPECT_EQ(sim.ClockHz(), 100000000u);
    EXPECT_EQ(bridge->GetSpiBaudrate(), 100000000);

    // The SPI mode is checked only when the posted request runs. Posting mode 4 succeeds, its
    // completion reports API_ERR_INVALID_INPUT, and the bridge keeps mode 2.
    ASSERT_EQ(bridge->PostSetSpiMode(2), API_OK);
    EXPECT_EQ(bridge->WaitLatestRequest(T(RequestType::SetSpiMode)), API_OK);
    EXPECT_EQ(sim.SpiMode(), 2);
    ASSERT_EQ(bridge->PostSetSpiMode(4), API_OK);
    EXPECT_EQ(bridge->WaitLatestRequest(T(RequestType::SetSpiMode)), API_ERR_INVALID_INPUT);
    EXPECT_EQ(bridge->SpiMode(), 2);

    // The GPIO requests only have to complete with API_OK; the simulator's GPIO state is not
    // inspected.
    ASSERT_EQ(bridge->PostSpiGpioSetup(0x0102, 1, 1), API_OK);
    EXPECT_EQ(bridge->WaitLatestRequest(T(RequestType::SpiGpioSetup)), API_OK);
    ASSERT_EQ(bridge->PostSpiGpioManip(0x0102, 4, 0x0304), API_OK);
    EXPECT_EQ(bridge->WaitLatestRequest(T(RequestType::SpiGpioManip)), API_OK);
}

TEST_F(DeltaSigmaOnSim, RegistersAreWrittenAndReadAtTheirWidths) {
    struct Case {
        uint8_t address;
        uint8_t width;
        uint32_t value;
    };
    // Each width makes a round trip: the write must reach the simulated register, and the read
    // must decode the same value into the model's register shadow.
    for (const Case& c : {Case{7, 8, 0x5A}, Case{5, 24, 0x123456}, Case{3, 4, 0x9}}) {
        SCOPED_TRACE(static_cast<int>(c.address));
        ASSERT_EQ(bridge->WriteRegister(c.address, c.width, c.value), API_OK);
        EXPECT_EQ(sim.AdcRegister(c.address), c.value);
        ASSERT_EQ(bridge->ReadRegister(c.address, c.width), API_OK);
        uint32_t read = 0;
        ASSERT_TRUE(Model()->GetRegister(c.address, read));
        EXPECT_EQ(read, c.value);
    }
    // A 16-bit read of register 0xE must decode what the simulator holds there. Width 12 is
    // refused before any traffic.
    ASSERT_EQ(bridge->ReadRegister(0xE, 16), API_OK);
    uint32_t id = 0;
    ASSERT_TRUE(Model()->GetRegister(0xE, id));
    EXPECT_EQ(id, 0x000Bu);
    EXPECT_EQ(bridge->ReadRegister(1, 12), API_ERR_INVALID_INPUT);
}

TEST_F(DeltaSigmaOnSim, ASingleShotDeliversTheSimulatedConversionsAfterTheSettlingOnesAndReleases) {
    // first is taken before the shot, so the expected run starts at the board's next conversion
    // plus the kSettlingSamples the bridge discards.
    const uint64_t first = sim.NextConversion();
    std::vector<uint8_t> buffer(300 * 3);
    ASSERT_EQ(rig.Comm().AcquireSamples(buffer.data(), 300, nullptr), API_OK);
    ExpectConversions(buffer, first + SPIBridge_82xx::kSettlingSamples);

    // The stop reported stage 1 at once; the clean-up put the board into the temporary mode.
    EXPECT_TRUE(WaitUntil([&] { return Stages().size() == 2; }));
    // WaitUntil is needed because the second stage may arrive after AcquireSamples has already
    // returned.
    EXPECT_EQ(Stages(), (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(bridge->IsAcquisitionReleasing());
    EXPECT_EQ(sim.Mode(), 0x61);

    // The board goes on executing generic SPI commands; the next shot settles afresh.
    const uint64_t next = sim.NextConversion();
    ASSERT_EQ(rig.Comm().AcquireSamples(buffer.data(), 10, nullptr), API_OK);
    // Only the first 10 samples (30 bytes) of the reused buffer belong to this shot; the rest
    // still holds the previous one.
    ExpectConversions(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 30), next + 2);
}

TEST_F(DeltaSigmaOnSim, ContinuousAcquisitionFillsTheRingWithTheConversionsInOrder) {
    rig.Comm().Ring().SetUnitSize(3);
    const uint64_t first = sim.NextConversion();
    ASSERT_EQ(bridge->StartContinuousAcquisition(0), API_OK);
    // A quarter of a second would be 2502 samples; one transfer carries at most 986.
    EXPECT_EQ(bridge->SamplesPerTransfer(), SPIBridge::kMaxTransferBytes / 5 - 1);
    // The data size is set to one continuous packet before the polling below starts.
    ASSERT_EQ(bridge->SetDataSize(bridge->GetContinuousPacketLength()), API_OK);
    // wanted counts samples over three transfers: 3 × 986 = 2958. The ring must hold wanted × 3 =
    // 8874 bytes, about 0.3 s of data at 10,000 samples per second.
    const uint32_t wanted = 3 * bridge->SamplesPerTransfer();
    ASSERT_TRUE(WaitUntil([&] {
        (void)bridge->AcquireData(nullptr);  // what the data timer does every 10 ms
        return rig.Comm().Ring().Fill() >= wanted * 3;
    }));
    EXPECT_EQ(bridge->StopContinuousAcquisition(), API_OK);
    EXPECT_TRUE(WaitUntil([&] { return !bridge->IsAcquisitionReleasing(); }));
    // A continuous stop reports the same two stages as a single shot.
    EXPECT_EQ(Stages(), (std::vector<int32_t>{1, 2}));

    std::vector<uint8_t> bytes(wanted * 3);
    // All 8874 bytes are compared with consecutive simulated conversions, so a sample lost or
    // repeated at a transfer boundary would fail.
    ASSERT_EQ(rig.Comm().Ring().Read(bytes.data(), wanted * 3, nullptr, nullptr, false), wanted * 3);
    ExpectConversions(bytes, first + SPIBridge_82xx::kSettlingSamples);
}

TEST_F(DeltaSigmaOnSim, BoardsThatKeepRefusingEndTransfersAndCommandsWithTheTimeoutCode) {
    // The injected fault stands for a million attempts. A clock change, a register read and an
    // acquisition transfer must each give up with API_ERR_SPI_ABORTED instead of retrying forever.
    ASSERT_TRUE(sim.Command("fault board 1 ack x on=w count=1000000"));
    EXPECT_EQ(bridge->SetSpiBaudrate(1000000), API_ERR_SPI_ABORTED);
    EXPECT_EQ(bridge->ReadRegister(7, 8), API_ERR_SPI_ABORTED);
    std::vector<uint8_t> buffer(30);
    ASSERT_EQ(bridge->StartContinuousAcquisition(10), API_OK);
    EXPECT_EQ(bridge->AcquireDataAndWait(buffer.data()), API_ERR_SPI_ABORTED);
    ASSERT_TRUE(sim.Command("clear board 1"));
    // Clearing the fault restores normal replies on the same connection.
    EXPECT_EQ(bridge->ReadRegister(7, 8), API_OK) << "the link stays usable";
}

TEST_F(DeltaSigmaOnSim, AFailedWriteOfARegisterReadEndsItWithThatCodeAndDecodesNothing) {
    // Register 7 is read once so the model holds a value, then that value is erased. If the
    // faulted read decoded anything, GetRegister would find a value again.
    ASSERT_EQ(bridge->ReadRegister(7, 8), API_OK);
    Model()->EraseRegister(7);
    ASSERT_TRUE(sim.Command("fault board 1 ack ? on=w"));
    EXPECT_EQ(bridge->ReadRegister(7, 8), API_ERR_OUT_OF_SYNC);
    uint32_t value = 0;
    EXPECT_FALSE(Model()->GetRegister(7, value));
}

TEST_F(DeltaSigmaOnSim, StopInAnotherModeStillReportsTheReleaseAndReturnsTheCode) {
    // The raw mode is changed under the bridge. The stop returns the refusal, yet it still reports
    // both stages and leaves no release pending, and later register access is refused the same
    // way.
    ASSERT_EQ(bridge->StartContinuousAcquisition(0), API_OK);
    Model()->SetRawOpMode(5);
    EXPECT_EQ(bridge->StopContinuousAcquisition(), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_FALSE(bridge->IsAcquisitionReleasing());
    EXPECT_EQ(Stages(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(bridge->ReadRegister(7, 8), API_ERR_INCOMPATIBLE_OPMODE);
}

// ---------------------------------------------------------------------------------------------
// The DAC.

class DacOnSim : public SpiOnSim {
protected:
    DacOnSim() : SpiOnSim("TQV6KMB24", "id=1,part=TQV6KMB24,mode=3") {}

    void SetUp() override {
        SpiOnSim::SetUp();
        ASSERT_EQ(SwitchToGenericSpi(), API_OK);
        bridge = dynamic_cast<SPIBridge_dac*>(&rig.Active());
        ASSERT_NE(bridge, nullptr);
    }

    // Copies the table the catalogue prepared for a channel. On error the failure is recorded and
    // the caller gets whatever DacGetOutputs left in the vector.
    std::vector<int32_t> Outputs(uint32_t channel) {
        std::vector<int32_t> codes;
        EXPECT_EQ(DacGetOutputs(rig.Catalogue(), channel, codes), API_OK);
        return codes;
    }

    // Keeps only the simulator's played codes for one channel, in the order they were played.
    std::vector<PlayedCode> PlayedOn(uint32_t channel) {
        std::vector<PlayedCode> mine;
        for (const PlayedCode& p : sim.Played()) {
            if (p.channel == channel) {
                mine.push_back(p);
            }
        }
        return mine;
    }

    SPIBridge_dac* bridge = nullptr;
};

TEST_F(DacOnSim, ChannelRegistersAreWrittenAndReadBack) {
    EXPECT_EQ(sim.ClockHz(), SPIBridge::kDefaultSpiClockHz);
    // A 16-bit channel register must make a round trip through the simulator and the model's
    // register shadow.
    ASSERT_EQ(bridge->WriteRegister(3, 16, 0x0ABC), API_OK);
    EXPECT_EQ(sim.DacRegister(3), 0x0ABC);
    ASSERT_EQ(bridge->ReadRegister(3, 16), API_OK);
    uint32_t read = 0;
    ASSERT_TRUE(Model()->GetRegister(3, read));
    EXPECT_EQ(read, 0x0ABCu);
}

TEST_F(DacOnSim, AtRatesAbove1kHzCommandsAndRegisterAccessOutlastAFewRefusals) {
    // The board refuses while it still clocks the last injected block, as right after a stop.
    const uint32_t one[] = {0};
    uint32_t total = 0;
    // Preparing channel 0 at 4000 per second puts the timed period under 1000 us, the condition
    // the test name sets. The next assert guards it.
    ASSERT_EQ(DacPrepareSignalInjection(rig.Catalogue(), false, one, 1, 4000, total), API_OK);
    ASSERT_LT(Model()->GetTimedSamplePeriodUs(), 1000u);
    // Three refusals are injected before each operation. Both the register write and the clock
    // change must outlast them and reach the board.
    ASSERT_TRUE(sim.Command("fault board 1 ack x on=w count=3"));
    EXPECT_EQ(bridge->WriteRegister(3, 16, 0x0ABC), API_OK);
    EXPECT_EQ(sim.DacRegister(3), 0x0ABC);
    ASSERT_TRUE(sim.Command("fault board 1 ack x on=w count=3"));
    EXPECT_EQ(bridge->SetSpiBaudrate(1000000), API_OK);
    EXPECT_EQ(sim.ClockHz(), 1000000u);
    ASSERT_TRUE(sim.Command("clear board 1"));
}

TEST_F(DacOnSim, InjectionPlaysThePreparedSineTablesInOrderAndTheDcCodeOnce) {
    DeviceManager& catalogue = rig.Catalogue();
    // Channels 0 and 2 are sines and channel 1 is DC. 4000 writes per second shared by two sine
    // channels means each one is written every 500 us.
    ASSERT_EQ(DacSetSignalInCodes(catalogue, false, 0, SIGNAL_SINE, 100, 0, 4095, 0), API_OK);
    ASSERT_EQ(DacSetSignalInCodes(catalogue, false, 1, SIGNAL_DC, 1, 0, 0, 1234), API_OK);
    ASSERT_EQ(DacSetSignalInCodes(catalogue, false, 2, SIGNAL_SINE, 50, 1000, 3000, 0), API_OK);
    const uint32_t channels[] = {0, 1, 2};
    uint32_t total = 0;
    ASSERT_EQ(DacPrepareSignalInjection(catalogue, false, channels, 3, 4000, total), API_OK);
    ASSERT_EQ(total, 4000u);  // 2000 per sine channel, one write every 250 us

    ASSERT_EQ(bridge->StartSignalInjection(), API_OK);
    // The DC code is written by the start itself, before any block is posted.
    EXPECT_EQ(sim.DacRegister(1), 1234);
    // Two blocks, as the injection timer would post them; the second waits while the first
    // clocks, because the board refuses writes meanwhile.
    uint32_t ids[2] = {};
    // Each post fills in its request id. Both blocks are queued at normal priority, then each is
    // awaited by its own id.
    ASSERT_EQ(bridge->PostSpiSignalInjection(ids[0], AbstractBridge::kPriorityNormal), API_OK);
    ASSERT_EQ(bridge->PostSpiSignalInjection(ids[1], AbstractBridge::kPriorityNormal), API_OK);
    for (uint32_t id : ids) {
        EXPECT_EQ(rig.Comm().WaitRequestCompletion(T(RequestType::SpiSignalInjection), id), API_OK);
    }
    ASSERT_TRUE(sim.WaitIdle());
    // A count above zero shows the second block really met the board's refusals while the first
    // one was clocking.
    EXPECT_GT(sim.RefusedWrites(), 0u);

    struct Channel {
        uint32_t number;
        std::vector<int32_t> table;
    };
    for (const Channel& c : {Channel{0, Outputs(0)}, Channel{2, Outputs(2)}}) {
        SCOPED_TRACE(c.number);
        const std::vector<PlayedCode> played = PlayedOn(c.number);
        ASSERT_EQ(played.size(), 1u + 2 * 500) << "the start's write, then 500 per block";
        ASSERT_FALSE(c.table.empty());
        for (size_t k = 0; k < played.size(); ++k) {
            // Each played code must follow the channel's prepared table from its first entry,
            // wrapping by k % size, across the start's write and both blocks.
            ASSERT_EQ(played[k].code, c.table[k % c.table.size()]) << k;
        }
        // Within a block the channel is written every other 250 us step.
        EXPECT_EQ(played[2].timeUs - played[1].timeUs, 500u);
        // played[1] is the first write of the first block and played[500] its last, so 499 gaps of
        // 500 us lie between them.
        EXPECT_EQ(played[500].timeUs - played[1].timeUs, 499u * 500);
    }
    const std::vector<PlayedCode> dc = PlayedOn(1);
    ASSERT_EQ(dc.size(), 1u);
    EXPECT_EQ(dc[0].code, 1234);

    // The stop is followed by a clean-up. Once it is done the board is back in the same mode the
    // delta-sigma single shot leaves it in.
    EXPECT_EQ(bridge->StopSignalInjection(), API_OK);
    EXPECT_TRUE(WaitUntil([&] { return !bridge->IsInjectionReleasing(); }));
    EXPECT_EQ(sim.Mode(), 0x61);
}

TEST_F(DacOnSim, StartRefusesWhatCannotBePlayed) {
    DeviceManager& catalogue = rig.Catalogue();
    const uint32_t one[] = {0};
    uint32_t total = 0;

    // Only DC: every channel is written and verified, then nothing is left to inject.
    ASSERT_EQ(DacSetSignalInCodes(catalogue, false, 0, SIGNAL_DC, 1, 0, 0, 777), API_OK);
    ASSERT_EQ(DacPrepareSignalInjection(catalogue, false, one, 1, 1000, total), API_OK);
    // The DC channel is written and verified during the start, so its register holds 777 even
    // though the start reports nothing left to inject.
    EXPECT_EQ(bridge->StartSignalInjection(), API_ERR_INJECTION_NOT_RUNNING);
    EXPECT_EQ(sim.DacRegister(0), 777);

    // A code the 16-bit register cannot hold reads back as something else.
    ASSERT_EQ(DacSetSignalInCodes(catalogue, false, 0, SIGNAL_DC, 1, 0, 0, 0x12345), API_OK);
    ASSERT_EQ(DacPrepareSignalInjection(catalogue, false, one, 1, 1000, total), API_OK);
    // The prepare accepts the oversized code; only the start's readback check catches it.
    EXPECT_EQ(bridge->StartSignalInjection(), API_ERR_DAC_READBACK_MISMATCH);

    // A channel with no code to play.
    auto model = std::dynamic_pointer_cast<DevModel_dac>(Model());
    // The model's own setter accepts signal type 2, which DacSetSignalInCodes refuses. That is how
    // this case builds a channel with no code to play.
    ASSERT_EQ(model->SetSignalInCodes(0, 2, 1, 0, 0, 0), API_OK);
    ASSERT_EQ(DacPrepareSignalInjection(catalogue, false, one, 1, 1000, total), API_OK);
    EXPECT_EQ(bridge->StartSignalInjection(), API_ERR_ALGORITHM);
}

TEST_F(DacOnSim, ABlockTheBoardKeepsRefusingEndsWithTheTimeoutCodeAfterTheBound) {
    DeviceManager& catalogue = rig.Catalogue();
    ASSERT_EQ(DacSetSignalInCodes(catalogue, false, 0, SIGNAL_SINE, 10, 0, 1000, 0), API_OK);
    const uint32_t one[] = {0};
    uint32_t total = 0;
    // One 10 Hz sine channel at 400 per second gives a short block for the refusal test.
    ASSERT_EQ(DacPrepareSignalInjection(catalogue, false, one, 1, 400, total), API_OK);
    ASSERT_EQ(bridge->StartSignalInjection(), API_OK);

    ASSERT_TRUE(sim.Command("fault board 1 ack x on=w count=1000000"));
    const auto begin = Clock::now();
    uint32_t id = 0;
    ASSERT_EQ(bridge->PostSpiSignalInjection(id, AbstractBridge::kPriorityNormal), API_OK);
    EXPECT_EQ(rig.Comm().WaitRequestCompletion(T(RequestType::SpiSignalInjection), id), API_ERR_SPI_ABORTED);
    // The bridge must keep retrying for at least kWriteOnlyRefusalFloorMs before it ends the block
    // with API_ERR_SPI_ABORTED.
    EXPECT_GE(Clock::now() - begin, std::chrono::milliseconds(SPIBridge::kWriteOnlyRefusalFloorMs));
    ASSERT_TRUE(sim.Command("clear board 1"));
}

}  // namespace
}  // namespace qvtr::test
