// The control port over loopback TCP: one command per connection, JSON replies ending CR LF.
#include <gtest/gtest.h>

#include "sim/device_list_json.h"
#include "sim_test_support.h"

namespace qvtr::test {
using namespace qvtr::sim;
namespace {

// The port answers one command per connection, so each exchange opens its own client and reads
// until the simulator closes.
std::string Exchange(uint16_t port, const std::string& command) {
    RawClient client(port);
    client.Send(command);
    return client.ReadToClose();
}

TEST(ControlPort, ListsBoardsAndBootloadersAndAnswersBoardRequests) {
    // Board 12 is in its bootloader, so it appears only under "bootloaders", with the "|dfu" path
    // and the version shown in the expected reply.
    InProcessSim sim({"id=7,serial=A1,desc=Bench board,path=usb|1|7,fw=3.1.0,type=2,caps=5",
                      "id=12,state=bootloader,serial=B2,boot_version=0.9.1"});
    ASSERT_TRUE(sim.Started()) << sim.Error();
    const std::string port7 = std::to_string(sim.BoardPort(7));
    const std::string board7 = "{\"id\":7,\"port\":" + port7 +
                               ",\"boardType\":2,\"boardCapabilities\":5,\"desc\":\"Bench board\","
                               "\"path\":\"usb|1|7\",\"fwVersion\":\"3.1.0\",\"serial\":\"A1\"}";
    EXPECT_EQ(Exchange(sim.ControlPort(), "lst\r\n"),
              "{\"boards\":[" + board7 +
                  "],\"bootloaders\":[{\"boardType\":1,\"desc\":\"QVTR data capture board\","
                  "\"path\":\"usb|1|12|dfu\",\"version\":\"0.9.1\",\"serial\":\"B2\"}]}\r\n");
    EXPECT_EQ(Exchange(sim.ControlPort(), "b07\r\n"), board7 + "\r\n");
    // The command may arrive in pieces.
    RawClient split(sim.ControlPort());
    split.Send("b0");
    split.Send("7\r\n");
    EXPECT_EQ(split.ReadToClose(), board7 + "\r\n");
    // A board in its bootloader, or none at all, has no board object.
    EXPECT_EQ(Exchange(sim.ControlPort(), "b12\r\n"), "{}\r\n");
    EXPECT_EQ(Exchange(sim.ControlPort(), "b05\r\n"), "{}\r\n");
}

TEST(ControlPort, RefusesWhatItDoesNotKnowAndSurvivesAbuse) {
    InProcessSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error();
    EXPECT_EQ(Exchange(sim.ControlPort(), "xyz\r\n"), "{\"error\":\"unknown command\"}\r\n");
    // A "b" followed by anything other than digits counts as an unknown command.
    EXPECT_EQ(Exchange(sim.ControlPort(), "bxy\r\n"), "{\"error\":\"unknown command\"}\r\n");
    // No line end and too long: closed without a reply.
    EXPECT_EQ(Exchange(sim.ControlPort(), std::string(500, 'l')), "");
    // Still serving.
    EXPECT_EQ(Exchange(sim.ControlPort(), "lst\r\n").substr(0, 11), "{\"boards\":[");
}

TEST(ControlPort, FaultsCutTheJsonOrTheConnection) {
    InProcessSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error();
    const std::string whole = Exchange(sim.ControlPort(), "lst\r\n");
    EXPECT_EQ(sim.Command("fault control badjson on=lst"), "ok armed control");
    const std::string cut = Exchange(sim.ControlPort(), "lst\r\n");
    // The fault halves the JSON body without its CR LF and then still ends the reply with CR LF;
    // for a 42-byte reply that is the first 20 bytes plus CR LF.
    EXPECT_EQ(cut, whole.substr(0, (whole.size() - 2) / 2) + "\r\n");
    EXPECT_EQ(sim.Command("fault control close"), "ok armed control");
    // Armed with no command filter, the close fault hits the next connection, whatever its
    // command, and cuts the reply before its line end.
    const std::string half = Exchange(sim.ControlPort(), "b01\r\n");
    EXPECT_LT(half.size(), 100u);
    EXPECT_EQ(half.find("\r\n"), std::string::npos);
    EXPECT_EQ(Exchange(sim.ControlPort(), "lst\r\n"), whole);  // faults are spent

    // A count of reply bytes; none at all ends the connection as soon as the command is read.
    EXPECT_EQ(sim.Command("fault control close 9 on=lst"), "ok armed control");
    // A count of 9 lets exactly the first 9 reply bytes through before the close.
    EXPECT_EQ(Exchange(sim.ControlPort(), "lst\r\n"), whole.substr(0, 9));
    for (const auto& [fault, end] : {std::pair{"close", vrl::platform::StreamStatus::kClosed},
                                     std::pair{"reset", vrl::platform::StreamStatus::kError}}) {
        SCOPED_TRACE(fault);
        EXPECT_EQ(sim.Command(std::string("fault control ") + fault + " 0 on=lst"), "ok armed control");
        RawClient client(sim.ControlPort());
        client.Send("lst\r\n");
        char byte;
        // "close" must look like an orderly end and "reset" like a connection error to the
        // client's next receive, which waits only a bounded time.
        EXPECT_EQ(client.Connection().Receive(&byte, 1, 2000).status, end);
    }
}

TEST(ControlPort, BoardListThatCannotFitOneReplyIsRefusedAtStart) {
    std::vector<std::string> boards;
    // Eight boards with 40-character descriptions make a list too long for one control reply, so
    // the simulator refuses to start and names the cause.
    for (int id = 1; id <= 8; ++id) {
        boards.push_back("id=" + std::to_string(id) + ",desc=" + std::string(40, 'd'));
    }
    InProcessSim sim(boards);
    EXPECT_FALSE(sim.Started());
    EXPECT_NE(sim.Error().find("control reply"), std::string::npos);
}

}  // namespace
}  // namespace qvtr::test
