/*
 * Unit tests of the request layer that run without a board: the texts RequestTypeName gives, the
 * byte layout CommandHeader writes, FwBridge's wire bytes for rate codes and waveforms, and the
 * checks a bridge makes before it queues a request. The BridgeOffline fixture owns a BridgeRig.
 * Mode picks a bridge through the BridgeManager as a caller would, and BoardReports writes the
 * operation-mode byte into the active device model; the mode-gated posts compare against that
 * byte. Requests accepted here only wait in DeviceComm's queue, and the tests count them with
 * Queue().Size().
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dal/core/status/api_error_code.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/command_header.h"
#include "dal/link/fw_bridge.h"
#include "dal/link/operation_mode.h"
#include "dal/link/request_type.h"
#include "tests/link/bridge_rig.h"

namespace qvtr::test {
namespace {

// RequestTypeName, WaitLatestRequest and the history lookups take the type as int32_t, so T
// converts the enum once for all the tests below.
constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

TEST(RequestTypeName, NamesTheTypesAndNothingElse) {
    EXPECT_STREQ(RequestTypeName(0), "None");
    EXPECT_STREQ(RequestTypeName(T(RequestType::DataPolling)), "DataPolling");
    EXPECT_STREQ(RequestTypeName(T(RequestType::SpiCleaninjection)), "SpiCleaninjection");
    EXPECT_STREQ(RequestTypeName(T(RequestType::HttpFirmwareUpload)), "HttpFirmwareUpload");
    // 29 is the value Last has here; 30, one past it, and any negative value fall through to
    // "Unknown".
    EXPECT_STREQ(RequestTypeName(29), "Last");
    EXPECT_STREQ(RequestTypeName(30), "Unknown");
    EXPECT_STREQ(RequestTypeName(-1), "Unknown");
}

// Each setter writes its value at a fixed byte offset, and multi-byte values go low byte first:
// 0x123456 becomes 56 34 12 at bytes 2 to 4, and 0xA1B2C3D4 becomes D4 C3 B2 A1 at bytes 6 to 9.
TEST(CommandHeaderLayout, FieldsSitAtTheirOffsetsLittleEndian) {
    CommandHeader header{};
    // SetControl writes two bytes, the command (byte 0) and its second argument (byte 16), and
    // also stamps kClassControl into byte 5.
    header.SetControl(0x61, 9);
    header.SetTransferLength(0x123456);
    header.SetTiming(0xA1B2C3D4);
    // The indexed setters place their value by index: transaction size 3 lands at byte 13,
    // parameter 5 at 23, chip select 1 at 33, flag 2 at 38 and extra 0 at 40.
    header.SetTransactionSize(3, 7);
    header.SetParameter(5, 0xEE);
    header.SetChipSelect(1, 0x21);
    header.SetTransactionFlag(2, 1);
    header.SetTransactionExtra(0, 4);

    // The expected image starts all zero, and memcmp covers all kSize bytes, so any stray write to
    // an offset not listed here fails the test.
    uint8_t expected[CommandHeader::kSize] = {};
    expected[0] = 0x61;
    expected[2] = 0x56, expected[3] = 0x34, expected[4] = 0x12;
    expected[5] = CommandHeader::kClassControl;
    expected[6] = 0xD4, expected[7] = 0xC3, expected[8] = 0xB2, expected[9] = 0xA1;
    expected[13] = 7;
    expected[16] = 9;
    expected[23] = 0xEE;
    expected[33] = 0x21;
    expected[38] = 1;
    expected[40] = 4;
    EXPECT_EQ(std::memcmp(header.data(), expected, CommandHeader::kSize), 0);

    // SetControl clears the whole header before it writes, so the 0xEE that SetParameter put in
    // byte 23 is gone afterwards.
    header.SetControl(1, 2);
    EXPECT_EQ(header.data()[23], 0) << "a new command starts from a cleared header";
}

TEST(FwBridgeWire, RateCodesAndWaveforms) {
    const struct {
        int32_t code;
        uint8_t wire;
    } rates[] = {{1, 10}, {2, 20}, {3, 22}, {4, 30}, {9, 80}, {13, 120}, {0, 0}, {14, 0}, {-3, 0}};
    for (const auto& r : rates) {
        EXPECT_EQ(FwBridge::RateCodeWireByte(r.code), r.wire) << "rate code " << r.code;
    }
    // Waveforms 1 and 4 pass through unchanged. 5 and -1 both encode as 0, which the mode-gated
    // tests below depend on.
    EXPECT_EQ(FwBridge::WaveformWireByte(1), 1);
    EXPECT_EQ(FwBridge::WaveformWireByte(4), 4);
    EXPECT_EQ(FwBridge::WaveformWireByte(5), 0);
    EXPECT_EQ(FwBridge::WaveformWireByte(-1), 0);
}

// Everything below runs without a board: requests stay queued, nothing is sent.
class BridgeOffline : public ::testing::Test {
protected:
    // It uses EXPECT, not ASSERT, because an ASSERT cannot return from a function that returns a
    // reference. A selection made here also empties the queue, as a caller's choice does.
    AbstractBridge& Mode(int32_t mode) {
        EXPECT_EQ(rig.Comm().Bridges().select_active_bridge(mode), API_OK);
        return rig.Active();
    }
    // Only the model's stored byte changes and no traffic is sent, so tests can make the board
    // appear to be in either mode.
    void BoardReports(uint8_t modeByte) { rig.Catalogue().GetActiveModel()->SetRawOpMode(modeByte); }

    BridgeRig rig;
};

TEST_F(BridgeOffline, PacketLengthsFollowTheSampleCountWithinBounds) {
    // The length is (samples + 2) times bytes per sample, kept between 1000 and 2097152 bytes. For
    // example, 5000 samples give (5000 + 2) * 2 = 10004.
    AbstractBridge& bridge = rig.Active();  // 2 bytes per sample
    EXPECT_EQ(bridge.GetSingleShotPacketLength(0), 1000u);
    // (100 + 2) * 2 = 204 is under the floor, so 1000 is returned.
    EXPECT_EQ(bridge.GetSingleShotPacketLength(100), 1000u);
    EXPECT_EQ(bridge.GetSingleShotPacketLength(5000), 10004u);
    // (2000000 + 2) * 2 = 4000004 is above the cap. 0xFFFFFFFF is clamped to the same cap instead
    // of wrapping.
    EXPECT_EQ(bridge.GetSingleShotPacketLength(2000000), 2097152u);
    EXPECT_EQ(bridge.GetSingleShotPacketLength(0xFFFFFFFFu), 2097152u);
    // With no metadata yet, the continuous length uses a default chunk of 262144 samples plus the
    // same 2-sample overhead.
    EXPECT_EQ(bridge.GetContinuousPacketLength(), (262144u + 2) * 2) << "no metadata: the default chunk";

    // Selecting this part changes the sample width the same bridge uses: (5000 + 2) * 3 = 15006.
    ASSERT_EQ(rig.Catalogue().SelectPartNo("TQD824R"), API_OK);  // 3 bytes per sample
    EXPECT_EQ(bridge.GetSingleShotPacketLength(5000), 15006u);
}

TEST_F(BridgeOffline, PostsAreLimitedPerTypeAndPriority) {
    AbstractBridge& bridge = rig.Active();
    // Only one keep-alive may wait in the queue; a second is refused as similar.
    EXPECT_EQ(bridge.PostKeepAlive(), API_OK);
    EXPECT_EQ(bridge.PostKeepAlive(), API_ERR_SIMILAR_REQUEST);
    // Two data polls may wait at once; the third is refused.
    EXPECT_EQ(bridge.PostDataPolling(nullptr), API_OK);
    EXPECT_EQ(bridge.PostDataPolling(nullptr), API_OK);
    EXPECT_EQ(bridge.PostDataPolling(nullptr), API_ERR_SIMILAR_REQUEST);
    // A data size of 0 is refused by both the posted and the blocking form, and neither enqueues
    // anything. The queue therefore holds 1 keep-alive and 2 polls.
    EXPECT_EQ(bridge.PostSetDataSize(0), API_ERR_INVALID_INPUT);
    EXPECT_EQ(bridge.SetDataSize(0), API_ERR_INVALID_INPUT);
    EXPECT_EQ(rig.Comm().Queue().Size(), 3u);
}

TEST_F(BridgeOffline, WaitingForNothingGivesUnknown) {
    AbstractBridge& bridge = rig.Active();
    // KeepAlive is a valid type that was never sent, so there is nothing to wait on; this is
    // reported as COMM_UNKNOWN, not as an input error.
    EXPECT_EQ(bridge.WaitLatestRequest(T(RequestType::KeepAlive)), API_ERR_COMM_UNKNOWN);
    // None and Last are the bounds of the type range and are refused as input.
    EXPECT_EQ(bridge.WaitLatestRequest(T(RequestType::None)), API_ERR_INVALID_INPUT);
    EXPECT_EQ(bridge.WaitLatestRequest(T(RequestType::Last)), API_ERR_INVALID_INPUT);
    // Request id 0 is refused.
    EXPECT_EQ(rig.Comm().WaitRequestCompletion(0, 1), API_ERR_INVALID_INPUT);
}

TEST_F(BridgeOffline, AnUnknownOperationModeIsRefusedAfterTheQueueWasEmptied) {
    AbstractBridge& bridge = rig.Active();
    ASSERT_EQ(bridge.PostKeepAlive(), API_OK);
    // The queue is emptied before the mode is checked, so the queued keep-alive is gone even
    // though the call fails.
    EXPECT_EQ(bridge.SetDeviceOpMode(4), API_ERR_INVALID_INPUT);
    EXPECT_EQ(rig.Comm().Queue().Size(), 0u);
}

TEST_F(BridgeOffline, BaseRefusesWhatOnlyOtherModesOffer) {
    AbstractBridge& bridge = rig.Active();
    // The default SAR firmware-acquisition bridge refuses these with INCOMPATIBLE_OPMODE, whatever
    // their arguments.
    EXPECT_EQ(bridge.InjectSignal(), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(bridge.GetSpiBaudrate(), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(bridge.ReadRegister(1, 8), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(bridge.BootloaderScan(), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(bridge.FirmwareUpload("A1", "image.bin"), API_ERR_INCOMPATIBLE_OPMODE);
}

TEST_F(BridgeOffline, SlotsBelongToFirmwareAcquisitionOnly) {
    AbstractBridge& fwAcq = Mode(dop_fw_acq_spi);
    // In firmware acquisition, slot 2 is accepted while 0 and 3 are refused as input.
    EXPECT_EQ(fwAcq.PostSelectSlot(3), API_ERR_INVALID_INPUT);
    EXPECT_EQ(fwAcq.PostSelectSlot(0), API_ERR_INVALID_INPUT);
    EXPECT_EQ(fwAcq.PostSelectSlot(2), API_OK);

    AbstractBridge& mcuSim = Mode(dop_mcu_sim);
    // The MCU-simulation bridge gives INCOMPATIBLE_OPMODE even for slot 3, which is out of range,
    // and for the blocking form too. The mode check therefore comes before the range check.
    for (uint8_t slot : {1, 2, 3}) {
        EXPECT_EQ(mcuSim.PostSelectSlot(slot), API_ERR_INCOMPATIBLE_OPMODE) << int(slot);
        EXPECT_EQ(mcuSim.SelectSlot(slot), API_ERR_INCOMPATIBLE_OPMODE) << int(slot);
    }
}

TEST_F(BridgeOffline, WaveformsNeedTheMcuSimulationModeOnBothSides) {
    AbstractBridge& fwAcq = Mode(dop_fw_acq_spi);
    BoardReports(kBoardOpmodeFwAcqSpi);
    // The board reports the right mode, but the bridge is in the wrong one.
    EXPECT_EQ(fwAcq.PostSetMcuSimWaveform(1), API_ERR_INCOMPATIBLE_OPMODE);

    AbstractBridge& mcuSim = Mode(dop_mcu_sim);
    EXPECT_EQ(mcuSim.PostSetMcuSimWaveform(1), API_ERR_INCOMPATIBLE_OPMODE) << "the board is in the other mode";
    BoardReports(kBoardOpmodeMcuSim);
    // Once both sides are in MCU simulation, waveform 0 is refused as input. 5 is accepted and
    // goes out as wire byte 0.
    EXPECT_EQ(mcuSim.PostSetMcuSimWaveform(0), API_ERR_INVALID_INPUT);
    EXPECT_EQ(mcuSim.PostSetMcuSimWaveform(5), API_OK) << "sent as 0, not refused";
}

TEST_F(BridgeOffline, RatesAndBoardConfigurationsNeedTheBoardInTheBridgesMode) {
    AbstractBridge& bridge = Mode(dop_fw_acq_spi);
    // The model's mode byte does not yet match this bridge's mode, so both posts are refused
    // before their values are looked at.
    EXPECT_EQ(bridge.PostSetSampleRate(4), API_ERR_INCOMPATIBLE_OPMODE);
    EXPECT_EQ(bridge.PostSetBoardConfig({2, 4, 1}), API_ERR_INCOMPATIBLE_OPMODE);

    BoardReports(kBoardOpmodeFwAcqSpi);
    // A rate code of 0 is refused as input once the mode matches.
    EXPECT_EQ(bridge.PostSetSampleRate(0), API_ERR_INVALID_INPUT);
    EXPECT_EQ(bridge.PostSetSampleRate(4), API_OK);
    // A configuration with 0 in its first or second field is refused as input.
    EXPECT_EQ(bridge.PostSetBoardConfig({0, 4, 1}), API_ERR_INVALID_INPUT);
    EXPECT_EQ(bridge.PostSetBoardConfig({2, 0, 1}), API_ERR_INVALID_INPUT);
    EXPECT_EQ(bridge.PostSetBoardConfig({2, 4, 1}), API_OK);
    // Refused by the queue: its heap copy is freed at once (the leak checker watches).
    EXPECT_EQ(bridge.PostSetBoardConfig({2, 4, 1}), API_ERR_SIMILAR_REQUEST);
    // A flush frees the queued copy.
    rig.Comm().ClearQueue();
}

}  // namespace
}  // namespace qvtr::test
