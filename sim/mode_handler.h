// What a board does in one family of operation modes: the binary commands aimed at it, the data
// that polls take, and its part of the metadata. The board keeps one handler per family (the
// firmware modes, generic SPI) and routes every command and poll to the one of its mode.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "sim/board_settings.h"
#include "sim/command_header.h"
#include "sim/converter_model.h"
#include "sim/service_metadata.h"

namespace qvtr::sim {

// The data of one poll reply: samples of a model (written outside the board's lock) or bytes.
struct PollData {
    bool ready = false;  // false: nothing to send yet ('x')
    std::shared_ptr<const ConverterModel> model;
    uint64_t first = 0;
    size_t count = 0;
    std::vector<uint8_t> bytes;
    uint64_t droppedBytes = 0;  // lost before this reply; the board counts them
    // Not ready yet but soon: the board asks again at this time instead of answering 'x'.
    std::optional<std::chrono::steady_clock::time_point> retryAt;

    size_t Length() const { return model ? count * model->Format().bytesPerSample : bytes.size(); }
};

class ModeHandler {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~ModeHandler() = default;

    // A command aimed at this handler. It may change the settings (the board then calls
    // Activate); false refuses the command, leaving the settings as they were.
    virtual bool Execute(const CommandHeader& header, std::span<const uint8_t> payload, BoardSettings& settings) = 0;

    // The board entered one of this handler's modes, or its settings changed: start afresh.
    virtual void Activate(const BoardSettings& settings) = 0;

    // Drop the activity in progress (temporary mode, mode change, reset).
    virtual void Abort() = 0;

    // The board's time moved on: a handler whose activity runs in time catches up to `now`.
    // The board calls it before it hands the handler a command or a poll.
    virtual void Advance(Clock::time_point now) { (void)now; }

    // Whether the board takes a binary command ('w') now.
    virtual bool AcceptsWrite(Clock::time_point now) {
        (void)now;
        return true;
    }

    // Data for a poll of at most maxBytes.
    virtual PollData Poll(size_t maxBytes, Clock::time_point now) = 0;

    // Bytes lost on the way (injected faults); the handler skips the data they stood for.
    virtual void Lose(uint64_t bytes) { (void)bytes; }

    // This handler's fields of the metadata: rate or period, SPI transaction sizes, levels.
    virtual void Describe(const BoardSettings& settings, ServiceMetadata& metadata) const = 0;

    // The index of the next sample a poll takes (firmware stream); 0 where it has no meaning.
    virtual uint64_t NextSampleIndex() const { return 0; }
};

}  // namespace qvtr::sim
