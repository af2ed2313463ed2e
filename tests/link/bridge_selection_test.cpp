/*
 * Tests how BridgeManager picks the active bridge. They cover which class serves each operation
 * mode and part family, that bridge objects are kept and handed back instead of rebuilt, and that
 * refused modes change nothing. They also cover how a caller's choice, the first metadata after a
 * connect and a part change interact, and how an HTTP session takes over the active bridge and
 * gives it back. Identity is checked by pointer and class by typeid. Queue sizes show whether a
 * selection emptied the queue.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "dal/core/status/api_error_code.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/fw_bridge_74x0.h"
#include "dal/link/operation_mode.h"
#include "dal/link/request_type.h"
#include "tests/link/bridge_rig.h"

namespace qvtr::test {
namespace {

class BridgeSelection : public ::testing::Test {
protected:
    BridgeManager& Manager() { return rig.Comm().Bridges(); }
    BridgeRig rig;
};

TEST_F(BridgeSelection, StartsWithTheSarFirmwareAcquisitionBridge) {
    AbstractBridge& active = rig.Active();
    EXPECT_EQ(typeid(active), typeid(FwBridge_74x0));
    EXPECT_EQ(active.OperationModeOf(), dop_fw_acq_spi);
    EXPECT_EQ(active.ModeByte(), kBoardOpmodeFwAcqSpi);
}

// MCU simulation gets a separate object of the same class with its own mode byte. Going back to
// firmware acquisition returns the very first object.
TEST_F(BridgeSelection, EachModeHasItsOwnBridgeWithItsModeByte) {
    AbstractBridge* initial = Manager().GetActiveBridge();
    ASSERT_EQ(Manager().select_active_bridge(dop_mcu_sim), API_OK);
    AbstractBridge* mcuSim = Manager().GetActiveBridge();
    EXPECT_NE(mcuSim, initial);
    EXPECT_EQ(typeid(*mcuSim), typeid(FwBridge_74x0));
    EXPECT_EQ(mcuSim->ModeByte(), kBoardOpmodeMcuSim);

    ASSERT_EQ(Manager().select_active_bridge(dop_fw_acq_spi), API_OK);
    EXPECT_EQ(Manager().GetActiveBridge(), initial);
    EXPECT_EQ(initial->ModeByte(), kBoardOpmodeFwAcqSpi);
}

// The TQD824R part's family is served by the plain FwBridge. Going back to the SAR part returns
// the same SAR object that was active at the start.
TEST_F(BridgeSelection, TheFamilyChoosesTheClassAndBridgesAreReused) {
    AbstractBridge* sar = Manager().GetActiveBridge();
    ASSERT_EQ(rig.Catalogue().SelectPartNo("TQD824R"), API_OK);
    ASSERT_EQ(Manager().select_active_bridge(dop_fw_acq_spi), API_OK);
    AbstractBridge* other = Manager().GetActiveBridge();
    EXPECT_EQ(typeid(*other), typeid(FwBridge));
    EXPECT_EQ(other->ModeByte(), kBoardOpmodeFwAcqSpi);

    ASSERT_EQ(rig.Catalogue().SelectPartNo("TQS7410-05"), API_OK);
    ASSERT_EQ(Manager().select_active_bridge(dop_fw_acq_spi), API_OK);
    EXPECT_EQ(Manager().GetActiveBridge(), sar);
}

TEST_F(BridgeSelection, RefusedModesLeaveTheActiveBridge) {
    AbstractBridge* initial = Manager().GetActiveBridge();
    // dop_unknown and out-of-range modes give different codes, and neither one replaces the active
    // bridge.
    EXPECT_EQ(Manager().select_active_bridge(dop_unknown), API_ERR_OPMODE_NOT_INITIALIZED);
    EXPECT_EQ(Manager().select_active_bridge(4), API_ERR_NOT_SUPPORTED);
    EXPECT_EQ(Manager().select_active_bridge(-1), API_ERR_NOT_SUPPORTED);
    EXPECT_EQ(Manager().GetActiveBridge(), initial);
}

// Unlike the metadata-driven choice below, an explicit caller selection empties the queue.
TEST_F(BridgeSelection, ACallersChoiceEmptiesTheQueue) {
    ASSERT_EQ(rig.Active().PostKeepAlive(), API_OK);
    ASSERT_EQ(Manager().select_active_bridge(dop_mcu_sim), API_OK);
    EXPECT_EQ(rig.Comm().Queue().Size(), 0u);
}

TEST_F(BridgeSelection, FirstMetadataChoosesOnlyUntilACallerChoseAndKeepsTheQueue) {
    AbstractBridge* initial = Manager().GetActiveBridge();
    ASSERT_EQ(initial->PostKeepAlive(), API_OK);
    // The first metadata can switch bridges while no caller has chosen, and it keeps the queued
    // keep-alive.
    Manager().SelectFromFirstMetadata(dop_mcu_sim);
    AbstractBridge* mcuSim = Manager().GetActiveBridge();
    EXPECT_EQ(mcuSim->OperationModeOf(), dop_mcu_sim);
    EXPECT_EQ(rig.Comm().Queue().Size(), 1u);

    // After a caller's choice, later metadata is ignored.
    ASSERT_EQ(Manager().select_active_bridge(dop_fw_acq_spi), API_OK);
    Manager().SelectFromFirstMetadata(dop_mcu_sim);
    EXPECT_EQ(Manager().GetActiveBridge(), initial);

    // A new connect lets the first metadata choose again, and it gets back the same MCU-simulation
    // object as before.
    rig.Comm().OnDeviceConnected();
    Manager().SelectFromFirstMetadata(dop_mcu_sim);
    EXPECT_EQ(Manager().GetActiveBridge(), mcuSim);
}

// A part picked before a new board's first report keeps the earlier board's mode for its family,
// and the report still puts the board's own mode in its place.
TEST_F(BridgeSelection, APartFollowedBeforeTheFirstMetadataLeavesTheChoiceToIt) {
    ASSERT_EQ(rig.Catalogue().SelectPartNo("TQD824R"), API_OK);
    ASSERT_EQ(Manager().select_active_bridge(dop_gen_spi), API_OK);

    // After the connect, no metadata has arrived yet when the part changes.
    rig.Comm().OnDeviceConnected();
    ASSERT_EQ(rig.Catalogue().SelectPartNo("TQS7430D-10"), API_OK);
    // FollowActivePart carries dop_gen_spi over to the new part's family.
    ASSERT_EQ(Manager().FollowActivePart(dop_gen_spi), API_OK);
    EXPECT_EQ(Manager().GetActiveBridge()->OperationModeOf(), dop_gen_spi);

    // The first report after the connect still replaces that mode with the board's own, giving the
    // SAR firmware bridge.
    Manager().SelectFromFirstMetadata(dop_fw_acq_spi);
    AbstractBridge& active = rig.Active();
    EXPECT_EQ(typeid(active), typeid(FwBridge_74x0));
    EXPECT_EQ(active.OperationModeOf(), dop_fw_acq_spi);
}

TEST_F(BridgeSelection, HttpSessionGivesBackTheBridgeActiveBeforeIt) {
    ASSERT_EQ(Manager().select_active_bridge(dop_mcu_sim), API_OK);
    AbstractBridge* board = Manager().GetActiveBridge();
    ASSERT_NE(Manager().GetHttpClient(), nullptr);
    // While the session runs, the HTTP client is the active bridge and refuses board requests with
    // INCOMPATIBLE_OPMODE.
    ASSERT_EQ(Manager().ActivateHttpClient(), API_OK);
    EXPECT_EQ(Manager().GetActiveBridge(), Manager().GetHttpClient());
    EXPECT_EQ(rig.Active().PostKeepAlive(), API_ERR_INCOMPATIBLE_OPMODE) << "no board requests on HTTP";

    Manager().SelectFromFirstMetadata(dop_fw_acq_spi);
    EXPECT_EQ(Manager().GetActiveBridge(), Manager().GetHttpClient()) << "metadata never ends a session";

    // RestoreAfterHttp returns the bridge that was active before the session. Calling it again
    // when no session is open leaves that bridge in place.
    Manager().RestoreAfterHttp();
    EXPECT_EQ(Manager().GetActiveBridge(), board);
    Manager().RestoreAfterHttp();
    EXPECT_EQ(Manager().GetActiveBridge(), board) << "a second close changes nothing";
}

}  // namespace
}  // namespace qvtr::test
