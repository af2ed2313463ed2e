// The chips of generic SPI mode at register level: the delta-sigma ADC's command bytes, its
// registers and its conversions of the simulated signal, and the DAC's channel registers with
// the record of what it played.
#include <gtest/gtest.h>

#include <vector>

#include "sim/spi_dac.h"
#include "sim/spi_ds_adc.h"

namespace qvtr::sim {
namespace {

// A generic-SPI transfer header for `length` bytes in transactions of the given sizes; timing
// defaults to 100.
CommandHeader Transfer(std::array<uint8_t, 4> sizes, size_t length, uint32_t timing = 100) {
    CommandHeader h;
    h.target = kModeGenericSpi;
    h.commandClass = kClassSpiTransfer;
    h.transferLength = static_cast<uint32_t>(length);
    h.timing = timing;
    h.transactionSizes = sizes;
    return h;
}

std::vector<uint8_t> Clock(SpiDevice& chip, std::array<uint8_t, 4> sizes, const std::vector<uint8_t>& tx,
                           SpiClocking clocking = {}) {
    // rx is as long as tx: one byte comes back for each byte clocked out.
    std::vector<uint8_t> rx(tx.size());
    chip.Transfer(Transfer(sizes, tx.size()), tx, rx, 1, clocking);
    return rx;
}

constexpr ConverterFormat kAdc24{24, 24, 3, 1};

TEST(SpiDeltaSigmaAdc, CommandBytesCarryDeviceAddressRegisterAndKind) {
    using Adc = SpiDeltaSigmaAdc;
    EXPECT_EQ(Adc::CommandByte(0, Adc::kStaticRead), 0x41);
    EXPECT_EQ(Adc::CommandByte(10, Adc::kFastCommand), 0x68);
    EXPECT_EQ(Adc::CommandByte(4, Adc::kIncrementalWrite), 0x52);
    EXPECT_EQ(Adc::CommandByte(1, Adc::kIncrementalRead), 0x47);
}

TEST(SpiDeltaSigmaAdc, EachReadOfTheDataRegisterTakesTheNextConversionMostSignificantByteFirst) {
    SignalSpec signal = CleanTone(0.01, -1.0);
    SpiDeltaSigmaAdc adc(kAdc24, signal);
    // One 5-byte group: 0x41, the static read of register 0, with three filler bytes that clock
    // out a conversion, then the one-byte fast command 0x68. Sizes {4, 1} split each group that
    // way, and four groups ask for four conversions.
    const std::vector<uint8_t> sample{0x41, 0xAA, 0xAA, 0xAA, 0x68};
    std::vector<uint8_t> tx;
    for (int i = 0; i < 4; ++i) tx.insert(tx.end(), sample.begin(), sample.end());

    // The expected model is built with the same 200 passed in the clocking, so both give the same
    // words.
    const auto rx = Clock(adc, {4, 1, 0, 0}, tx, {0, 200});
    const ConverterModel expected = SpiDeltaSigmaAdc::ConverterFor(kAdc24, signal, 200);
    for (size_t n = 0; n < 4; ++n) {
        const uint32_t word = expected.Word(n);
        // Group n starts at byte 5n: the status byte, then the 24-bit word high byte first, then
        // the status byte again during the fast command.
        const uint8_t* got = rx.data() + 5 * n;
        EXPECT_EQ(got[0], SpiDeltaSigmaAdc::kStatusByte);
        EXPECT_EQ(got[1], static_cast<uint8_t>(word >> 16)) << n;
        EXPECT_EQ(got[2], static_cast<uint8_t>(word >> 8)) << n;
        EXPECT_EQ(got[3], static_cast<uint8_t>(word)) << n;
        EXPECT_EQ(got[4], SpiDeltaSigmaAdc::kStatusByte);
    }
    EXPECT_EQ(adc.NextSampleIndex(), 4u);
    // The stream goes on where it stopped.
    const auto next = Clock(adc, {4, 1, 0, 0}, sample, {0, 200});
    // Byte 3 of the new group is the low byte of conversion 4, the fifth conversion.
    EXPECT_EQ(next[3], static_cast<uint8_t>(expected.Word(4)));
}

TEST(SpiDeltaSigmaAdc, ConfigurationWritesRegistersIncrementallyAndReadsThemBack) {
    SpiDeltaSigmaAdc adc(kAdc24, SignalSpec{});
    // Four transactions in 14 bytes, as sizes {4, 3, 4, 3} give. 0x52 writes 80 02 08 into
    // register 4. 0x46 writes E0 and 04 into registers 1 and 2. 0x53 reads register 4 back, and
    // 0x47 reads registers 1 and 2.
    const std::vector<uint8_t> tx{0x52, 0x80, 0x02, 0x08, 0x46, 0xE0, 0x04, 0x53, 0xAA, 0xAA, 0xAA, 0x47, 0xAA, 0xAA};
    const auto rx = Clock(adc, {4, 3, 4, 3}, tx);
    EXPECT_EQ(adc.Register(4), 0x800208u);  // a 24-bit register
    EXPECT_EQ(adc.Register(1), 0xE0u);      // two 8-bit registers
    EXPECT_EQ(adc.Register(2), 0x04u);
    // The read-back bytes follow the read commands, which sit at offsets 7 and 11.
    EXPECT_EQ(std::vector<uint8_t>(rx.begin() + 8, rx.begin() + 11), (std::vector<uint8_t>{0x80, 0x02, 0x08}));
    EXPECT_EQ(std::vector<uint8_t>(rx.begin() + 12, rx.end()), (std::vector<uint8_t>{0xE0, 0x04}));
    EXPECT_EQ(adc.NextSampleIndex(), 0u) << "no conversion was read";
}

TEST(SpiDeltaSigmaAdc, ReadOnlyRegistersUnaddressedCommandsAndTheFullReset) {
    SpiDeltaSigmaAdc adc(kAdc24, SignalSpec{});
    using Adc = SpiDeltaSigmaAdc;
    const uint8_t id = Adc::kChipIdRegister;
    // Writing 0x1234 to the chip id register leaves it unchanged; the static read after it still
    // gives kChipId.
    Clock(adc, {3, 0, 0, 0}, {Adc::CommandByte(id, Adc::kIncrementalWrite), 0x12, 0x34});
    auto rx = Clock(adc, {3, 0, 0, 0}, {Adc::CommandByte(id, Adc::kStaticRead), 0xAA, 0xAA});
    EXPECT_EQ(rx[1] << 8 | rx[2], Adc::kChipId);

    // A command byte for another device address: the data line stays high.
    rx = Clock(adc, {2, 0, 0, 0}, {0x85, 0xAA});
    EXPECT_EQ(rx, (std::vector<uint8_t>{0xFF, 0xFF}));

    // A write clocks out what the register held.
    Clock(adc, {2, 0, 0, 0}, {Adc::CommandByte(7, Adc::kIncrementalWrite), 0x5A});
    rx = Clock(adc, {2, 0, 0, 0}, {Adc::CommandByte(7, Adc::kIncrementalWrite), 0x21});
    EXPECT_EQ(rx[1], 0x5A);
    // The full reset is a fast command. It clears register 7 back to 0 but keeps the chip id.
    Clock(adc, {1, 0, 0, 0}, {Adc::CommandByte(Adc::kFullReset, Adc::kFastCommand)});
    EXPECT_EQ(adc.Register(7), 0u);
    EXPECT_EQ(adc.Register(id), Adc::kChipId);
}

TEST(SpiDac, ChannelRegistersReadBackWhatWasWrittenAndEveryUpdateIsRecordedWithItsTime) {
    SpiDac dac(4, 0);
    // Channel 1 = 0x0ABC, channel 3 = 0x0123, one write per 250 us pattern starting at 1000 us.
    auto rx = Clock(dac, {3, 0, 0, 0}, {1 << 3, 0x0A, 0xBC, 3 << 3, 0x01, 0x23}, {1000, 250});
    EXPECT_EQ(rx, std::vector<uint8_t>(6, 0x00)) << "both registers held 0";
    EXPECT_EQ(dac.Register(1), 0x0ABC);

    // A command byte is the channel shifted left by three. Adding 6 reads that channel instead of
    // writing it, as the rx bytes and the played count show. The second transaction writes 0x0007
    // to channel 1.
    rx = Clock(dac, {3, 0, 0, 0}, {(1 << 3) + 6, 0xAA, 0xAA, (1 << 3) + 0, 0x00, 0x07});
    EXPECT_EQ(rx[1], 0x0A);
    EXPECT_EQ(rx[2], 0xBC);
    EXPECT_EQ(rx[4], 0x0A) << "a write clocks out what the register held";
    EXPECT_EQ(rx[5], 0xBC);

    ASSERT_EQ(dac.Played().size(), 3u) << "reads play nothing";
    EXPECT_EQ(dac.Played()[0].channel, 1u);
    EXPECT_EQ(dac.Played()[0].code, 0x0ABC);
    EXPECT_EQ(dac.Played()[0].timeUs, 1000u);
    EXPECT_EQ(dac.Played()[1].channel, 3u);
    // The second write of the call is timed one 250 us pattern after the first: 1000 + 250.
    EXPECT_EQ(dac.Played()[1].timeUs, 1250u);
    EXPECT_EQ(dac.Played()[2].code, 0x0007);
}

TEST(SpiDac, RegistersBeyondTheChannelsAndShortTransactionsChangeNothing) {
    SpiDac dac(2, 0);
    // Channel 5 is beyond this DAC's channels: the write is dropped, and the read after it gives
    // zeros.
    auto rx = Clock(dac, {3, 0, 0, 0}, {5 << 3, 0x12, 0x34});
    rx = Clock(dac, {3, 0, 0, 0}, {(5 << 3) + 6, 0xAA, 0xAA});
    EXPECT_EQ(rx[1] << 8 | rx[2], 0);
    // A 2-byte transaction is shorter than a 3-byte write, so it changes no register and plays
    // nothing.
    Clock(dac, {2, 0, 0, 0}, {0 << 3, 0x12});
    EXPECT_EQ(dac.Register(0), 0);
    EXPECT_TRUE(dac.Played().empty());
}

}  // namespace
}  // namespace qvtr::sim
