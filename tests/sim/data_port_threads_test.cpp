// A board's data port over loopback TCP: every letter with its acknowledge, the metadata block,
// the binary commands that switch mode, rate, slot and waveform, and sample data that matches
// the converter model sample for sample.
#include <gtest/gtest.h>

#include <vector>

#include "sim/part_info.h"
#include "sim/stream_model.h"
#include "sim_test_support.h"

namespace qvtr::test {
using namespace qvtr::sim;
namespace {

// 'w' (or 'W') and a binary message; the two acknowledge bytes.
std::string Write(RawClient& c, const std::vector<uint8_t>& header, const std::vector<uint8_t>& payload = {},
                  char letter = 'w') {
    // Sends the letter first; anything other than a "d" acknowledge is returned alone and no
    // message follows it.
    c.Send(std::string(1, letter));
    std::string acks = c.Read(1);
    if (acks != "d") return acks;
    std::vector<uint8_t> message = header;
    message.insert(message.end(), payload.begin(), payload.end());
    // Header and payload go out as one message, and its own acknowledge follows, so "d0" means
    // accepted and "dx" means refused.
    c.Send(message);
    return acks + c.Read(1);
}

// "m" is answered by "d" and a 64-byte block, 65 bytes in all; MetadataOf takes the block from the
// reply.
std::array<uint8_t, 64> Metadata(RawClient& c) {
    c.Send("m");
    const std::string reply = c.Read(65);
    EXPECT_EQ(reply.size(), 65u);
    EXPECT_EQ(reply[0], 'd');
    return MetadataOf(reply);
}

// The bytes the model gives for the same sample range, used to compare with what the port streams.
std::string Raw(const ConverterModel& model, uint64_t first, size_t count) {
    std::string raw(count * model.Format().bytesPerSample, '\0');
    model.FillRaw(first, count, reinterpret_cast<uint8_t*>(raw.data()));
    return raw;
}

TEST(DataPort, LettersAreAcknowledgedAsTheProtocolSays) {
    InProcessSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error();
    RawClient c(sim.BoardPort(1));
    // An "l" takes seven digits for the data length; zero, the largest value and a non-digit are
    // refused with "?", as are unknown letters and control bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"k", "k"},        {"b", "b"},        {"r", "r"},        {"l0012345", "x"},  // 'x' is the success of 'l'
        {"l0000000", "?"}, {"l9999999", "?"}, {"l00a1000", "?"}, {"z", "?"},        {std::string(1, '\x01'), "?"},
    };
    for (const auto& [request, ack] : cases) {
        SCOPED_TRACE(request);
        EXPECT_EQ(c.Ask(request, 1), ack);
    }
    // Only "l0012345" was accepted, and "r" is the last of k, b and r, so these are the values
    // that stand.
    EXPECT_EQ(sim.StatusField(1, "datalen"), "12345");
    EXPECT_EQ(sim.StatusField(1, "transfer"), "r");
    EXPECT_TRUE(c.Quiet(50));  // nothing more than one byte per request
}

TEST(DataPort, MetadataReportsTheBoardAndSaysNoDataFollows) {
    // The type, capabilities, rate, slot and service version given at start should reappear in the
    // metadata fields checked below.
    InProcessSim sim({"id=1,type=3,caps=4660,rate=5,slot=2"}, {"--service-version", "2.7.9"});
    ASSERT_TRUE(sim.Started()) << sim.Error();
    RawClient c(sim.BoardPort(1));
    const auto m = Metadata(c);
    EXPECT_EQ(m[0], 3);
    EXPECT_EQ(Le(m, 2, 4), 4660u);
    EXPECT_EQ(Le(m, 6, 3), 0u);        // packet length: nothing follows a metadata reply
    EXPECT_EQ(m[10], 5);               // firmware acquisition via SPI
    EXPECT_EQ(Le(m, 12, 4), 250000u);  // rate code 5
    EXPECT_EQ(m[34], 0);
    EXPECT_EQ(Le(m, 36, 4), 0u);
    EXPECT_EQ(m[40], 2);
    EXPECT_EQ(m[41], 7);
    // Bytes 40 to 42 carry the 2.7.9 passed with --service-version.
    EXPECT_EQ(m[42], 9);
    EXPECT_EQ(m[48], 2);
    EXPECT_TRUE(c.Quiet(50));
}

TEST(DataPort, CommandsSwitchModeRateSlotAndWaveform) {
    InProcessSim sim({"id=1,part=TQS7430D-10"});
    ASSERT_TRUE(sim.Started()) << sim.Error();
    RawClient c(sim.BoardPort(1));
    struct Step {
        const char* what;
        std::vector<uint8_t> header;
        const char* acks;
        int mode;  // expected metadata afterwards; -1: not checked
        int rate;
        int slot;
        const char* waveform;
    };
    // The steps run in order on one connection, so each expected value builds on the steps before
    // it; a refused command must leave mode, rate, slot and waveform as they were.
    const Step steps[] = {
        {"rate code 3 goes as 22", ControlHeader(5, 2, {22}), "d0", 5, 125000, 1, "1"},
        {"code 10 is not in the catalogue", ControlHeader(5, 2, {90}), "dx", 5, 125000, 1, "1"},
        {"a byte that is no code", ControlHeader(5, 2, {23}), "dx", 5, 125000, 1, "1"},
        {"board configuration {1, 4}", ControlHeader(1, 2, {30}), "d0", 1, 200000, 1, "1"},
        {"125 ksps is no MCU-simulation rate", ControlHeader(1, 2, {22}), "dx", 1, 200000, 1, "1"},
        {"waveform 3", ControlHeader(1, 1, {3}), "d0", 1, 200000, 1, "3"},
        {"waveform 0 keeps the waveform", ControlHeader(1, 1, {0}), "d0", 1, 200000, 1, "3"},
        {"waveform 9", ControlHeader(1, 1, {9}), "dx", 1, 200000, 1, "3"},
        {"slot 2", ControlHeader(1, 3, {2}), "d0", 1, 200000, 2, "3"},
        {"slot 3", ControlHeader(1, 3, {3}), "dx", 1, 200000, 2, "3"},
        {"mode 5", ControlHeader(5, 0), "d0", 5, 200000, 2, "3"},
        {"mode 5 again", ControlHeader(5, 0), "d0", 5, 200000, 2, "3"},
        {"unknown sub-command", ControlHeader(5, 7), "dx", 5, 200000, 2, "3"},
        {"unknown target", ControlHeader(9, 0), "dx", 5, 200000, 2, "3"},
        {"mode 3", ControlHeader(3, 0), "d0", 3, -1, 2, "3"},
        {"firmware rate in mode 3 configures mode 5", ControlHeader(5, 2, {70}), "d0", 5, 800000, 2, "3"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(Write(c, s.header), s.acks);
        // The metadata is read after every step, so that a refused command shown as "dx" is also
        // proved to have changed nothing.
        const auto m = Metadata(c);
        EXPECT_EQ(m[10], s.mode);
        if (s.rate >= 0) {
            EXPECT_EQ(Le(m, 12, 4), static_cast<uint32_t>(s.rate));
        }
        EXPECT_EQ(m[48], s.slot);
        EXPECT_EQ(sim.StatusField(1, "waveform"), s.waveform);
    }
    // The accepted rate command from the first step, with byte 5 changed to 7, must be refused.
    std::vector<uint8_t> badClass = ControlHeader(5, 2, {22});
    badClass[5] = 7;
    EXPECT_EQ(Write(c, badClass), "dx");
}

TEST(DataPort, TemporaryModeGoesOnTakingGenericSpiCommands) {
    InProcessSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error();
    RawClient c(sim.BoardPort(1));
    const std::vector<uint8_t> clock100MHz = ControlHeader(3, 1, {1, 0x00, 0xE1, 0xF5, 0x05, 0});
    // Before the temporary mode, the same clock command named as 100 MHz is refused.
    EXPECT_EQ(Write(c, clock100MHz), "dx");                   // not in a generic SPI mode yet
    EXPECT_EQ(Write(c, ControlHeader(5, 0), {}, 'W'), "dx");  // 'W' only for the temporary mode
    // The temporary mode is entered only through "W", and the metadata then reports it.
    EXPECT_EQ(Write(c, ControlHeader(0x61, 0), {}, 'W'), "d0");
    EXPECT_EQ(Metadata(c)[10], 0x61);
    EXPECT_EQ(Write(c, clock100MHz), "d0");
    EXPECT_EQ(Write(c, ControlHeader(3, 1, {1, 0x01, 0xE1, 0xF5, 0x05, 0})), "dx");  // above 100 MHz
    EXPECT_EQ(Write(c, TransferHeader(3, 11, {4, 1, 0, 0}, 1000), std::vector<uint8_t>(11, 0)), "dx");
    // The 3-byte transfer is accepted, while the 11-byte one above is refused.
    EXPECT_EQ(Write(c, TransferHeader(3, 3, {3, 0, 0, 0}, 1000), {0x92, 0xAA, 0xAA}), "d0");
    const std::string data = c.PollData();
    // The poll brings a 65-byte metadata reply whose length field counts the 3 clocked bytes that
    // follow it.
    ASSERT_EQ(data.size(), 65u + 3u);
    const auto m = MetadataOf(data);
    EXPECT_EQ(m[10], 0x61);
    EXPECT_EQ(Le(m, 6, 3), 3u);
    EXPECT_EQ(Le(m, 12, 4), 1000u);  // the period of the transfer
    EXPECT_EQ(m[16], 3);
    EXPECT_EQ(data.substr(65), std::string(3, '\xFF'));  // no chip on the bus
    EXPECT_EQ(c.Ask("p", 1), "x");                       // everything clocked was taken
    // A plain "w" mode command leaves the temporary mode again.
    EXPECT_EQ(Write(c, ControlHeader(5, 0)), "d0");
    EXPECT_EQ(Metadata(c)[10], 5);
}

TEST(DataPort, ResetRestoresTheStartSettingsAndDfuResetLeavesForTheBootloader) {
    InProcessSim sim({"id=1,rate=9"}, {"--reboot-ms", "0"});
    ASSERT_TRUE(sim.Started()) << sim.Error();
    RawClient c(sim.BoardPort(1));
    // The rate changes to 50000, so that the reset below has something to restore.
    EXPECT_EQ(Write(c, ControlHeader(5, 2, {10})), "d0");
    EXPECT_EQ(Le(Metadata(c), 12, 4), 50000u);
    EXPECT_EQ(Write(c, ControlHeader('r', 0)), "d0");
    // Reset brings back the rate of the start option rate=9, not the one last written.
    EXPECT_EQ(Le(Metadata(c), 12, 4), 1000000u);
    EXPECT_EQ(Write(c, ControlHeader('r', 4)), "dx");
    // After the DFU reset the board drops the connection and the list shows it among the
    // bootloaders.
    EXPECT_EQ(Write(c, ControlHeader('b', 0)), "d0");
    EXPECT_TRUE(c.PeerEnded());
    const std::string list = sim.Command("list");
    EXPECT_NE(list.find("\"bootloaders\":[{"), std::string::npos) << list;
    RawClient again(sim.BoardPort(1));
    EXPECT_TRUE(again.PeerEnded());  // no data port while in the bootloader
}

TEST(DataPort, FastDataMatchesTheConverterModelSampleForSample) {
    InProcessSim sim({"id=1,part=TQS7410D-10,rate=7,seed=99"}, {"--fast"});
    ASSERT_TRUE(sim.Started()) << sim.Error();
    const PartInfo part = *LookupPart("TQS7410D-10");
    SignalSpec signal;
    signal.seed = 99;
    RawClient c(sim.BoardPort(1));
    // With 2-byte samples, 4001 bytes round down to 4000, so each poll carries 2000 samples and
    // three polls carry 6000, which is the status's "next".
    EXPECT_EQ(c.Ask("l0004001", 1), "x");  // an odd length: whole samples only
    std::string data;
    for (int i = 0; i < 3; ++i) {
        const std::string reply = c.PollData(1);
        ASSERT_EQ(reply.size(), 65u + 4000u);
        const auto m = MetadataOf(reply);
        EXPECT_EQ(Le(m, 6, 3), 4000u);
        EXPECT_EQ(Le(m, 12, 4), 500000u);
        data += reply.substr(65);
    }
    BoardSettings settings{5, 7, 1, 1};
    // With --fast the stream starts at sample 0 of the model for the same part, seed and settings,
    // with no gap between polls.
    EXPECT_EQ(data, Raw(*MakeStreamModel(part, signal, settings), 0, 6000));
    EXPECT_EQ(sim.StatusField(1, "next"), "6000");

    // New settings restart the stream at sample 0 of the new model.
    EXPECT_EQ(Write(c, ControlHeader(1, 2, {40})), "d0");
    EXPECT_EQ(Write(c, ControlHeader(1, 1, {kSignedSineSum})), "d0");
    const std::string mcu = c.PollData(1);
    settings = {1, 5, kSignedSineSum, 1};
    // After the settings change, one poll of 4000 bytes must equal samples 0 to 1999 of the new
    // model.
    EXPECT_EQ(mcu.substr(65), Raw(*MakeStreamModel(part, signal, settings), 0, 2000));
}

TEST(DataPort, RealTimeStreamDeliversConsecutiveSamplesWithoutLoss) {
    InProcessSim sim({"id=1,part=TQS7430-10,rate=1"});
    ASSERT_TRUE(sim.Started()) << sim.Error();
    RawClient c(sim.BoardPort(1));
    EXPECT_EQ(c.Ask("l0001000", 1), "x");
    // The real-time stream is already running, so the first sample that will be delivered is read
    // from the status before polling.
    const uint64_t first = std::stoull(sim.StatusField(1, "next"));
    std::string data;
    while (data.size() < 2 * 3000) {
        const std::string reply = c.PollData();
        ASSERT_GT(reply.size(), 65u);
        const auto m = MetadataOf(reply);
        // A reply never carries more than the 1000 bytes the "l" asked for.
        EXPECT_LE(Le(m, 6, 3), 1000u);
        EXPECT_EQ(Le(m, 36, 4), 0u);
        data += reply.substr(65);
    }
    const auto model = MakeStreamModel(*LookupPart("TQS7430-10"), SignalSpec{}, BoardSettings{5, 1, 1, 1});
    // The concatenated replies must equal one unbroken range of the model from that first sample,
    // so a lost or repeated packet would fail here.
    EXPECT_EQ(data, Raw(*model, first, data.size() / 2));
}

TEST(DataPort, MessagesThatDoNotFitAreRefusedAndTheConnectionGoesOn) {
    InProcessSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error();
    RawClient c(sim.BoardPort(1));
    // The payload is sent in full even though it is refused, so that the "k" after it proves the
    // stream stayed in step.
    EXPECT_EQ(Write(c, TransferHeader(5, 4937, {1, 0, 0, 0}, 0), std::vector<uint8_t>(4937, 0)), "dx");
    EXPECT_EQ(c.Ask("k", 1), "k");
    EXPECT_EQ(Write(c, TransferHeader(5, 2, {2, 0, 0, 0}, 0), {1, 2}), "dx");  // no transfers in mode 5
    EXPECT_EQ(c.Ask("k", 1), "k");
    // The second connection to the same board works, and the first still answers after it.
    RawClient second(sim.BoardPort(1));  // a board may be shared by two connections
    EXPECT_EQ(second.Ask("k", 1), "k");
    EXPECT_EQ(c.Ask("k", 1), "k");
}

TEST(DataPort, RandomBytesNeverBringTheBoardDown) {
    InProcessSim sim({}, {"--fast"});
    ASSERT_TRUE(sim.Started()) << sim.Error();
    // A fixed-seed linear congruential sequence, taking the top byte of each state, gives the same
    // junk bytes on every run.
    uint64_t state = 12345;
    std::vector<uint8_t> junk(20000);
    for (uint8_t& b : junk) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        b = static_cast<uint8_t>(state >> 56);
    }
    {
        RawClient c(sim.BoardPort(1));
        c.Send(junk);
        // Replies to the junk are drained for a bounded time; the client is then dropped in the
        // middle of a message.
        c.ReadToClose(300);
    }  // closing mid-message ends the session
    RawClient after(sim.BoardPort(1));
    // A fresh connection still gets both the one-byte "k" acknowledge and the full 65-byte
    // metadata reply.
    EXPECT_EQ(after.Ask("k", 1), "k");
    EXPECT_EQ(after.Ask("m", 65).size(), 65u);
}

}  // namespace
}  // namespace qvtr::test
