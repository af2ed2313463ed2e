// The generic SPI bridges without a board: command bytes, register values, packet sizes, the
// decoding of acquisition replies, the register shadow after bad replies, the release stages of
// a stop, the injection pattern and queue, and the guards of the DAC channel data.
#include <gtest/gtest.h>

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

namespace qvtr::test {
namespace {

// Converts a request type to the int32_t the request fields and purge calls take.
constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

// These tests run without a board, so the callback only appends and needs no lock; each test
// clears the list before it checks it.
std::vector<int32_t> stages;
void RecordStage(int32_t, int32_t stage) { stages.push_back(stage); }

// A bridge of the class on a rig without a board: the pump never executes anything, so what
// a test posts stays queued.
template <class Bridge>
struct Unlinked {
    // Selects the part, then sets both the bridge's and the model's operation mode to generic SPI,
    // so the mode guards pass without a board or an activation.
    explicit Unlinked(const char* part) {
        EXPECT_EQ(rig.Catalogue().SelectPartNo(part), API_OK);
        bridge.SetOperationMode(dop_gen_spi, kBoardOpmodeGenSpi);
        Model()->SetRawOpMode(kBoardOpmodeGenSpi);
    }
    std::shared_ptr<DeviceModel> Model() { return rig.Catalogue().GetActiveModel(); }

    BridgeRig rig;
    // Declared after rig, so it is built from rig's comm and catalogue once those exist. Declaring
    // it first would hand it members that are not yet constructed.
    Bridge bridge{rig.Comm(), rig.Catalogue()};
};

// A 'p' reply whose metadata names the transaction sizes the board used.
FakeReply SpiReply(const std::vector<uint8_t>& payload, uint8_t size0, uint8_t size1 = 0) {
    FakeReply reply(payload);
    // The reply's first byte comes before the metadata, so message[17] and message[18] are
    // metadata bytes 16 and 17, the two transaction sizes.
    reply.message[1 + 16] = size0;
    reply.message[1 + 17] = size1;
    return reply;
}

TxRequest Request(RequestType type, int32_t argument, void* payload = nullptr) {
    // Value-initialized so every field these tests leave unset is zero.
    TxRequest request{};
    request.type = T(type);
    request.argument = argument;
    request.payload = payload;
    return request;
}

TEST(SpiCommandBytes, EachFamilyBuildsItsOwnAndRefusesTheRest) {
    Unlinked<SPIBridge_82xx> ds("TQD824R");
    Unlinked<SPIBridge_dac> dac("TQV6KMB24");
    Unlinked<SPIBridge> plain("TQS7430D-10");
    struct Case {
        SPIBridge& bridge;
        int32_t access;
        uint8_t address;
        int32_t code;
        uint8_t byte;
    };
    // The plain bridge has no command bytes at all. Each family refuses the access kinds it lacks
    // with API_ERR_NOT_SUPPORTED.
    const Case cases[] = {
        {ds.bridge, SPI_ACCESS_READ, 0, API_OK, 0x41},
        {ds.bridge, SPI_ACCESS_FAST_COMMAND, 10, API_OK, 0x68},
        {ds.bridge, SPI_ACCESS_WRITE, 4, API_OK, 0x52},
        {ds.bridge, SPI_ACCESS_WRITE, 1, API_OK, 0x46},
        {ds.bridge, SPI_ACCESS_INCREMENTAL_READ, 4, API_OK, 0x53},
        {ds.bridge, SPI_ACCESS_INCREMENTAL_READ, 1, API_OK, 0x47},
        {ds.bridge, SPI_ACCESS_PLAIN_WRITE, 1, API_ERR_NOT_SUPPORTED, 0},
        {dac.bridge, SPI_ACCESS_WRITE, 0, API_OK, 0x00},
        {dac.bridge, SPI_ACCESS_READ, 0, API_OK, 0x06},
        {dac.bridge, SPI_ACCESS_PLAIN_WRITE, 3, API_OK, 0x18},
        {dac.bridge, SPI_ACCESS_READ, 3, API_OK, 0x1E},
        {dac.bridge, SPI_ACCESS_FAST_COMMAND, 3, API_ERR_NOT_SUPPORTED, 0},
        {plain.bridge, SPI_ACCESS_READ, 0, API_ERR_INVALID_REQUEST, 0},
    };
    for (const Case& c : cases) {
        uint8_t byte = 0;
        // The unary plus prints the address as a number rather than as a character.
        EXPECT_EQ(c.bridge.BuildCommandByte(c.access, c.address, byte), c.code) << c.access << " " << +c.address;
        if (c.code == API_OK) {
            EXPECT_EQ(byte, c.byte) << c.access << " " << +c.address;
        }
    }
    const auto& pattern = ds.bridge.AcquisitionPattern();
    EXPECT_EQ(pattern.size(), 6250u);
    // The pattern's first five bytes are the read of address 0 (0x41 in the table), three 0xAA
    // bytes clocked out while the result comes back, and fast command 10 (0x68); then the next
    // read begins. 6250 bytes are 1250 such groups.
    EXPECT_EQ(std::vector<uint8_t>(pattern.begin(), pattern.begin() + 6),
              (std::vector<uint8_t>{0x41, 0xAA, 0xAA, 0xAA, 0x68, 0x41}));
}

TEST(SpiRegisterValue, BigEndianByWidth) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
    // Width 4 takes the low nibble of the first byte (0x12 gives 0x2). Wider widths take that many
    // leading bytes, most significant first. Width 12 is unsupported and gives 0.
    EXPECT_EQ(SPIBridge::DecodeRegisterValue(bytes, 4), 0x2);
    EXPECT_EQ(SPIBridge::DecodeRegisterValue(bytes, 8), 0x12);
    EXPECT_EQ(SPIBridge::DecodeRegisterValue(bytes, 16), 0x1234);
    EXPECT_EQ(SPIBridge::DecodeRegisterValue(bytes, 24), 0x123456);
    EXPECT_EQ(SPIBridge::DecodeRegisterValue(bytes, 32), 0x12345678);
    EXPECT_EQ(SPIBridge::DecodeRegisterValue(bytes, 12), 0);
}

TEST(SpiPacketLengths, FollowTheTimedRateAndTheTransferLimit) {
    Unlinked<SPIBridge_82xx> ds("TQD824R");
    auto model = std::dynamic_pointer_cast<DevModel_ds>(ds.Model());
    // At 250 us per sample, a quarter second is 1000 samples. The 1002 in the message below is
    // that count plus two, more than the 986 one transfer can carry.
    ASSERT_EQ(model->SetSamplePeriodUs(250), API_OK);  // 4000 samples per second
    EXPECT_EQ(ds.bridge.GetSingleShotPacketLength(10), 1000u);
    ASSERT_EQ(ds.bridge.StartContinuousAcquisition(10), API_OK);
    EXPECT_EQ(ds.bridge.SamplesPerTransfer(), 12u);
    ASSERT_EQ(ds.bridge.StartContinuousAcquisition(0), API_OK);
    EXPECT_EQ(ds.bridge.SamplesPerTransfer(), 986u) << "1002 would not fit one transfer";
    // The packet covers five bytes for each of 988 samples: the 986 per transfer plus two more.
    EXPECT_EQ(ds.bridge.GetContinuousPacketLength(), 5u * 988);
}

TEST(SpiTransferShape, ALengthThatDoesNotFitTheTransactionsIsRefusedBeforeAnyTraffic) {
    Unlinked<SPIBridge_82xx> ds("TQD824R");
    const uint8_t tx[12] = {};
    // The cases are 12 bytes that do not divide into the 4+1 transactions, an empty transfer, and
    // transfers with no transaction sizes. All are refused before anything is sent.
    EXPECT_EQ(ds.bridge.SpiTransfer(nullptr, tx, 12, {4, 1, 0, 0}, true, false), API_ERR_SPI_INVALID);
    EXPECT_EQ(ds.bridge.SpiTransfer(nullptr, tx, 0, {4, 1, 0, 0}, false, false), API_ERR_SPI_INVALID);
    EXPECT_EQ(ds.bridge.SpiTransfer(nullptr, tx, 10, {0, 0, 0, 0}, false, true), API_ERR_SPI_INVALID);
}

class DeltaSigmaReplies : public ::testing::Test {
protected:
    // Argument 5 asks for five samples per transfer. Without a board the request fails, but the
    // decoder stays armed, so the Reply calls below are decoded as that transfer's data.
    void SetUp() override {
        ds.rig.Comm().Ring().SetUnitSize(3);
        ASSERT_EQ(ds.bridge.StartContinuousAcquisition(0), API_OK);
        // Without a board the transfer fails at once but leaves its decoder ready.
        TxRequest request = Request(RequestType::SpiAcquisition, 5);
        ASSERT_EQ(ds.bridge.ProcessRequest(request), API_ERR_SPI_ABORTED);
    }

    // The default sizes 4 and 1 match the acquisition pattern's two transactions: the read with
    // its three result bytes, then the fast command.
    void Reply(const std::vector<uint8_t>& payload, uint8_t size0 = 4, uint8_t size1 = 1) {
        FakeReply reply = SpiReply(payload, size0, size1);
        ds.bridge.ProcessReply(Request(RequestType::SpiAcquisition, 5), reply.status);
    }

    std::vector<uint8_t> Ring() {
        // Drains everything the ring holds, so each check sees only what arrived since the last
        // drain.
        std::vector<uint8_t> bytes(ds.rig.Comm().Ring().Fill());
        ds.rig.Comm().Ring().Read(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, nullptr, false);
        return bytes;
    }

    Unlinked<SPIBridge_82xx> ds{"TQD824R"};
};

TEST_F(DeltaSigmaReplies, ResultBytesAreTakenAcrossRepliesAndStoredLeastSignificantFirstAfterTheSettlingOnes) {
    // Two settling samples alone in the first reply are dropped with it.
    Reply({0x00, 0x11, 0x11, 0x11, 0x00, 0x00, 0x22, 0x22, 0x22, 0x00});
    EXPECT_TRUE(Ring().empty());
    // One sample split between two replies, then more than the transfer's five samples.
    Reply({0x00, 0x12, 0x34});
    Reply({0x56, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x99, 0x99, 0x99, 0x00});
    // 0x123456, split across two replies, is stored as 56 34 12. Then come 0x000001 and 0xFFFFFF,
    // completing the transfer's five samples (two settling, three kept), and 0x999999 beyond them
    // is dropped.
    EXPECT_EQ(Ring(), (std::vector<uint8_t>{0x56, 0x34, 0x12, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF}));
}

TEST_F(DeltaSigmaReplies, TheFirstReplyWithEnoughSamplesLosesOnlyTheSettlingOnes) {
    std::vector<uint8_t> payload;
    // Sample n carries the result bytes 00 00 n, so it decodes to the value n.
    for (uint8_t n = 1; n <= 5; ++n) {
        payload.insert(payload.end(), {0x00, 0x00, 0x00, n, 0x00});
    }
    Reply(payload, 3, 1);
    EXPECT_TRUE(Ring().empty()) << "sizes that are not the acquisition's are ignored";
    Reply(payload);
    // Samples 1 and 2 are the settling ones. 3, 4 and 5 are stored low byte first as 3-byte
    // values.
    EXPECT_EQ(Ring(), (std::vector<uint8_t>{3, 0, 0, 4, 0, 0, 5, 0, 0}));
}

TEST(SpiRegisterReplies, ARejectedOrShortReadReplyLeavesNoValueBehind) {
    Unlinked<SPIBridge_82xx> ds("TQD824R");
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        uint8_t used;
        bool stored;
    };
    const Case cases[] = {
        {"transaction sizes differ", {0x13, 0xAB, 0xCD}, 2, false},
        {"payload short", {0x13, 0xAB}, 3, false},
        {"whole reply", {0x13, 0xAB, 0xCD}, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An older value is set first, so a missing value proves that a rejected reply erases the
        // stale one rather than keeping it.
        ds.Model()->SetRegister(0x12, 0x7777);  // an older read
        // The argument packs address 0x12 above width 16.
        TxRequest request = Request(RequestType::SpiReadReg, 0x12 << 8 | 16);
        ASSERT_NE(ds.bridge.ProcessRequest(request), API_OK);  // no board: only the access is set up
        // A good reply has the command echo plus two data bytes in one transaction of 3. The used
        // size 2 and the two-byte payload each break that.
        FakeReply reply = SpiReply(c.payload, c.used);
        ds.bridge.ProcessReply(request, reply.status);
        uint32_t value = 0;
        EXPECT_EQ(ds.Model()->GetRegister(0x12, value), c.stored);
        if (c.stored) {
            EXPECT_EQ(value, 0xABCDu);
        }
    }
}

TEST(SpiRefusals, OperationsNeedGenericSpiModeAndValidArguments) {
    Unlinked<SPIBridge_dac> dac("TQV6KMB24");
    // In the firmware acquisition mode every entry point, posted or processed, refuses before any
    // traffic.
    dac.Model()->SetRawOpMode(kBoardOpmodeFwAcqSpi);
    std::vector<uint8_t> buffer(16);
    EXPECT_EQ(dac.bridge.ReadRegister(0, 16), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(dac.bridge.WriteRegister(0, 16, 1), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(dac.bridge.PostSetSpiBaudrate(1000), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(dac.bridge.PostSpiGpioSetup(1, 1, 1), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(dac.bridge.AcquireDataAndWait(buffer.data()), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(dac.bridge.InjectSignal(), API_ERR_INCOMPATIBLE_OPMODE);
    TxRequest request = Request(RequestType::SpiSignalInjection, 0);
    EXPECT_EQ(dac.bridge.ProcessRequest(request), API_ERR_INCOMPATIBLE_OPMODE);

    dac.Model()->SetRawOpMode(kBoardOpmodeGenSpi);
    EXPECT_EQ(dac.bridge.ReadRegister(0, 12), API_ERR_INVALID_INPUT);
    EXPECT_EQ(dac.bridge.PostSetSpiBaudrate(0), API_ERR_INVALID_INPUT);
    EXPECT_EQ(dac.bridge.PostSetSpiBaudrate(100000001), API_ERR_INVALID_INPUT);
    // Only the delta-sigma bridge acquires.
    EXPECT_EQ(dac.bridge.AcquireData(nullptr), API_ERR_NOT_SUPPORTED);
    uint32_t id = 0;
    EXPECT_EQ(dac.bridge.PostSpiAdcConfig(id, 3), API_ERR_NOT_SUPPORTED);

    Unlinked<SPIBridge_82xx> ds("TQD824R");
    TxRequest empty = Request(RequestType::SpiAcquisition, 0);
    // An acquisition request with 0 samples is refused when processed.
    EXPECT_EQ(ds.bridge.ProcessRequest(empty), API_ERR_INVALID_INPUT);
}

TEST(SpiRelease, AStopReportsBothStagesEvenWhenNoCleanUpWillRun) {
    Unlinked<SPIBridge_82xx> ds("TQD824R");
    ds.rig.Comm().InstallReleaseDone(&RecordStage, 0);

    stages.clear();
    ds.Model()->SetRawOpMode(kBoardOpmodeFwAcqSpi);
    // In the wrong mode no clean-up can be queued, so both stages are reported at once and nothing
    // stays releasing.
    EXPECT_EQ(ds.bridge.StopContinuousAcquisition(), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(stages, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(ds.bridge.IsAcquisitionReleasing());

    stages.clear();
    ds.Model()->SetRawOpMode(kBoardOpmodeGenSpi);
    // In generic SPI mode only stage 1 is reported now, and stage 2 waits for the queued clean-up.
    EXPECT_EQ(ds.bridge.StopContinuousAcquisition(), API_OK);
    EXPECT_EQ(stages, (std::vector<int32_t>{1}));
    EXPECT_TRUE(ds.bridge.IsAcquisitionReleasing()) << "the clean-up waits in the queue";
    // Dropping the clean-up from the queue still reports stage 2 and ends the release, so a stop
    // never leaves the caller without both stages.
    ds.rig.Comm().ClearQueue();  // as a connect or a mode switch does
    EXPECT_EQ(stages, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(ds.bridge.IsAcquisitionReleasing());

    // An injection stop sets its own releasing flag, and purging its clean-up request clears it.
    EXPECT_EQ(ds.bridge.StopSignalInjection(), API_OK);
    EXPECT_TRUE(ds.bridge.IsInjectionReleasing());
    ds.rig.Comm().PurgeRequests(T(RequestType::SpiCleaninjection));
    EXPECT_FALSE(ds.bridge.IsInjectionReleasing());
    // The list was not cleared before the injection part, so the two stages from the earlier clear
    // are all that must remain.
    EXPECT_EQ(stages, (std::vector<int32_t>{1, 2})) << "an injection has no stages";
}

class DacInjection : public ::testing::Test {
protected:
    void Prepare(std::vector<uint32_t> channels, uint32_t rate) {
        uint32_t total = 0;
        // Fails the test if preparing the listed channels at the given total rate is refused.
        ASSERT_EQ(DacPrepareSignalInjection(Catalogue(), false, channels.data(), static_cast<uint32_t>(channels.size()),
                                            rate, total),
                  API_OK);
    }
    DeviceManager& Catalogue() { return dac.rig.Catalogue(); }

    Unlinked<SPIBridge_dac> dac{"TQV6KMB24"};
};

TEST_F(DacInjection, ABlockInterleavesTheSineChannelsWithTheirNextCodes) {
    ASSERT_EQ(DacSetSignalInCodes(Catalogue(), false, 0, SIGNAL_SINE, 100, 0, 4095, 0), API_OK);
    ASSERT_EQ(DacSetSignalInCodes(Catalogue(), false, 1, SIGNAL_DC, 1, 0, 0, 55), API_OK);
    ASSERT_EQ(DacSetSignalInCodes(Catalogue(), false, 3, SIGNAL_SINE, 40, 100, 200, 0), API_OK);
    // Channel 1 is DC and takes no part in a block. Sine channels 3 and 0 alternate in the order
    // they were listed.
    Prepare({3, 1, 0}, 5000);  // 2000 per sine channel
    ASSERT_EQ(dac.bridge.BuildInjectionPattern(), API_OK);

    std::vector<int32_t> three;
    std::vector<int32_t> zero;
    ASSERT_EQ(DacGetOutputs(Catalogue(), 3, three), API_OK);
    ASSERT_EQ(DacGetOutputs(Catalogue(), 0, zero), API_OK);
    const auto& block = dac.bridge.InjectionBuffer();
    for (size_t g = 0; g < 1000; ++g) {  // 500 writes per channel, 3000 bytes in all
        const bool first = g % 2 == 0;
        const auto& table = first ? three : zero;
        // Each channel's table is walked in step with its own write count, wrapping at the table's
        // length.
        const int32_t code = table[(g / 2) % table.size()];
        // Each three-byte group is a write command byte (0x18 for register 3 and 0x00 for register
        // 0, as in the command-byte table) followed by the 16-bit code, high byte first.
        ASSERT_EQ(block[3 * g], first ? 0x18 : 0x00) << g;
        ASSERT_EQ(block[3 * g + 1] << 8 | block[3 * g + 2], code) << g;
    }
}

TEST_F(DacInjection, AtMostFiveBlocksWaitAndOnlyADacPartInjects) {
    ASSERT_EQ(DacSetSignalInCodes(Catalogue(), false, 0, SIGNAL_SINE, 10, 0, 100, 0), API_OK);
    Prepare({0}, 1000);
    // Nothing is executed without a board, so every block stays queued. The limit counts blocks
    // that are waiting.
    for (int i = 0; i < SPIBridge_dac::kMaxQueuedBlocks; ++i) {
        EXPECT_EQ(dac.bridge.InjectSignal(), API_OK);
    }
    // One block past kMaxQueuedBlocks is refused as a duplicate request.
    EXPECT_EQ(dac.bridge.InjectSignal(), API_ERR_SIMILAR_REQUEST);

    // After switching to a non-DAC part the operation mode is set again, so the refusals below
    // come from the part check rather than the mode guard.
    ASSERT_EQ(Catalogue().SelectPartNo("TQS7430D-10"), API_OK);
    dac.Model()->SetRawOpMode(kBoardOpmodeGenSpi);
    uint32_t id = 0;
    EXPECT_EQ(dac.bridge.StartSignalInjection(), API_ERR_NOT_DAC_MODEL);
    EXPECT_EQ(dac.bridge.PostSpiSignalInjection(id, 3), API_ERR_NOT_DAC_MODEL);
    EXPECT_EQ(dac.bridge.BuildInjectionPattern(), API_ERR_NOT_DAC_MODEL);
}

TEST(DacChannels, ChannelsThePartLacksAndChangesDuringAnInjectionAreRefused) {
    DeviceManager catalogue;
    uint32_t total = 0;
    std::vector<int32_t> codes;
    const uint32_t beyond[] = {4};
    // A catalogue with no selected part has no DAC model, so channel calls are refused before
    // their arguments are checked.
    EXPECT_EQ(DacSetSignalInCodes(catalogue, false, 0, SIGNAL_DC, 1, 0, 0, 1), API_ERR_NOT_DAC_MODEL);
    EXPECT_EQ(DacGetOutputs(catalogue, 0, codes), API_ERR_NOT_DAC_MODEL);

    ASSERT_EQ(catalogue.SelectPartNo("TQV6KMB24"), API_OK);  // four channels
    // The part has channels 0 to 3, so channel 4 is refused. Signal type 2 is refused as well.
    EXPECT_EQ(DacSetSignalInCodes(catalogue, false, 4, SIGNAL_DC, 1, 0, 0, 1), API_ERR_INVALID_INPUT);
    EXPECT_EQ(DacSetSignalInCodes(catalogue, false, 0, 2, 1, 0, 0, 1), API_ERR_INVALID_INPUT);
    EXPECT_EQ(DacPrepareSignalInjection(catalogue, false, beyond, 1, 1000, total), API_ERR_INVALID_INPUT);
    EXPECT_EQ(DacGetOutputs(catalogue, 4, codes), API_ERR_INVALID_INPUT);

    ASSERT_EQ(DacSetSignalInCodes(catalogue, false, 0, SIGNAL_SINE, 100, 0, 4095, 0), API_OK);
    const uint32_t zero[] = {0};
    ASSERT_EQ(DacPrepareSignalInjection(catalogue, false, zero, 1, 1000, total), API_OK);
    ASSERT_EQ(DacGetOutputs(catalogue, 0, codes), API_OK);
    // The test expects ten codes for a 100 Hz sine at 1000 per second.
    ASSERT_EQ(codes.size(), 10u);
    EXPECT_EQ(codes[1], 3251);

    // While an injection runs or releases, nothing changes.
    EXPECT_EQ(DacSetSignalInCodes(catalogue, true, 0, SIGNAL_DC, 1, 0, 0, 9), API_ERR_INJECTION_RUNNING);
    EXPECT_EQ(DacPrepareSignalInjection(catalogue, true, zero, 1, 500, total), API_ERR_INJECTION_RUNNING);
    auto model = std::dynamic_pointer_cast<DevModel_dac>(catalogue.GetActiveModel());
    EXPECT_EQ(model->GetSignalType(0), SIGNAL_SINE);
    EXPECT_EQ(model->GetChannelRate(), 1000);

    // The caller's copy outlives the model's table.
    ASSERT_EQ(DacSetSignalInCodes(catalogue, false, 0, SIGNAL_DC, 1, 0, 0, 9), API_OK);
    ASSERT_EQ(DacPrepareSignalInjection(catalogue, false, zero, 1, 1000, total), API_OK);
    // The copy taken before the re-prepare still holds the old sine value, while a fresh read
    // returns the single DC code 9.
    EXPECT_EQ(codes[1], 3251);
    std::vector<int32_t> now;
    ASSERT_EQ(DacGetOutputs(catalogue, 0, now), API_OK);
    EXPECT_EQ(now, std::vector<int32_t>{9});
}

}  // namespace
}  // namespace qvtr::test
