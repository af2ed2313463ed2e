/*
 * Checks that DeviceComm sizes its ring from the catalogue's active part and starts a pump timer
 * thread. It also checks that DeviceCtrl's two connection timers and its chunk workers add a fixed
 * number of threads, all of which end once both objects leave scope.
 */
#include "dal/link/device_comm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/status/api_error_code.h"
#include "platform/threads.h"
#include "thread_test_support.h"

namespace qvtr {
namespace {

TEST(DeviceCommThreadsTest, RingUnitsFollowTheActivePartAndThePumpThreadEndsWithIt) {
    const int before = BaselineThreadCount();
    DeviceManager catalogue;
    ASSERT_EQ(catalogue.SelectPartNo("TQD824R"), API_OK);  // 3 bytes per sample
    {
        DeviceComm comm(nullptr, &catalogue);
        EXPECT_EQ(comm.Ring().Capacity(), kRingBufferCapacity);
        EXPECT_EQ(comm.Ring().UnitSize(), 3);
        // 99999999 is exactly 33,333,333 units of 3 bytes.
        EXPECT_EQ(comm.Ring().UsableSize(), 99999999u);
        EXPECT_TRUE(comm.PumpTimer().IsRunning());
        DeviceCtrl ctrl(&comm);
        EXPECT_EQ(ctrl.Catalogue(), &catalogue);
        ctrl.KeepAliveTimer().Start(kKeepAliveTickMs);
        ctrl.DataTimer().Start(kDataTickMs);
        // The pump, the two connection timers and the controller's chunk workers.
        EXPECT_EQ(vrl::platform::CountProcessThreads(), before + 3 + DeviceCtrl::kWorkerCount);
    }
    EXPECT_TRUE(ThreadCountSettlesAt(before));
}

}  // namespace
}  // namespace qvtr
