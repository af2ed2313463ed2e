/*
 * Drives a SPI transfer clock against the device of the active slot. Every entry point first
 * brings the clock forward to the caller's time. Execute either starts a transfer or applies a
 * control setting, and Poll hands out the bytes clocked in. The waiting_ flag and waitStart_
 * record when a poll first found a transfer still clocking, so later polls can stop waiting after
 * kPollWaitMs.
 */
#include "sim/generic_spi_handler.h"

#include <algorithm>

#include "dal/core/log/log.h"

namespace qvtr::sim {

GenericSpiHandler::GenericSpiHandler(std::unique_ptr<SpiDevice> device) : device_(std::move(device)) {
    // Without a device the handler clocks against an IdleSpiBus, so device_ holds a device from
    // here on.
    if (!device_) device_ = std::make_unique<IdleSpiBus>();
}

void GenericSpiHandler::Advance(Clock::time_point now) {
    nowUs_ = clock_.ToUs(now);
    clock_.Advance(nowUs_, *device_);
}

bool GenericSpiHandler::AcceptsWrite(Clock::time_point now) {
    Advance(now);
    if (!clock_.Clocking()) return true;
    ++refusedWrites_;
    return false;
}

bool GenericSpiHandler::Execute(const CommandHeader& h, std::span<const uint8_t> payload, BoardSettings& settings) {
    if (h.commandClass == kClassSpiTransfer) {
        uint32_t pattern = 0;
        // The pattern is the byte count of one sample: sizes {2, 2, 0, 0} give 4, so an 8-byte
        // payload clocks two patterns.
        for (uint8_t size : h.transactionSizes) pattern += size;
        if (pattern == 0 || payload.empty() || payload.size() != h.transferLength || payload.size() % pattern != 0 ||
            clock_.Clocking()) {
            return false;
        }
        // The slot in the chip selects: 0 means the slot the board has selected.
        const uint8_t slot = static_cast<uint8_t>(h.chipSelects[0] >> 4);
        const bool selected = slot == 0 || slot == settings.slot;
        if (clock_.Unread() != 0) {
            LogMessage(LOG_DEBUG, "generic SPI: %zu unread bytes of the previous transfer dropped", clock_.Unread());
        }
        clock_.Start(h, payload, nowUs_, selected, settings.slot);
        waiting_ = false;
        lastSizes_ = h.transactionSizes;
        timingUs_ = h.timing;
        ++transfers_;
        return true;
    }
    if (h.commandClass != kClassControl) return false;
    switch (h.subCommand) {
        case kSetClock: {
            // The clock rate is a little-endian 32-bit value in parameters 1 to 4: bytes 0x00,
            // 0x2D, 0x31, 0x01 give 20000000 Hz.
            const uint32_t hz = static_cast<uint32_t>(h.parameters[1]) | static_cast<uint32_t>(h.parameters[2]) << 8 |
                                static_cast<uint32_t>(h.parameters[3]) << 16 |
                                static_cast<uint32_t>(h.parameters[4]) << 24;
            if (hz < 1 || hz > kMaxClockHz) return false;
            clockHz_ = hz;
            break;
        }
        case kSetSpiMode:
            if (h.parameters[1] > 3) return false;
            spiMode_ = h.parameters[1];
            break;
        case kGpio:
            // GPIO only checks that parameter 0 is 1 or 2; nothing is stored.
            if (h.parameters[0] != 1 && h.parameters[0] != 2) return false;
            break;
        default: return false;
    }
    // Each accepted control command also takes its timing, which Describe reports as the sample
    // rate.
    timingUs_ = h.timing;
    return true;
}

void GenericSpiHandler::Activate(const BoardSettings& settings) {
    (void)settings;
    Abort();
}

void GenericSpiHandler::Abort() {
    clock_.Abort();
    waiting_ = false;
}

PollData GenericSpiHandler::Poll(size_t maxBytes, Clock::time_point now) {
    Advance(now);
    PollData data;
    if (maxBytes == 0) return data;
    if (clock_.Clocking()) {
        if (!waiting_) {
            waiting_ = true;
            waitStart_ = now;
        }
        const auto capped = waitStart_ + std::chrono::milliseconds(kPollWaitMs);
        // Before the cap, the poll retries at the transfer's end or at the cap, whichever comes
        // first. After the cap it returns the bytes clocked so far. If none have clocked yet, it
        // retries at the next pattern.
        if (now < capped || clock_.Unread() == 0) {
            data.retryAt =
                now < capped ? std::min(clock_.ToTime(clock_.EndUs()), capped) : clock_.ToTime(clock_.NextPatternUs());
            return data;
        }
    }
    waiting_ = false;
    if (clock_.Unread() == 0) return data;
    data.ready = true;
    data.bytes = clock_.Take(maxBytes);
    return data;
}

void GenericSpiHandler::Describe(const BoardSettings& settings, ServiceMetadata& m) const {
    (void)settings;
    m.sampleRate = static_cast<int32_t>(timingUs_);
    m.sampleLengths = lastSizes_;
}

}  // namespace qvtr::sim
