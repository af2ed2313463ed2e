// The shared starter of the simulator program: its reading of the ready line, and the program
// run, asked and stopped through it.
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"

namespace qvtr::test {
namespace {

// The ready line is the program name followed by space-separated key=value fields. The boards
// field is a comma list of id:port pairs, read into a map from board id to port.
TEST(SimReadyLine, ReadsEveryPort) {
    const auto ports = ParseReadyLine("pontavo_sim control=12120 http=12110 command=40001 boards=1:40002,17:40003");
    ASSERT_TRUE(ports.has_value());
    EXPECT_EQ(ports->control, 12120);
    EXPECT_EQ(ports->http, 12110);
    EXPECT_EQ(ports->command, 40001);
    EXPECT_EQ(ports->boards, (std::map<int32_t, uint16_t>{{1, 40002}, {17, 40003}}));

    // An empty boards field is still a valid line and gives an empty map.
    const auto noBoards = ParseReadyLine("pontavo_sim control=1 http=2 command=3 boards=");
    ASSERT_TRUE(noBoards.has_value());
    EXPECT_TRUE(noBoards->boards.empty());
}

// Each line breaks one rule. The program name must come first. Control, command and the board list
// must be present. Ports must be decimal numbers from 1 to 65535. Each board needs a numeric id
// and a nonzero port. No key may repeat, and each word must be a field.
TEST(SimReadyLine, RefusesBadLines) {
    const char* const kBad[] = {
        "",
        "control=1 http=2 command=3 boards=",                        // not the simulator's line
        "pontavo_sim http=2 command=3 boards=",                      // no control port
        "pontavo_sim control=1 http=2 boards=",                      // no command port
        "pontavo_sim control=1 http=2 command=3",                    // no board list
        "pontavo_sim control=0 http=2 command=3 boards=",            // port 0
        "pontavo_sim control=65536 http=2 command=3 boards=",        // beyond the ports
        "pontavo_sim control=12a http=2 command=3 boards=",          // not a number
        "pontavo_sim control=-1 http=2 command=3 boards=",           // negative
        "pontavo_sim control=1 http=2 command=3 boards=1:40002,2",   // a board without a port
        "pontavo_sim control=1 http=2 command=3 boards=x:40002",     // a board without an id
        "pontavo_sim control=1 http=2 command=3 boards=1:0",         // a board on port 0
        "pontavo_sim control=1 control=4 http=2 command=3 boards=",  // a port twice
        "pontavo_sim control=1 http=2 command=3 boards= stray",      // a word that is no field
    };
    for (const char* line : kBad) EXPECT_FALSE(ParseReadyLine(line).has_value()) << line;
}

TEST(SimProcessRun, ComesUpAnswersAndStops) {
    SimProcess sim(BoardOptions({"id=4,serial=QVB-FOUR"}));
    ASSERT_TRUE(sim.Started()) << sim.Error();
    EXPECT_NE(sim.ControlPort(), 0);
    EXPECT_NE(sim.HttpPort(), 0);
    // BoardPort gives 0 for an id the simulator does not serve, here 5.
    EXPECT_NE(sim.BoardPort(4), 0);
    EXPECT_EQ(sim.BoardPort(5), 0);
    // The ports command answers with ok and the same fields as the ready line, so it must agree
    // with the ports the starter read.
    EXPECT_EQ(sim.Command("ports"),
              "ok control=" + std::to_string(sim.ControlPort()) + " http=" + std::to_string(sim.HttpPort()) +
                  " command=" + std::to_string(sim.CommandPort()) + " boards=4:" + std::to_string(sim.BoardPort(4)));
    // The upload folder's parent exists while the simulator runs; Stop must take it away.
    const std::filesystem::path folder = sim.UploadDir().parent_path();
    ASSERT_TRUE(std::filesystem::is_directory(folder));

    sim.Stop();
    EXPECT_FALSE(sim.Started());
    EXPECT_FALSE(std::filesystem::exists(folder));
    // After Stop, Command still returns text, but it begins with "error: ".
    EXPECT_EQ(sim.Command("ports").rfind("error: ", 0), 0u);
}

TEST(SimProcessRun, AKilledSimulatorDropsItsConnectionsAndComesBackOnItsPorts) {
    SimProcess sim(BoardOptions({"id=4,serial=QVB-FOUR"}));
    ASSERT_TRUE(sim.Started()) << sim.Error();
    const uint16_t control = sim.ControlPort();
    const uint16_t http = sim.HttpPort();
    vrl::platform::SocketAddress address;
    ASSERT_TRUE(vrl::platform::ParseIpLiteral("127.0.0.1", http, address));
    vrl::platform::TcpSocket open;
    // This HTTP connection is held open across the kill.
    ASSERT_TRUE(open.Connect(address, 5000, 2000).ok());

    sim.Kill();
    EXPECT_FALSE(sim.Started());
    char byte = 0;
    // Killing the process must end this connection, closed or reset, within the 5000 ms wait. A
    // timeout means it stayed open.
    const auto ended = open.Receive(&byte, 1, 5000);
    EXPECT_FALSE(ended.ok());
    EXPECT_NE(ended.kind, vrl::platform::SocketErrorKind::kTimedOut) << "the connection outlived the simulator";
    vrl::platform::TcpSocket refused;
    // Once the simulator is gone, a new connection to its HTTP port is refused.
    EXPECT_FALSE(refused.Connect(address, 1000, 1000).ok());

    // Restart must bring the simulator back on the same control and HTTP ports, still serving the
    // board with its serial.
    ASSERT_TRUE(sim.Restart()) << sim.Error();
    EXPECT_EQ(sim.ControlPort(), control);
    EXPECT_EQ(sim.HttpPort(), http);
    EXPECT_NE(sim.Command("list").find("QVB-FOUR"), std::string::npos) << sim.Command("list");
}

TEST(SimProcessRun, ReportsASimulatorThatEndedAtOnce) {
    // A listener here takes a port first, and Start is given that same port. The simulator ends at
    // once, and Start must report that as a failure whose error says "ended at once".
    vrl::platform::TcpListener taken;
    ASSERT_TRUE(taken.Listen(0));
    SimProcess sim;
    EXPECT_FALSE(sim.Start({}, taken.Port()));
    EXPECT_FALSE(sim.Started());
    EXPECT_NE(sim.Error().find("ended at once"), std::string::npos) << sim.Error();
}

}  // namespace
}  // namespace qvtr::test
