#include "sim/generic_spi_handler.h"

#include <algorithm>

namespace qvtr::sim {

GenericSpiHandler::GenericSpiHandler(std::unique_ptr<SpiDevice> device) : device_(std::move(device)) {
    if (!device_) device_ = std::make_unique<IdleSpiBus>();
}

bool GenericSpiHandler::Execute(const CommandHeader& h, std::span<const uint8_t> payload,
                                BoardSettings& settings) {
    if (h.commandClass == kClassSpiTransfer) {
        uint32_t pattern = 0;
        for (uint8_t size : h.transactionSizes) pattern += size;
        if (pattern == 0 || payload.empty() || payload.size() != h.transferLength ||
            payload.size() % pattern != 0) {
            return false;
        }
        std::vector<uint8_t> rx(payload.size());
        device_->Transfer(h, payload, rx, settings.slot);
        clockedIn_.insert(clockedIn_.end(), rx.begin(), rx.end());
        lastSizes_ = h.transactionSizes;
        timingUs_ = h.timing;
        return true;
    }
    if (h.commandClass != kClassControl) return false;
    switch (h.subCommand) {
        case kSetClock: {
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
            if (h.parameters[0] != 1 && h.parameters[0] != 2) return false;
            break;
        default:
            return false;
    }
    timingUs_ = h.timing;
    return true;
}

void GenericSpiHandler::Activate(const BoardSettings& settings) {
    (void)settings;
    clockedIn_.clear();
}

void GenericSpiHandler::Abort() { clockedIn_.clear(); }

PollData GenericSpiHandler::Poll(size_t maxBytes, Clock::time_point now) {
    (void)now;
    PollData data;
    if (clockedIn_.empty() || maxBytes == 0) return data;
    const size_t n = std::min(maxBytes, clockedIn_.size());
    data.ready = true;
    data.bytes.assign(clockedIn_.begin(), clockedIn_.begin() + static_cast<std::ptrdiff_t>(n));
    clockedIn_.erase(clockedIn_.begin(), clockedIn_.begin() + static_cast<std::ptrdiff_t>(n));
    return data;
}

void GenericSpiHandler::Describe(const BoardSettings& settings, ServiceMetadata& m) const {
    (void)settings;
    m.sampleRate = static_cast<int32_t>(timingUs_);
    m.sampleLengths = lastSizes_;
}

}  // namespace qvtr::sim
