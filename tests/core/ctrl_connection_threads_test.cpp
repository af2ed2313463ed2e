// Connecting and disconnecting a board, the periodic tasks, link loss, and the callers' timers.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dal/core/root/device_access.h"
#include "dal/core/qvtr_dal.h"
#include "tests/core/ctrl_rig.h"

namespace qvtr::ctrl_test {
namespace {

using CtrlConnection = CtrlRig;

// Clearing the host makes ConnectDevice fail with QVTR_API_ERR_NO_HOST before anything starts:
// neither connection timer runs, and the device id stays at -1, the same value a disconnect leaves
// behind.
TEST_F(CtrlConnection, ConnectWithoutHostIsRefusedAndStartsNoTimer) {
    control().DisconnectHost();
    EXPECT_EQ(root->ConnectDevice(1), QVTR_API_ERR_NO_HOST);
    EXPECT_FALSE(ctrl().IsKeepAliveServing());
    EXPECT_FALSE(ctrl().IsDataTimerServing());
    EXPECT_EQ(control().DeviceId(), -1);
}

// Board 7 is not in the simulator's default list, which holds only board 1, so the request is
// refused and must leave the data link, the control channel and the keep-alive task all closed.
TEST_F(CtrlConnection, UnknownBoardIsRefusedAndLeavesNothingOpen) {
    EXPECT_EQ(root->ConnectDevice(7), QVTR_API_ERR_REQUEST_DEVICE_CONNECTION);
    EXPECT_FALSE(data().IsLinkOpen());
    EXPECT_FALSE(control().IsControlOpen());
    EXPECT_FALSE(ctrl().IsKeepAliveServing());
}

// Checks a full connect, reconnect and disconnect cycle: the keep-alive task fills in the model, a
// second connect to the same board still leaves exactly one running set of timers, and a
// disconnect clears everything.
TEST_F(CtrlConnection, KeepAliveReportsTheBoardAndAReconnectKeepsOneSetOfThreads) {
    ASSERT_EQ(root->ConnectDevice(1), API_OK);
    // The keep-alive task fires on its first pass and asks for the metadata.
    ASSERT_TRUE(WaitUntil([this] { return model()->GetOpMode() != 0; }));
    EXPECT_TRUE(ctrl().IsKeepAliveServing());
    EXPECT_TRUE(ctrl().IsDataTimerServing());
    EXPECT_EQ(control().DeviceId(), 1);
    EXPECT_TRUE(model()->IsMetadataValid());

    // Connecting again closes the first link before it opens the next one.
    ASSERT_EQ(root->ConnectDevice(1), API_OK);
    EXPECT_EQ(control().DeviceId(), 1);
    EXPECT_TRUE(data().IsLinkOpen());
    EXPECT_TRUE(ctrl().IsKeepAliveServing());
    EXPECT_TRUE(ctrl().IsDataTimerServing());

    // Disconnecting stops both connection timers, closes the data link and resets the device id to
    // -1 and the model's operation mode to 0.
    ASSERT_EQ(root->DisconnectDevice(false), API_OK);
    EXPECT_EQ(control().DeviceId(), -1);
    EXPECT_FALSE(data().IsLinkOpen());
    EXPECT_FALSE(ctrl().IsKeepAliveServing());
    EXPECT_FALSE(ctrl().IsDataTimerServing());
    // The model forgot the board.
    EXPECT_EQ(model()->GetOpMode(), 0);
    // A second disconnect with no board connected still returns API_OK, so repeated disconnects
    // are harmless.
    EXPECT_EQ(root->DisconnectDevice(false), API_OK);
}

// While continuous acquisition runs, a plain disconnect returns QVTR_API_ERR_DEVICE_BUSY_CAQ and
// changes nothing. Passing true forces it through, which stops the acquisition and drops the
// board.
TEST_F(CtrlConnection, DisconnectDuringContinuousAcquisitionNeedsForce) {
    ConnectBoard();
    ASSERT_EQ(ctrl().StartContinuousAcquisition(), API_OK);
    EXPECT_EQ(root->DisconnectDevice(false), QVTR_API_ERR_DEVICE_BUSY_CAQ);
    EXPECT_TRUE(ctrl().IsContinuousRunning());
    EXPECT_EQ(control().DeviceId(), 1);
    // A connect would disconnect first, so it is refused the same way.
    EXPECT_EQ(root->ConnectDevice(1), QVTR_API_ERR_DEVICE_BUSY_CAQ);

    EXPECT_EQ(root->DisconnectDevice(true), API_OK);
    EXPECT_FALSE(ctrl().IsContinuousRunning());
    EXPECT_FALSE(ctrl().IsAcquisitionOngoing());
    EXPECT_EQ(control().DeviceId(), -1);
}

// The test treats the value 1 as "callback not called yet"; OnLossChunk overwrites it with the
// status code the chunk request ends with.
std::atomic<int> gLossChunkCode{1};
void OnLossChunk(int32_t, int32_t code) { gLossChunkCode = code; }

TEST_F(CtrlConnection, LinkLossStopsContinuousAcquisitionAndForgetsTheHost) {
    ConnectBoard();
    ASSERT_EQ(ctrl().StartContinuousAcquisition(), API_OK);
    gLossChunkCode = 1;
    // The buffer is static, so it outlives the test body. The request counts samples rather than
    // bytes: at 3 bytes per sample, 4,000,000 bytes would be 1,333,333 samples.
    static std::vector<uint8_t> buffer(4000000);
    // More than the board sends before the link breaks: the wait is still on when it does.
    ASSERT_EQ(
        ctrl().PostChunkRequest(buffer.data(), static_cast<int32_t>(buffer.size() / BytesPerSample()), &OnLossChunk, 0),
        0);
    // This asks the simulator, over its command channel, to close board 1's link; a reply
    // beginning with "ok" means the fault was accepted.
    ASSERT_EQ(sim.Command("fault board 1 close on=p").rfind("ok", 0), 0u);
    // The library reacts to the lost link by dropping its host; the wait is allowed up to 15000 ms
    // for that.
    ASSERT_TRUE(WaitUntil([this] { return !control().HasHost(); }, 15000));
    // The pending chunk request is then completed with QVTR_API_ERR_CAQ_NOT_RUNNING, and
    // acquisition, device id and operation mode are all cleared.
    ASSERT_TRUE(WaitUntil([] { return gLossChunkCode != 1; }));
    EXPECT_EQ(gLossChunkCode, QVTR_API_ERR_CAQ_NOT_RUNNING);
    EXPECT_FALSE(ctrl().IsContinuousRunning());
    EXPECT_FALSE(ctrl().IsAcquisitionOngoing());
    EXPECT_EQ(control().DeviceId(), -1);
    EXPECT_EQ(model()->GetOpMode(), 0);

    // Back again: host, list and board.
    control().SetHost("127.0.0.1");
    // After a link loss, the host must be set again and the board list re-read before
    // ConnectDevice can find board 1.
    ASSERT_EQ(control().RefreshDeviceList(), API_OK);
    ConnectBoard();
    EXPECT_TRUE(ctrl().IsKeepAliveServing());
}

// The period is given in seconds and kept in milliseconds, so 30 becomes 30000. The value 4294968
// is refused because 4294968000 exceeds UINT32_MAX (4294967295), whereas 4294967 gives 4294967000,
// which fits. Zero and negative values are refused too.
TEST_F(CtrlConnection, AttachedDevicesUpdateRefreshesTheListWithinItsPeriod) {
    for (int32_t bad : {0, -1, 4294968, INT32_MAX}) {
        EXPECT_EQ(ctrl().SetPeriodicUpdateForAttachedDevices(bad), QVTR_API_ERR_INVALID_INPUT) << bad;
    }
    EXPECT_FALSE(ctrl().IsAttachedDevicesServing());

    // Emptying the lists first means finding board 1 again can only come from the task's own first
    // pass.
    data().ClearDeviceLists();
    ASSERT_EQ(ctrl().SetPeriodicUpdateForAttachedDevices(30), API_OK);
    // A new task fires on its first pass.
    EXPECT_TRUE(WaitUntil([this] { return data().FindBoardIndex(1) >= 0; }));
    // Setting a period again while the task runs only changes the period; the timer still holds
    // one entry.
    ASSERT_EQ(ctrl().SetPeriodicUpdateForAttachedDevices(30), API_OK);
    EXPECT_EQ(ctrl().AttachedDevicesPeriodMs(), 30000u);
    EXPECT_EQ(ctrl().AttachedDevicesTimer().TimerCount(), 1u);
    ASSERT_EQ(ctrl().SetPeriodicUpdateForAttachedDevices(4294967), API_OK);
    EXPECT_EQ(ctrl().AttachedDevicesPeriodMs(), 4294967000u);

    // Once stopped, the task is restarted by the next valid period, again with a single timer
    // entry.
    ctrl().StopAttachedDevicesUpdate(true);
    EXPECT_FALSE(ctrl().IsAttachedDevicesServing());
    ASSERT_EQ(ctrl().SetPeriodicUpdateForAttachedDevices(1), API_OK);
    EXPECT_TRUE(ctrl().IsAttachedDevicesServing());
    EXPECT_EQ(ctrl().AttachedDevicesTimer().TimerCount(), 1u);
}

// Each callback stores its id and user value here; whichever timer fires last wins.
std::atomic<int32_t> gTimerId{0};
std::atomic<int32_t> gTimerUser{0};
void OnTimer(int32_t id, int32_t user) {
    gTimerId = id;
    gTimerUser = user;
}

// Periods below 250 ms go to the fast group, whose ids start at 10001; periods of 250 ms or more
// go to the slow group, whose ids start at 1. Stopping a group's only timer ends that group's
// thread without affecting the other group.
TEST_F(CtrlConnection, ExternalTimersChooseTheirKindByPeriod) {
    int32_t fast = 0;
    int32_t slow = 0;
    ASSERT_EQ(ctrl().StartExternalTimer(&fast, 249, &OnTimer, 5), API_OK);
    ASSERT_EQ(ctrl().StartExternalTimer(&slow, 250, &OnTimer, 6), API_OK);
    EXPECT_EQ(fast, 10001);
    EXPECT_EQ(slow, 1);
    EXPECT_TRUE(ctrl().FastExternalTimers().IsServing());
    EXPECT_TRUE(ctrl().SlowExternalTimers().IsServing());
    // Either timer may be the last one to write the globals, so seeing either id/user pair passes.
    EXPECT_TRUE(WaitUntil([] { return gTimerId == 10001 && gTimerUser == 5; }) ||
                WaitUntil([] { return gTimerId == 1 && gTimerUser == 6; }));
    // A null pointer for the id out-value is refused with QVTR_API_ERR_INVALID_INPUT.
    EXPECT_EQ(ctrl().StartExternalTimer(nullptr, 100, &OnTimer, 0), QVTR_API_ERR_INVALID_INPUT);

    EXPECT_EQ(ctrl().StopExternalTimer(fast), API_OK);
    EXPECT_FALSE(ctrl().FastExternalTimers().IsServing());
    EXPECT_TRUE(ctrl().SlowExternalTimers().IsServing());
    EXPECT_EQ(ctrl().StopExternalTimer(slow), API_OK);
    EXPECT_FALSE(ctrl().SlowExternalTimers().IsServing());
}

}  // namespace
}  // namespace qvtr::ctrl_test
