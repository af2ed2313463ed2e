// The service client against the board-service simulator.
#include <gtest/gtest.h>

#include "dal/link/comm_error_code.h"
#include "dal/link/service_metadata.h"
#include "tests/link/link_harness.h"
#include "tests/support/sim_process.h"

namespace qvtr::test {
namespace {

// Each test gets its own simulator with four boards, two of them in their bootloader, and a
// harness aimed at the simulator's control port. SetUp stops the test when the simulator did not
// start.
class PontavoSimLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Started()) << sim.Error();
        h.control().SetControlPort(sim.ControlPort());
        h.control().SetHost("127.0.0.1");
    }

    // Holds the control lock across connect, port request and close, so no other control exchange
    // can interleave. The port is closed whatever the earlier steps returned, and the code of the
    // first failing step is returned.
    int32_t RequestPort(int32_t id, int32_t& port) {
        std::lock_guard<std::mutex> guard(h.control().ControlLock());
        int32_t code = h.control().ConnectControlPort();
        if (code == COMM_OK) code = h.control().RequestDevicePort(id, port);
        h.control().CloseControlPort();
        return code;
    }

    SimProcess sim{BoardOptions({
        "id=3,serial=A1,desc=Capture board,fw=2.1.0,mode=1",
        "id=12,serial=C3,fw=2.0.9",
        "id=20,serial=B2,state=bootloader,boot_version=0.9",
        "id=21,serial=B3,state=bootloader",
    })};
    LinkHarness h;
};

TEST_F(PontavoSimLink, ListsBoardsAndBootloaders) {
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    // The expected list has the regular boards 3 and 12 first, then the two bootloader boards
    // under ids 10001 and 10002 rather than 20 and 21.
    EXPECT_EQ(h.data().Lists().GetDeviceIds(), (std::vector<int32_t>{3, 12, 10001, 10002}));
    std::string text;
    EXPECT_EQ(h.data().GetDeviceDescription(3, text), COMM_OK);
    EXPECT_EQ(text, "Capture board");
    EXPECT_EQ(h.bridge.GetFwVersion(12, text), COMM_OK);
    EXPECT_EQ(text, "2.0.9");
    std::string path;
    bool bootloader = false;
    // The flag FindDeviceBySerial sets tells whether the serial belongs to a board in its
    // bootloader.
    EXPECT_EQ(h.data().FindDeviceBySerial("B3", path, bootloader), COMM_OK);
    EXPECT_TRUE(bootloader);
    EXPECT_EQ(h.data().FindDeviceBySerial("A1", path, bootloader), COMM_OK);
    EXPECT_FALSE(bootloader);
}

TEST_F(PontavoSimLink, BoardRequestGivesTheBoardsDataPort) {
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    int32_t port = 0;
    EXPECT_EQ(RequestPort(12, port), COMM_OK);
    EXPECT_EQ(port, sim.BoardPort(12));
    EXPECT_EQ(RequestPort(3, port), COMM_OK);
    EXPECT_EQ(port, sim.BoardPort(3));
    EXPECT_EQ(RequestPort(20, port), COMM_BAD_PORT);  // a board in its bootloader has no data port
}

TEST_F(PontavoSimLink, DataRequestsAreAcknowledged) {
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    int32_t port = 0;
    ASSERT_EQ(RequestPort(3, port), COMM_OK);
    // Connect uses the data port just returned for board 3, not the control port.
    ASSERT_TRUE(h.Connect(static_cast<uint16_t>(port)));
    EXPECT_EQ(h.Ascii('k'), COMM_OK);
    EXPECT_EQ(h.upper.last.rx.acknowledge, 'k');
    ASSERT_EQ(h.Ascii('m'), COMM_OK);
    ASSERT_NE(h.upper.last.rx.metadata, nullptr);
    EXPECT_EQ(ServiceMetadata::Decode(h.upper.last.rx.metadata).activeModule, 1);  // MCU simulation
    EXPECT_EQ(h.Request("l0001000", PROTOCOL_ASCII), COMM_OK);
    ASSERT_EQ(h.Ascii('p'), COMM_OK);
    EXPECT_EQ(h.upper.last.rx.headerLength, 65u);
    EXPECT_GT(h.upper.last.rx.payloadLength, 0u);
    EXPECT_TRUE(h.control().IsDeviceOnline());
    EXPECT_TRUE(h.data().IsLinkAlive());
}

TEST_F(PontavoSimLink, ClosedConnectionIsADeadLink) {
    ASSERT_EQ(h.control().RefreshDeviceList(), COMM_OK);
    int32_t port = 0;
    ASSERT_EQ(RequestPort(3, port), COMM_OK);
    ASSERT_TRUE(h.Connect(static_cast<uint16_t>(port)));
    // rfind("ok", 0) == 0 checks that the reply begins with ok. The fault makes board 3 close its
    // link when a k request reaches it.
    ASSERT_EQ(sim.Command("fault board 3 close on=k").rfind("ok", 0), 0u);
    int32_t code = h.Ascii('k');
    // Either code is accepted for a link the peer closed; the test checks only that the link is
    // then reported dead.
    EXPECT_TRUE(code == COMM_CONNECTION_SHUTDOWN || code == COMM_CONNECTION_ABORTED) << code;
    EXPECT_FALSE(h.data().IsLinkAlive());
}

}  // namespace
}  // namespace qvtr::test
