// One simulated board in generic SPI mode, in the test process on free loopback ports, with a
// view of the chip on its SPI bus. The simulator's own types stay behind this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvtr::test {

struct PlayedCode {
    uint32_t channel = 0;
    uint16_t code = 0;
    uint64_t timeUs = 0;  // on the board's time line
};

class SpiSim {
public:
    // The board as a --board text ("id=1,part=TQD824R,mode=3").
    explicit SpiSim(const std::string& board);
    ~SpiSim();

    bool Started() const;
    const std::string& Error() const;
    uint16_t ControlPort() const;
    // A line of the command channel; true for an "ok" reply.
    bool Command(const std::string& line);

    uint8_t Mode();  // the board's BoardOpmode byte
    uint32_t ClockHz();
    uint8_t SpiMode();
    uint32_t PeriodUs();  // of the last transfer, as the board timed it
    uint64_t Transfers();
    uint64_t RefusedWrites();
    // Waits (at most about 5 s) until no transfer clocks; false when one still does.
    bool WaitIdle();

    // The delta-sigma ADC: its next conversion and the 24-bit words of conversions
    // first .. first + count - 1 at the board's last period.
    uint64_t NextConversion();
    std::vector<uint32_t> ExpectedWords(uint64_t first, size_t count);
    uint32_t AdcRegister(uint8_t address);

    // The DAC.
    uint16_t DacRegister(uint8_t address);
    std::vector<PlayedCode> Played();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qvtr::test
