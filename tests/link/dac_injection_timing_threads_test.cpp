// A DAC injection as the library runs it, blocks posted by its own injection timer, against a
// simulated DAC board: the board clocks the writes at the period that the preparation gave, on
// the board's own time line, so a sine plays at its set frequency. Measured on the simulator's
// clock, not the wall clock: the pump may come late between blocks, but never early.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dal/core/catalog/dev_model_dac.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/dac_channels.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/root/device_access.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/control_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/operation_mode.h"
#include "dal/link/tcp_bridge.h"
#include "tests/link/spi_sim.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

constexpr const char* kPart = "TQV6KMB24";  // four channels
constexpr const char* kBoard = "id=1,part=TQV6KMB24,mode=3";

TEST(DacInjectionTiming, TheBoardPlaysEveryChannelAtTheRateThePreparationGave) {
    struct Case {
        uint32_t channels;
        uint32_t requestedRate;  // summed over the sine channels
        uint32_t totalRate;      // as the preparation gives it
        uint32_t periodUs;       // of one write on the board
    };
    // At 3000 a channel's own period (1333 us) is a multiple of 25 us, but a quarter of it is not.
    for (const Case& c :
         {Case{1, 1000, 1000, 1000}, Case{4, 1000, 1000, 1000}, Case{4, 4000, 4000, 250}, Case{4, 3000, 3076, 325}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.requestedRate);
        SpiSim sim(kBoard);
        ASSERT_TRUE(sim.Started()) << sim.Error();
        auto root = std::make_unique<DeviceAccess>();
        ControlPath& control = root->ServiceClient().GetControlPath();
        control.SetControlPort(sim.ControlPort());
        control.SetHost("127.0.0.1");
        ASSERT_EQ(control.RefreshDeviceList(), API_OK);
        ASSERT_EQ(root->Catalogue().SelectPartNo(kPart), API_OK);
        ASSERT_EQ(root->ConnectDevice(1), API_OK);
        ASSERT_EQ(root->Comm().Bridges().GetActiveBridge()->GetMetadata(), API_OK);
        ASSERT_EQ(root->Ctrl().SetDeviceOpMode(dop_gen_spi), API_OK);

        std::vector<uint32_t> channels;
        for (uint32_t k = 0; k < c.channels; ++k) {
            channels.push_back(k);
            ASSERT_EQ(DacSetSignalInCodes(root->Catalogue(), false, k, SIGNAL_SINE, 50, 0, 4095, 0), API_OK);
        }
        uint32_t total = 0;
        ASSERT_EQ(
            DacPrepareSignalInjection(root->Catalogue(), false, channels.data(), c.channels, c.requestedRate, total),
            API_OK);
        EXPECT_EQ(total, c.totalRate);
        ASSERT_EQ(root->Ctrl().StartSignalInjection(), API_OK);
        // The start writes each channel once; then about three blocks of the timer, three quarters
        // of a second of playing.
        const size_t wanted = c.channels + 3 * (total / 4);
        EXPECT_TRUE(WaitUntil([&] { return sim.Played().size() >= wanted; }));
        EXPECT_EQ(root->Ctrl().StopSignalInjection(), API_OK);
        EXPECT_EQ(sim.PeriodUs(), c.periodUs) << "the period the transfers carried";
        // Each channel plays at the rate the preparation reported, within its whole samples per second.
        const double playedPerSecond = 1e6 / sim.PeriodUs();
        EXPECT_GE(playedPerSecond, total);
        EXPECT_LT(playedPerSecond, total + c.channels);

        // The blocks' writes, every channel in turn: one period apart within a block, at least one
        // between blocks, so that no window of the board's time holds more writes than the rate.
        const std::vector<PlayedCode> all = sim.Played();
        const std::vector<PlayedCode> played(all.begin() + c.channels, all.end());
        ASSERT_GE(played.size(), wanted - c.channels);
        size_t atThePeriod = 0;
        for (size_t k = 1; k < played.size(); ++k) {
            const uint64_t step = played[k].timeUs - played[k - 1].timeUs;
            ASSERT_GE(step, c.periodUs) << "write " << k;
            atThePeriod += step == c.periodUs;
        }
        EXPECT_GE(atThePeriod, played.size() * 9 / 10);
        root.reset();
    }
}

}  // namespace
}  // namespace qvtr::test
