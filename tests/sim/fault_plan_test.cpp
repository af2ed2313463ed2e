// Fault texts of the command channel and how armed faults are handed out.
#include <gtest/gtest.h>

#include <sstream>

#include "sim/fault_plan.h"

namespace qvtr::sim {
namespace {

// Checks that ParseFault turns a command-channel text, split into words, into a target plus a
// fault with kind, value, request filter and count, and that it refuses texts that name no valid
// fault and leaves an error message. It also checks that FaultPlan hands armed faults out per
// target and request until their count runs out. Words splits a text on whitespace into the word
// list that ParseFault takes, so each test can write its command as one string.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

TEST(FaultPlan, ParsesEachKindWithItsValueAndOptions) {
    struct Case {
        const char* text;
        const char* target;
        FaultKind kind;
        int32_t value;
        const char* on;
        int32_t count;
    };
    // The table pins the values the parser fills in by itself. A bare close gets kHalfReply and
    // garbage gets 0x55. An absent count becomes 1. An absent on= stays empty, except for drop and
    // mcudrop, which get "p". An ack takes either a letter or a hexadecimal byte, so 0x3f yields
    // '?'.
    const Case cases[] = {
        {"board 3 close", "board:3", FaultKind::kClose, kHalfReply, "", 1},
        {"control close 0 on=lst", "control", FaultKind::kClose, 0, "lst", 1},
        {"board 2 reset 10 on=m", "board:2", FaultKind::kReset, 10, "m", 1},
        {"board 1 delay 6000 on=p", "board:1", FaultKind::kDelay, 6000, "p", 1},
        {"board 1 ack x on=m count=5", "board:1", FaultKind::kAck, 'x', "m", 5},
        {"board 1 ack 0x3f on=binary", "board:1", FaultKind::kAck, '?', "binary", 1},
        {"board 1 garbage", "board:1", FaultKind::kGarbage, 0x55, "", 1},
        {"board 1 drop 4096", "board:1", FaultKind::kDrop, 4096, "p", 1},  // data replies only
        {"board 1 mcudrop", "board:1", FaultKind::kMcuDrop, 0, "p", 1},
        {"control badjson on=lst", "control", FaultKind::kBadJson, 0, "lst", 1},
        {"http status 500 on=upload", "http", FaultKind::kHttpStatus, 500, "upload", 1},
        {"http nolength count=2", "http", FaultKind::kNoLength, 0, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto armed = ParseFault(Words(c.text), error);
        // ASSERT ends this case before the dereferences below when parsing failed, and the
        // parser's error text goes into the failure message.
        ASSERT_TRUE(armed.has_value()) << error;
        EXPECT_EQ(armed->target, c.target);
        EXPECT_EQ(armed->fault.kind, c.kind);
        EXPECT_EQ(armed->fault.value, c.value);
        EXPECT_EQ(armed->fault.on, c.on);
        EXPECT_EQ(armed->fault.count, c.count);
    }
}

TEST(FaultPlan, RefusesWhatMakesNoFault) {
    for (const char* text :
         {"", "board", "board 0 close", "board 100 close", "board 1", "board 1 explode", "board 1 delay",
          "board 1 delay soon", "board 1 ack 300", "board 1 badjson", "control ack x", "http garbage", "http status 99",
          "control close on=p", "control reset -1", "board 1 close on=status", "board 1 close count=0",
          "board 1 close colour=red"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(ParseFault(Words(text), error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

TEST(FaultPlan, HandsOutFaultsToTheirTargetAndRequestUntilCountedOut) {
    FaultPlan plan;
    std::string error;
    // The count=2 ack is armed first, but a "p" request takes the close, which has no request
    // filter; the ack waits for "m" requests.
    plan.Arm(*ParseFault(Words("board 1 ack x on=m count=2"), error));
    plan.Arm(*ParseFault(Words("board 1 close"), error));
    // A fault armed for board:1 is never handed to another board.
    EXPECT_FALSE(plan.Take("board:2", "m").has_value());
    EXPECT_EQ(plan.Take("board:1", "p")->kind, FaultKind::kClose);  // the one for any request
    // Taking a fault uses it up: the close had a count of 1, so the second "p" request finds
    // nothing.
    EXPECT_FALSE(plan.Take("board:1", "p").has_value());
    EXPECT_EQ(plan.Take("board:1", "m")->kind, FaultKind::kAck);
    EXPECT_EQ(plan.Take("board:1", "m")->kind, FaultKind::kAck);
    // Two takes have spent the ack's count of 2.
    EXPECT_FALSE(plan.Take("board:1", "m").has_value());
    plan.Arm(*ParseFault(Words("http fail"), error));
    // Clear drops every fault armed for the target without taking any, so Count reports zero.
    plan.Clear("http");
    EXPECT_EQ(plan.Count("http"), 0u);
}

}  // namespace
}  // namespace qvtr::sim
