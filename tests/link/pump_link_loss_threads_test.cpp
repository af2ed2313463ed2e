// A board link lost under a waiting request: the waiter learns the link's code only once the pump
// has let host and device go, so that a connect made on that news stays connected.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/request_type.h"
#include "tests/link/bridge_rig.h"
#include "tests/link/bridge_sim.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

constexpr int32_t kMetadata = static_cast<int32_t>(RequestType::GetMetadata);

// The root hears of the loss while the pump lets the link go. Should the result of the request
// that met the loss be out already, this root keeps the pump there until the caller holding that
// result has connected again: the whole window in which a late let-go would undo that connect.
class RigHoldingTheLetGo : public BridgeRig {
public:
    void ConnectionLost() override {
        BridgeRig::ConnectionLost();
        uint32_t id = 0;
        int32_t result = 0;
        if (Comm().LatestHistoryEntry(kMetadata, id, result) && id != idBeforeLoss.load()) {
            (void)WaitUntil([&] { return reconnected.load(); });
        }
    }

    std::atomic<uint32_t> idBeforeLoss{0};
    std::atomic<bool> reconnected{false};
};

struct LossCase {
    const char* name;
    const char* fault;
    int32_t expected;  // 0: any link code
};

TEST(PumpLinkLoss, TheWaiterLearnsTheLossAfterTheLetGoAndItsReconnectStays) {
    const LossCase cases[] = {
        {"closed board link", "fault board 1 close on=m", 0},
        {"board reply that never comes", "fault board 1 delay 3000 on=m", API_ERR_RX_TIMEOUT},
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimBoards sim;
        ASSERT_TRUE(sim.Started()) << sim.Error();
        RigHoldingTheLetGo rig;
        DataPathTimings timings;
        timings.boardReplyMs = 300;
        rig.Client().GetDataPath().SetTimings(timings);
        ASSERT_EQ(rig.ConnectBoard(sim.ControlPort()), API_OK);
        ControlPath& control = rig.Client().GetControlPath();

        uint32_t id = 0;
        int32_t result = 0;
        ASSERT_TRUE(rig.Comm().LatestHistoryEntry(kMetadata, id, result));
        rig.idBeforeLoss.store(id);
        ASSERT_TRUE(sim.Command(c.fault));
        const int32_t code = rig.Active().GetMetadata();
        if (c.expected != 0) {
            EXPECT_EQ(code, c.expected);
        } else {
            EXPECT_LT(code, -99);
            EXPECT_NE(code, API_ERR_COMM_UNKNOWN);
        }
        EXPECT_EQ(rig.connectionLost.load(), 1);
        EXPECT_FALSE(control.HasHost());
        EXPECT_EQ(control.DeviceId(), -1);

        ASSERT_EQ(rig.ConnectBoard(sim.ControlPort()), API_OK);
        rig.reconnected.store(true);
        // It runs only once the pump is done with the lost link.
        EXPECT_EQ(rig.Active().GetMetadata(), API_OK);
        EXPECT_TRUE(control.HasHost());
        EXPECT_EQ(control.DeviceId(), 1);
        EXPECT_TRUE(rig.Client().GetDataPath().IsLinkUsable());
        EXPECT_EQ(rig.connectionLost.load(), 1);
    }
}

}  // namespace
}  // namespace qvtr::test
