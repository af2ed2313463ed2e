// The request pump against a simulated board: queued requests, their results and waits,
// metadata, data size, reset and a lost link.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/operation_mode.h"
#include "dal/link/request_type.h"
#include "tests/link/bridge_rig.h"
#include "tests/link/bridge_sim.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

class PumpOnSim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Started()) << sim.Error();
        ASSERT_EQ(rig.ConnectBoard(sim.ControlPort()), API_OK);
    }

    SimBoards sim;
    BridgeRig rig;
};

TEST_F(PumpOnSim, KeepAliveAndMetadataReachTheBoardAndTheModel) {
    AbstractBridge& bridge = rig.Active();
    ASSERT_EQ(bridge.PostKeepAlive(), API_OK);
    EXPECT_EQ(bridge.WaitLatestRequest(T(RequestType::KeepAlive)), API_OK);

    ASSERT_EQ(bridge.KeepAlive(), API_OK);
    EXPECT_EQ(bridge.WaitLatestRequest(T(RequestType::GetMetadata)), API_OK);

    auto model = rig.Catalogue().GetActiveModel();
    const SimBoardState board = sim.State();
    EXPECT_TRUE(model->IsMetadataValid());
    EXPECT_EQ(model->GetRawOpMode(), kBoardOpmodeFwAcqSpi);
    EXPECT_EQ(model->GetQvtrSampleRate(), board.rateCode);
    EXPECT_EQ(model->GetActiveSlot(), board.slot);
}

TEST(PumpFirstMetadata, ChoosesTheBridgeOfTheModeTheBoardRuns) {
    SimBoards sim({"id=1,mode=1"});
    ASSERT_TRUE(sim.Started()) << sim.Error();
    BridgeRig rig;
    ASSERT_EQ(rig.ConnectBoard(sim.ControlPort()), API_OK);
    EXPECT_EQ(rig.Active().OperationModeOf(), dop_fw_acq_spi);
    ASSERT_EQ(rig.Active().GetMetadata(), API_OK);
    EXPECT_EQ(rig.Active().OperationModeOf(), dop_mcu_sim);
    EXPECT_EQ(rig.Catalogue().GetActiveModel()->GetOpMode(), dop_mcu_sim);
}

struct DoneLog {
    std::mutex lock;
    std::vector<std::pair<char, int32_t>> calls;
};

struct DoneTag {
    DoneLog* log;
    char name;
};

void RecordDone(int32_t result, void* user) {
    auto* tag = static_cast<DoneTag*>(user);
    std::lock_guard<std::mutex> guard(tag->log->lock);
    tag->log->calls.emplace_back(tag->name, result);
}

TEST_F(PumpOnSim, RequestsRunOneAtATimeUrgentFirstAndReportOnceToBothDoneAndWaiter) {
    AbstractBridge& bridge = rig.Active();
    ASSERT_TRUE(sim.Command("fault board 1 delay 300 on=k"));
    const uint32_t slow = bridge.PostRequest(T(RequestType::KeepAlive), 3, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(slow, 0u);
    ASSERT_TRUE(WaitUntil([&] { return rig.Comm().InProgressIdOfType(T(RequestType::KeepAlive)) == slow; }));

    DoneLog log;
    DoneTag a{&log, 'A'}, b{&log, 'B'}, c{&log, 'C'};
    const uint32_t idA = bridge.PostRequest(T(RequestType::GetMetadata), 3, 0, nullptr, nullptr, &RecordDone, &a);
    const uint32_t idB = bridge.PostRequest(T(RequestType::SetRealtime), 4, 0, nullptr, nullptr, &RecordDone, &b);
    const uint32_t idC = bridge.PostRequest(T(RequestType::SetBulk), 3, 0, nullptr, nullptr, &RecordDone, &c);
    ASSERT_TRUE(idA != 0 && idB != 0 && idC != 0);

    const int32_t resultA = rig.Comm().WaitRequestCompletion(T(RequestType::GetMetadata), idA);
    const int32_t resultB = rig.Comm().WaitRequestCompletion(T(RequestType::SetRealtime), idB);
    const int32_t resultC = rig.Comm().WaitRequestCompletion(T(RequestType::SetBulk), idC);
    EXPECT_EQ(rig.Comm().WaitRequestCompletion(T(RequestType::KeepAlive), slow), API_OK);

    std::lock_guard<std::mutex> guard(log.lock);
    const std::vector<std::pair<char, int32_t>> expected = {{'B', resultB}, {'A', resultA}, {'C', resultC}};
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(resultA, API_OK);
    EXPECT_EQ(resultB, API_OK);
    EXPECT_EQ(resultC, API_OK);
}

TEST_F(PumpOnSim, AResultStaysFindableForFourteenLaterRequestsOfItsType) {
    AbstractBridge& bridge = rig.Active();
    std::vector<uint32_t> ids;
    for (int i = 0; i < 16; ++i) {
        const uint32_t id = bridge.PostRequest(T(RequestType::KeepAlive), 4, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(id, 0u);
        ASSERT_EQ(rig.Comm().WaitRequestCompletion(T(RequestType::KeepAlive), id), API_OK);
        ids.push_back(id);
    }
    EXPECT_EQ(rig.Comm().WaitRequestCompletion(T(RequestType::KeepAlive), ids[0]), API_ERR_COMM_UNKNOWN);
    EXPECT_EQ(rig.Comm().WaitRequestCompletion(T(RequestType::KeepAlive), ids[1]), API_OK);
}

TEST_F(PumpOnSim, AnAwaitedPostKeepsItsResultForItsPosterAlone) {
    // The poster may be held up between its post and its wait while later requests of the type
    // push the result out of the history: counted as a waiter from the post on, it still finds it.
    AbstractBridge& bridge = rig.Active();
    const int32_t type = T(RequestType::KeepAlive);
    const uint32_t awaited = bridge.PostRequest(type, 4, 0, nullptr, nullptr, nullptr, nullptr, 1, true);
    ASSERT_NE(awaited, 0u);
    auto runMore = [&] {
        for (int i = 0; i < 16; ++i) {
            // Two of a kind may be queued: the first may still wait behind the awaited one.
            const uint32_t id = bridge.PostRequest(type, 4, 0, nullptr, nullptr, nullptr, nullptr, 2);
            ASSERT_NE(id, 0u);
            ASSERT_EQ(rig.Comm().WaitRequestCompletion(type, id), API_OK);
        }
    };
    runMore();
    EXPECT_EQ(rig.Comm().WaitRequestCompletion(type, awaited), API_OK);
    // Its wait is over: nothing more is kept for it.
    runMore();
    EXPECT_EQ(rig.Comm().WaitRequestCompletion(type, awaited), API_ERR_COMM_UNKNOWN);
}

TEST_F(PumpOnSim, AnotherWaiterThatLeavesFirstLeavesThePostersResultKept) {
    // A second caller waits for the same request (the latest of its type) and returns before the
    // poster's wait begins: the poster's count is its own, so the result is still kept for it.
    AbstractBridge& bridge = rig.Active();
    ASSERT_TRUE(sim.Command("fault board 1 delay 300 on=k"));
    const uint32_t slow = bridge.PostRequest(T(RequestType::KeepAlive), 4, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(slow, 0u);
    ASSERT_TRUE(WaitUntil([&] { return rig.Comm().InProgressIdOfType(T(RequestType::KeepAlive)) == slow; }));
    const int32_t type = T(RequestType::GetMetadata);
    const uint32_t awaited = bridge.PostRequest(type, 4, 0, nullptr, nullptr, nullptr, nullptr, 1, true);
    ASSERT_NE(awaited, 0u);
    ASSERT_EQ(rig.Comm().FindQueuedIdByType(type), awaited);  // still behind the slow one
    EXPECT_EQ(rig.Comm().WaitLatestRequest(type), API_OK);
    for (int i = 0; i < 16; ++i) {
        const uint32_t id = bridge.PostRequest(type, 4, 0, nullptr, nullptr, nullptr, nullptr, 2);
        ASSERT_NE(id, 0u);
        ASSERT_EQ(rig.Comm().WaitRequestCompletion(type, id), API_OK);
    }
    EXPECT_EQ(rig.Comm().WaitRequestCompletion(type, awaited), API_OK);
}

// Makes one poll that the board refuses, and reports success whatever happened.
class ProbeBridge : public AbstractBridge {
public:
    using AbstractBridge::AbstractBridge;
    int32_t AbortDeviceActivity() override {
        comm_.SetNextRetryOverride(API_ERR_DATA_NOT_AVAILABLE, 1);
        (void)comm_.SendAscii('p', nullptr);
        return API_OK;
    }
};

TEST_F(PumpOnSim, ABridgeThatReportsSuccessGetsTheLinksCodeButNeverAStaleOne) {
    ProbeBridge probe(rig.Comm(), rig.Catalogue());
    ASSERT_TRUE(sim.Command("fault board 1 ack x on=p"));
    EXPECT_EQ(probe.AbortMcu(), API_ERR_DATA_NOT_AVAILABLE);

    // No transaction at all: the code of the probe's poll must not leak into this result.
    const uint32_t id =
        probe.PostRequest(T(RequestType::SpiCleanAcquisition), 4, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(rig.Comm().WaitRequestCompletion(T(RequestType::SpiCleanAcquisition), id), API_OK);
}

TEST_F(PumpOnSim, DataSizeGoesAsSevenDigitsAndAResetRestoresTheBoardsDefaults) {
    AbstractBridge& bridge = rig.Active();
    const uint32_t defaultLength = sim.State().dataLength;
    EXPECT_EQ(bridge.SetDataSize(12345), API_OK);
    EXPECT_EQ(sim.State().dataLength, 12345u);
    EXPECT_EQ(bridge.SetDataSize(10000000), API_ERR_INVALID_INPUT);
    EXPECT_EQ(sim.State().dataLength, 12345u);

    EXPECT_EQ(bridge.ResetBridge(false), API_OK);
    EXPECT_EQ(sim.State().dataLength, defaultLength);
    EXPECT_EQ(bridge.GetMetadata(), API_OK) << "the link stays usable";
}

TEST_F(PumpOnSim, ABinaryCommandTooLongIsRefusedBeforeAnythingIsSent) {
    // Runs on the pump thread like every transaction; a test bridge makes it its request.
    class LongCommand : public AbstractBridge {
    public:
        using AbstractBridge::AbstractBridge;
        int32_t AbortDeviceActivity() override {
            std::vector<uint8_t> payload(DeviceComm::kMaxTxPayload + 1, 0);
            result = comm_.SendBinary('w', payload.data(), static_cast<int32_t>(payload.size()));
            return result;
        }
        int32_t result = 0;
    } bridge(rig.Comm(), rig.Catalogue());

    ASSERT_EQ(rig.Active().GetMetadata(), API_OK);
    EXPECT_EQ(bridge.AbortMcu(), API_ERR_TX_TOO_LONG);
    EXPECT_EQ(bridge.result, API_ERR_TX_TOO_LONG);
    EXPECT_EQ(rig.Client().GetDataPath().Status().tx.letter, 'm') << "not even the letter went out";
}

TEST_F(PumpOnSim, ManyCallersWaitAtOnce) {
    // Callers share the queued request of their type; one that wakes late still finds its result
    // after more results of the type than the history holds have come in.
    std::vector<std::thread> callers;
    std::vector<int32_t> failures(8, 0);
    for (size_t t = 0; t < failures.size(); ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                if (rig.Active().GetMetadata() != API_OK) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(failures, std::vector<int32_t>(8, 0));
}

TEST_F(PumpOnSim, ALostLinkForgetsTheHostAndEndsTheWaitsBehindIt) {
    AbstractBridge& bridge = rig.Active();
    ASSERT_TRUE(sim.Command("fault board 1 close on=m"));
    const int32_t code = bridge.GetMetadata();
    EXPECT_LT(code, -99);
    EXPECT_NE(code, API_ERR_COMM_UNKNOWN);
    // The root heard of the loss and the host is forgotten before the caller learns of it.
    EXPECT_EQ(rig.connectionLost.load(), 1);
    EXPECT_FALSE(rig.Client().GetControlPath().HasHost());
    EXPECT_EQ(rig.Client().GetControlPath().DeviceId(), -1);

    // Queued behind the lost link: it can never run, and the wait says so at its first check,
    // with the code the link died with.
    ASSERT_EQ(bridge.PostKeepAlive(), API_OK);
    EXPECT_EQ(bridge.WaitLatestRequest(T(RequestType::KeepAlive)), code);
    EXPECT_EQ(rig.connectionLost.load(), 1);
}

}  // namespace
}  // namespace qvtr::test
