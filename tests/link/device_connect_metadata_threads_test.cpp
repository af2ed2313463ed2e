// What a board connect asks on the wire: the root object against scripted loopback peers for the
// service's control port and the board's data port.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dal/core/root/device_access.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/control_path.h"
#include "dal/link/tcp_bridge.h"
#include "tests/link/scripted_peer.h"

namespace qvtr::test {
namespace {

using Clock = std::chrono::steady_clock;

// The data port's side: each metadata request is answered and its time after the connection's
// accept kept, one list per connection.
class MetadataRecorder {
public:
    ScriptedPeer::Script Script() {
        return [this](int index, PeerConnection& c) {
            const auto start = Clock::now();
            for (;;) {
                const std::string byte = c.Read(1, 5000);
                if (byte.empty()) return;  // closed by the client (or idle far past the rhythm)
                if (byte != "m") continue;
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                {
                    std::lock_guard<std::mutex> guard(lock_);
                    times_[index].push_back(static_cast<int>(ms));
                }
                c.Send(MetadataReply(0));
            }
        };
    }
    std::vector<int> TimesOf(int connection) {
        std::lock_guard<std::mutex> guard(lock_);
        return times_[connection];
    }

private:
    std::mutex lock_;
    std::map<int, std::vector<int>> times_;
};

TEST(DeviceConnectMetadata, EachConnectAsksOnceThenKeepsTheRhythm) {
    MetadataRecorder recorder;
    ScriptedPeer board(recorder.Script());
    ASSERT_TRUE(board.Listening());
    const std::string object = BoardObject(1, board.Port(), "S1");
    ScriptedPeer service([object](int, PeerConnection& c) {
        const std::string command = c.ReadUntil("\r\n");
        if (command == "lst\r\n") c.Send("{\"boards\":[" + object + "]}\r\n");
        if (command == "b01\r\n") c.Send(object + "\r\n");
        c.ReadAll(1000);
    });
    ASSERT_TRUE(service.Listening());

    DeviceAccess root;
    ControlPath& control = root.ServiceClient().GetControlPath();
    control.SetControlPort(service.Port());
    control.SetHost("127.0.0.1");
    ASSERT_EQ(control.RefreshDeviceList(), API_OK);

    constexpr int kConnects = 20;
    for (int i = 0; i < kConnects; ++i) {
        ASSERT_EQ(root.ConnectDevice(1), API_OK) << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(2600));
        ASSERT_EQ(root.DisconnectDevice(false), API_OK) << i;
    }
    for (int i = 0; i < kConnects; ++i) {
        std::vector<int> early;
        for (int ms : recorder.TimesOf(i)) {
            if (ms < 2500) early.push_back(ms);
        }
        EXPECT_EQ(early.size(), 1u) << "connect " << i << ": metadata requests at " << ::testing::PrintToString(early)
                                    << " ms";
    }
}

}  // namespace
}  // namespace qvtr::test
