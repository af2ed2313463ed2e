// The firmware bridges against a simulated SAR board: mode switches with their confirmation,
// the one-time abort after a connect, rates, slots, waveforms and whole board configurations.
#include <gtest/gtest.h>

#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/data_path.h"
#include "dal/link/operation_mode.h"
#include "dal/link/request_type.h"
#include "tests/link/bridge_rig.h"
#include "tests/link/bridge_sim.h"

namespace qvtr::test {
namespace {

// The history and wait calls take the type as int32_t, so T converts it.
constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

// Each test starts with the simulator running and the rig connected to its board. If the simulator
// fails to start, SetUp stops with the simulator's error text.
class FwBridgeOnSim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Started()) << sim.Error();
        ASSERT_EQ(rig.ConnectBoard(sim.ControlPort()), API_OK);
    }

    // What an operation-mode request of a caller does: select, then move the board.
    int32_t SwitchTo(int32_t mode) {
        // activate_bridge_mode runs only after the manager accepted the mode; otherwise the
        // selection's code is returned and the board is left alone.
        int32_t code = rig.Comm().Bridges().select_active_bridge(mode);
        return code != API_OK ? code : rig.Active().activate_bridge_mode();
    }

    // This is the model the bridges update from the board's metadata replies.
    std::shared_ptr<DeviceModel> Model() { return rig.Catalogue().GetActiveModel(); }

    // LatestId returns the id of the newest history entry of that type and ignores its result
    // code. The tests read 0 as "no such request".
    uint32_t LatestId(RequestType type) {
        uint32_t id = 0;
        int32_t result = 0;
        rig.Comm().LatestHistoryEntry(T(type), id, result);
        return id;
    }

    SimBoards sim;  // one SAR board in firmware acquisition (mode byte 5)
    BridgeRig rig;
};

TEST_F(FwBridgeOnSim, ModeSwitchesAreConfirmedByTheBoardsMetadata) {
    // Mode byte 5 is the simulated board's starting mode (see sim below), so this switch has to
    // reach the board.
    ASSERT_EQ(SwitchTo(dop_mcu_sim), API_OK);
    // The switch counts as confirmed only when the simulator's state, the raw byte in the model
    // and the metadata's active module all show the new mode.
    EXPECT_EQ(sim.State().mode, kBoardOpmodeMcuSim);
    EXPECT_EQ(Model()->GetRawOpMode(), kBoardOpmodeMcuSim);
    EXPECT_EQ(Model()->GetMetadataActiveModule(), kBoardOpmodeMcuSim);
    // Switching into MCU simulation also left a completed SetRealtime request in the history.
    EXPECT_EQ(rig.Active().WaitLatestRequest(T(RequestType::SetRealtime)), API_OK);

    ASSERT_EQ(SwitchTo(dop_fw_acq_spi), API_OK);
    EXPECT_EQ(sim.State().mode, kBoardOpmodeFwAcqSpi);
    EXPECT_EQ(Model()->GetOpMode(), dop_fw_acq_spi);
}

TEST_F(FwBridgeOnSim, AModeCommandIsTriedFortyTimesWhileTheBoardRefusesWrites) {
    // Setting retrySpacingMs to 1 makes the forty retries of one command finish quickly.
    DataPathTimings quick = rig.Client().GetDataPath().Timings();
    quick.retrySpacingMs = 1;
    rig.Client().GetDataPath().SetTimings(quick);

    // The fault makes board 1 refuse the next 40 writes.
    ASSERT_TRUE(sim.Command("fault board 1 ack x on=w count=40"));
    // Every retry is refused, so the switch fails with REQUEST_DENIED and the board keeps its old
    // mode.
    EXPECT_EQ(SwitchTo(dop_mcu_sim), API_ERR_REQUEST_DENIED);
    EXPECT_EQ(sim.State().mode, kBoardOpmodeFwAcqSpi);
    // Exactly forty refusals were used up: the next attempt goes through at once.
    EXPECT_EQ(SwitchTo(dop_mcu_sim), API_OK);
    EXPECT_EQ(sim.State().mode, kBoardOpmodeMcuSim);
}

TEST_F(FwBridgeOnSim, TheFirstModeRequestAfterAConnectAbortsTheBoardOnce) {
    AbstractBridge& bridge = rig.Active();
    // The board already runs this mode, so the first request after the connect sends one AbortMcu
    // instead of a SetDeviceOpmode.
    EXPECT_EQ(bridge.SetDeviceOpMode(dop_fw_acq_spi), API_OK);
    const uint32_t abort = LatestId(RequestType::AbortMcu);
    EXPECT_NE(abort, 0u) << "the board already ran the mode: one abort";

    EXPECT_EQ(bridge.SetDeviceOpMode(dop_fw_acq_spi), API_OK);
    EXPECT_EQ(LatestId(RequestType::AbortMcu), abort) << "and no second one";
    // No SetDeviceOpmode entry exists at all, so neither call sent the mode itself.
    EXPECT_EQ(LatestId(RequestType::SetDeviceOpmode), 0u);
}

TEST_F(FwBridgeOnSim, RateAndSlotReachTheBoardAndComeBackInTheMetadata) {
    AbstractBridge& bridge = rig.Active();
    // Reading the metadata first brings the model up to date with the board before any setting is
    // changed.
    ASSERT_EQ(bridge.GetMetadata(), API_OK);

    EXPECT_EQ(bridge.SetSampleRate(4), API_OK);
    EXPECT_EQ(sim.State().rateCode, 4u);
    // The model learns the new rate only from a fresh metadata read, which is why GetMetadata
    // follows each setter.
    ASSERT_EQ(bridge.GetMetadata(), API_OK);
    EXPECT_EQ(Model()->GetQvtrSampleRate(), 4u);

    EXPECT_EQ(bridge.SelectSlot(2), API_OK);
    EXPECT_EQ(sim.State().slot, 2);
    ASSERT_EQ(bridge.GetMetadata(), API_OK);
    EXPECT_EQ(Model()->GetActiveSlot(), 2);
    // The refused slot never reaches the board, so the simulator still holds 2.
    EXPECT_EQ(bridge.SelectSlot(3), API_ERR_INVALID_INPUT);
    EXPECT_EQ(sim.State().slot, 2);
}

TEST_F(FwBridgeOnSim, ABoardConfigurationSetsModeRateAndWaveformAtOnce) {
    AbstractBridge& bridge = rig.Active();
    ASSERT_EQ(bridge.GetMetadata(), API_OK);
    // The three fields are mode, rate code and waveform. All three reach the board from this one
    // call.
    ASSERT_EQ(bridge.SetBoardConfig({dop_mcu_sim, 5, 3}), API_OK);
    const SimBoardState board = sim.State();
    EXPECT_EQ(board.mode, kBoardOpmodeMcuSim);
    EXPECT_EQ(board.rateCode, 5u);
    EXPECT_EQ(board.waveform, 3);
    // The model shows the new values without another GetMetadata call in this test.
    EXPECT_EQ(Model()->GetRawOpMode(), kBoardOpmodeMcuSim);
    EXPECT_EQ(Model()->GetMcuSimWaveform(), 3);
    EXPECT_EQ(Model()->GetQvtrSampleRate(), 5u);
}

TEST_F(FwBridgeOnSim, WaveformsInMcuSimulation) {
    ASSERT_EQ(SwitchTo(dop_mcu_sim), API_OK);
    AbstractBridge& bridge = rig.Active();
    EXPECT_EQ(bridge.SetMcuSimWaveform(2), API_OK);
    EXPECT_EQ(sim.State().waveform, 2);
    EXPECT_EQ(Model()->GetMcuSimWaveform(), 2);
    // Unknown waveforms go as 0, which the board answers by keeping its own.
    EXPECT_EQ(bridge.SetMcuSimWaveform(5), API_OK);
    EXPECT_EQ(sim.State().waveform, 2);
}

}  // namespace
}  // namespace qvtr::test
