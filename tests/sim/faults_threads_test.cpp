// Faults armed on the command channel, as the board link's tests use them: each one changes the
// next matching reply of a board in the way its name says, and only that reply.
#include <gtest/gtest.h>

#include <vector>

#include "sim/part_info.h"
#include "sim/stream_model.h"
#include "sim_test_support.h"

namespace qvtr::test {
using namespace qvtr::sim;
namespace {

// Runs an in-process simulator with one board (id 1, part TQS7430-10) and a raw TCP client on that
// board's port. Each test arms faults through the simulator's command text, then checks on the
// wire what the next reply looks like. SetUp must succeed before any test talks to the port. Arm
// asserts that the command channel answers "ok armed board:1", so the fault is in place before the
// request meant to meet it is sent.
class BoardFaults : public ::testing::Test {
protected:
    BoardFaults() : sim_({"id=1,part=TQS7430-10,rate=9"}, {"--fast"}) {}

    void SetUp() override {
        ASSERT_TRUE(sim_.Started()) << sim_.Error();
        client_ = std::make_unique<RawClient>(sim_.BoardPort(1));
    }

    void Arm(const std::string& fault) { ASSERT_EQ(sim_.Command("fault board 1 " + fault), "ok armed board:1"); }

    InProcessSim sim_;
    std::unique_ptr<RawClient> client_;
};

TEST_F(BoardFaults, CloseAndResetEndTheConnectionHalfwayThroughTheReply) {
    Arm("close on=m");
    client_->Send("m");
    // The m reply is 65 bytes long, but the close fault lets only 32 of them through before the
    // connection ends.
    EXPECT_EQ(client_->Read(65, 1000).size(), 32u);
    char byte;
    // After the cut, the next receive reports an orderly close, not an error.
    EXPECT_EQ(client_->Connection().Receive(&byte, 1, 1000).status, vrl::platform::StreamStatus::kClosed);

    // A fresh connection is needed because the first one is closed. Reset, unlike close, makes the
    // receive report an error instead of a clean end.
    RawClient other(sim_.BoardPort(1));
    ASSERT_EQ(sim_.Command("fault board 1 reset on=k"), "ok armed board:1");
    other.Send("k");
    EXPECT_EQ(other.Connection().Receive(&byte, 1, 1000).status, vrl::platform::StreamStatus::kError);
}

TEST_F(BoardFaults, DelayHoldsTheReplyBack) {
    Arm("delay 400 on=k");
    client_->Send("k");
    // With a 400 ms delay the line stays silent for at least 150 ms, and then the usual one-byte k
    // echo still arrives.
    EXPECT_TRUE(client_->Quiet(150));
    EXPECT_EQ(client_->Read(1), "k");
}

TEST_F(BoardFaults, GarbageByteComesAloneBeforeTheReply) {
    Arm("garbage 0x55 gap=100 on=m");
    client_->Send("m");
    // ReadChunk takes a single receive, so getting only the 0x55 byte shows it was written on its
    // own. The gap separates it from the normal 65-byte reply, which starts with 'd'.
    EXPECT_EQ(client_->ReadChunk(), "\x55");
    const std::string reply = client_->Read(65);
    EXPECT_EQ(reply.size(), 65u);
    EXPECT_EQ(reply[0], 'd');
}

TEST_F(BoardFaults, AckReplacesTheAcknowledgeOfLettersAndMessages) {
    Arm("ack x on=m count=2");
    // With count=2, the first two m requests each get the single byte x in place of their reply,
    // and the third gets the full 65-byte reply again.
    EXPECT_EQ(client_->Ask("m", 1), "x");
    EXPECT_EQ(client_->Ask("m", 1), "x");
    EXPECT_EQ(client_->Ask("m", 65).size(), 65u);

    Arm("ack x on=w");
    EXPECT_EQ(client_->Ask("w", 1), "x");  // refused: no message follows
    // The w fault was spent after one use, so k echoes normally.
    EXPECT_EQ(client_->Ask("k", 1), "k");

    // on=binary targets the binary control header, not a letter. So w still acknowledges with d,
    // and the header sent afterwards gets only the ? byte with nothing after it.
    Arm("ack ? on=binary");
    EXPECT_EQ(client_->Ask("w", 1), "d");
    client_->Send(ControlHeader(5, 0));
    EXPECT_EQ(client_->Read(1), "?");
    EXPECT_TRUE(client_->Quiet(50));
}

TEST_F(BoardFaults, LostBytesGrowTheCountersAndTheStreamSkipsThem) {
    // The model reproduces the samples the board streams, so the expected data can be computed
    // from a sample index, at two raw bytes per sample.
    const auto model = MakeStreamModel(*LookupPart("TQS7430-10"), SignalSpec{}, BoardSettings{5, 9, 1, 1});
    auto samplesOf = [&](uint64_t first, size_t n) {
        std::string raw(2 * n, '\0');
        model->FillRaw(first, n, reinterpret_cast<uint8_t*>(raw.data()));
        return raw;
    };
    EXPECT_EQ(client_->Ask("l0002000", 1), "x");
    // After l0002000 each poll carries 65 bytes of head and then 2000 data bytes, which is 1000
    // samples.
    EXPECT_EQ(client_->PollData(1).substr(65), samplesOf(0, 1000));

    Arm("drop 4000");
    const std::string dropped = client_->PollData(1);
    // drop 4000 loses 4000 bytes, which is 2000 samples. The next poll reports 4000 in the four
    // bytes Le reads from metadata offset 36 and leaves flag byte 34 at 0. Its data resumes at
    // sample 1000 + 2000.
    EXPECT_EQ(Le(MetadataOf(dropped), 36, 4), 4000u);
    EXPECT_EQ(MetadataOf(dropped)[34], 0);
    EXPECT_EQ(dropped.substr(65), samplesOf(1000 + 2000, 1000));

    Arm("mcudrop 200");
    const std::string lost = client_->PollData(1);
    // mcudrop 200 sets flag byte 34 to 1 while the counter at offset 36 keeps 4000. The previous
    // poll ended at sample 3000 + 1000, so with 100 samples lost, data resumes at 4000 + 100.
    EXPECT_EQ(MetadataOf(lost)[34], 1);
    EXPECT_EQ(Le(MetadataOf(lost), 36, 4), 4000u);
    EXPECT_EQ(lost.substr(65), samplesOf(4000 + 100, 1000));
    EXPECT_EQ(MetadataOf(client_->PollData(1))[34], 0);  // the flag is for one reply
}

TEST_F(BoardFaults, FaultsWaitForTheirRequestAndClearDropsThem) {
    Arm("ack ? on=p");
    // The ack fault waits for a p request, so k and m are answered normally while it stays armed.
    EXPECT_EQ(client_->Ask("k", 1), "k");
    EXPECT_EQ(client_->Ask("m", 65).size(), 65u);
    EXPECT_EQ(sim_.Command("clear board 1"), "ok");
    // Because clear removed the fault, the poll after l0001000 returns a whole 1065-byte reply: 65
    // head bytes and 1000 data bytes.
    EXPECT_EQ(client_->Ask("l0001000", 1), "x");
    EXPECT_EQ(client_->PollData(1).size(), 1065u);
    EXPECT_EQ(sim_.Command("fault board 2 close"), "error no such board");
    // A kind the parser does not know gives a reply that starts with "error"; rfind with position
    // 0 checks only that prefix.
    EXPECT_EQ(sim_.Command("fault board 1 explode").rfind("error", 0), 0u);
}

}  // namespace
}  // namespace qvtr::test
