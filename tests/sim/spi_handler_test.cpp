// Generic SPI mode in time: transfers take one 25 us-multiple period per pattern, writes are
// refused while one clocks, polls wait for the transfer instead of finding nothing, a new
// transfer drops what the last one left unread, and the temporary mode stops a transfer, also on
// a board that is in that mode already. Time points are given, not waited for.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "sim/board.h"
#include "sim/generic_spi_handler.h"
#include "sim/sim_config.h"
#include "sim/sim_service.h"
#include "sim/spi_dac.h"

namespace qvtr::sim {
namespace {

using namespace std::chrono_literals;
using Clock = GenericSpiHandler::Clock;

class SpiHandler : public ::testing::Test {
protected:
    SpiHandler() {
        auto dac = std::make_unique<SpiDac>(2, 0);
        dac_ = dac.get();
        handler_ = std::make_unique<GenericSpiHandler>(std::move(dac));
        handler_->Advance(t0_);  // the board's time line begins here
    }

    // Writes of `codes` to channel 0, one per pattern of three bytes.
    bool Start(const std::vector<uint16_t>& codes, uint32_t timing, Clock::time_point at, uint8_t slot = 0) {
        std::vector<uint8_t> tx;
        for (uint16_t c : codes) tx.insert(tx.end(), {0x00, static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
        CommandHeader h;
        h.target = kModeGenericSpi;
        h.commandClass = kClassSpiTransfer;
        h.transferLength = static_cast<uint32_t>(tx.size());
        h.timing = timing;
        h.transactionSizes = {3, 0, 0, 0};
        h.chipSelects[0] = static_cast<uint8_t>(1 | slot << 4);
        handler_->Advance(at);
        return handler_->Execute(h, tx, settings_);
    }

    const Clock::time_point t0_ = Clock::now();
    BoardSettings settings_{kModeGenericSpi, 0, 1, 1};
    SpiDac* dac_ = nullptr;
    std::unique_ptr<GenericSpiHandler> handler_;
};

TEST_F(SpiHandler, ATransferTakesOneQuantisedPeriodPerPatternAndRefusesWritesMeanwhile) {
    ASSERT_TRUE(Start({1, 2, 3, 4}, 990, t0_));  // 990 us is timed as 1000 us
    EXPECT_EQ(handler_->PeriodUs(), 1000u);
    EXPECT_FALSE(handler_->AcceptsWrite(t0_ + 3999us));
    EXPECT_FALSE(Start({9}, 990, t0_ + 3999us)) << "the board executes no second transfer meanwhile";
    ASSERT_EQ(dac_->Played().size(), 3u) << "three patterns have clocked";
    EXPECT_TRUE(handler_->AcceptsWrite(t0_ + 4000us));
    ASSERT_EQ(dac_->Played().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(dac_->Played()[i].code, i + 1);
        EXPECT_EQ(dac_->Played()[i].timeUs % 25, 0u);
        EXPECT_EQ(dac_->Played()[i].timeUs - dac_->Played()[0].timeUs, 1000 * i);
    }
}

TEST_F(SpiHandler, APollDuringTheTransferWaitsForItsEndAndThenTakesEveryByte) {
    ASSERT_TRUE(Start({1, 2, 3, 4}, 1000, t0_));
    PollData early = handler_->Poll(1000, t0_ + 1500us);
    EXPECT_FALSE(early.ready);
    ASSERT_TRUE(early.retryAt.has_value());
    EXPECT_GE(*early.retryAt, t0_ + 4000us);
    EXPECT_LE(*early.retryAt, t0_ + 4025us);

    PollData all = handler_->Poll(1000, *early.retryAt);
    ASSERT_TRUE(all.ready);
    EXPECT_EQ(all.bytes.size(), 12u);
    EXPECT_FALSE(handler_->Poll(1000, *early.retryAt).ready) << "nothing more: 'x'";
    EXPECT_FALSE(handler_->Poll(1000, *early.retryAt).retryAt.has_value());
}

TEST_F(SpiHandler, APollOfALongTransferTakesWhatHasClockedOnceTheWaitLimitPassed) {
    ASSERT_TRUE(Start({1, 2, 3}, 1000000, t0_));  // 3 s in all
    PollData first = handler_->Poll(1000, t0_);
    ASSERT_TRUE(first.retryAt.has_value());
    EXPECT_EQ(*first.retryAt, t0_ + std::chrono::milliseconds(GenericSpiHandler::kPollWaitMs));
    PollData part = handler_->Poll(1000, *first.retryAt);
    ASSERT_TRUE(part.ready);
    EXPECT_EQ(part.bytes.size(), 6u) << "two of the three writes";
}

TEST_F(SpiHandler, ANewTransferDropsTheUnreadBytesOfTheLastOne) {
    ASSERT_TRUE(Start({0x1111, 0x2222}, 100, t0_));
    ASSERT_TRUE(Start({0x3333}, 100, t0_ + 1ms));
    PollData data = handler_->Poll(1000, t0_ + 2ms);
    ASSERT_TRUE(data.ready);
    // The write clocked out what channel 0 held: the second code of the first transfer.
    EXPECT_EQ(data.bytes, (std::vector<uint8_t>{0x00, 0x22, 0x22}));
}

TEST_F(SpiHandler, TheTemporaryModeStopsATransferWhereItIs) {
    ASSERT_TRUE(Start({1, 2, 3, 4}, 1000, t0_));
    handler_->Advance(t0_ + 2500us);
    BoardSettings temporary = settings_;
    temporary.mode = kModeTemporary;
    handler_->Activate(temporary);
    EXPECT_TRUE(handler_->AcceptsWrite(t0_ + 2500us));
    EXPECT_EQ(dac_->Played().size(), 2u);
    handler_->Advance(t0_ + 10ms);
    EXPECT_EQ(dac_->Played().size(), 2u);
    EXPECT_FALSE(handler_->Poll(1000, t0_ + 10ms).ready);
}

TEST_F(SpiHandler, AChipSelectOfAnotherSlotFindsAnIdleBus) {
    ASSERT_TRUE(Start({0x1234}, 100, t0_, 2));  // the chip sits on slot 1
    PollData data = handler_->Poll(1000, t0_ + 1ms);
    ASSERT_TRUE(data.ready);
    EXPECT_EQ(data.bytes, std::vector<uint8_t>(3, 0xFF));
    EXPECT_TRUE(dac_->Played().empty());

    ServiceMetadata m;
    handler_->Describe(settings_, m);
    EXPECT_EQ(m.sampleRate, 100) << "the period of the last transfer";
    EXPECT_EQ(m.sampleLengths, (std::array<uint8_t, 4>{3, 0, 0, 0}));
}

// The host stops an injection by entering the temporary mode, in which the board already is
// after the first stop: each entry ends the transfer that still clocks.
TEST(SpiBoard, EveryEntryToTheTemporaryModeStopsTheTransfer) {
    SimConfig config;
    std::string error;
    ASSERT_TRUE(ParseSimArgs({"--board", "id=2,part=TQV6KMB24,mode=3"}, config, error)) << error;
    std::unique_ptr<SimService> service = MakeSimService(config, error);
    ASSERT_TRUE(service) << error;
    Board& board = *service->FindBoard(2);
    CommandHeader temporary;
    temporary.target = kModeTemporary;
    temporary.commandClass = kClassControl;
    std::vector<uint8_t> writes;
    for (int i = 0; i < 100; ++i) writes.insert(writes.end(), {0x00, 0x01, static_cast<uint8_t>(i)});
    CommandHeader transfer;
    transfer.target = kModeGenericSpi;
    transfer.commandClass = kClassSpiTransfer;
    transfer.transferLength = static_cast<uint32_t>(writes.size());
    transfer.timing = 1000;
    transfer.transactionSizes = {3, 0, 0, 0};
    const auto played = [&board] {
        size_t count = 0;
        board.InspectSpi([&](GenericSpiHandler& spi) { count = static_cast<SpiDac&>(spi.Device()).Played().size(); });
        return count;
    };

    Clock::time_point at = Clock::now();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(board.Execute('W', temporary, {}, at).ack, '0');
        ASSERT_EQ(board.Execute('w', transfer, writes, at).ack, '0');
        const size_t before = played();
        at += 10ms;
        ASSERT_EQ(board.Execute('W', temporary, {}, at).ack, '0') << "round " << round;
        at += 1s;  // the 100 writes would have clocked by now
        EXPECT_TRUE(board.AcceptsWrite('w', at));
        EXPECT_LE(played() - before, 11u) << "round " << round;
    }
}

}  // namespace
}  // namespace qvtr::sim
