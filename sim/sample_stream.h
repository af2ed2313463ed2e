// The board's sample stream in the firmware modes: sample n is produced n / rate seconds after
// the start of a run, buffered by the service until a data poll takes it, and dropped (counted)
// when the client falls behind by more than the buffer. A run starts with the first poll after
// an idle spell, so that between acquisitions nothing piles up and nothing counts as lost; the
// index goes on across runs and returns to 0 only when the stream restarts with new settings.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sim/converter_model.h"

namespace qvtr::sim {

class SampleStream {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr size_t kDefaultCapacityBytes = 8u << 20;
    static constexpr int64_t kRunIdleMs = 1000;  // no poll for this long ends a run

    // `fast`: every poll finds as many samples as it may take (throughput benchmarks).
    explicit SampleStream(bool fast, size_t capacityBytes = kDefaultCapacityBytes);

    // New settings: index 0 with this model (null: no samples at all).
    void Restart(std::shared_ptr<const ConverterModel> model);

    // The samples a data poll takes; count 0 when none are ready. The caller fills the words
    // with model->FillRaw(first, count, ...).
    struct Take {
        std::shared_ptr<const ConverterModel> model;
        uint64_t first = 0;
        size_t count = 0;
        uint64_t droppedBytes = 0;  // lost to a full buffer before this take
    };
    Take Next(size_t maxBytes, Clock::time_point now);

    // Samples lost on the way (injected losses): the stream skips them.
    void Lose(uint64_t samples);

    uint64_t NextIndex() const { return readIndex_; }
    // Fill of the service buffer in percent, as of the last take.
    uint8_t BufferLevel() const { return bufferLevel_; }
    const std::shared_ptr<const ConverterModel>& Model() const { return model_; }

private:
    uint64_t Produced(Clock::time_point now) const;

    bool fast_;
    size_t capacityBytes_;
    std::shared_ptr<const ConverterModel> model_;
    uint64_t readIndex_ = 0;
    bool running_ = false;
    Clock::time_point runStart_{};
    uint64_t runOrigin_ = 0;  // index of the first sample produced in this run
    Clock::time_point lastPoll_{};
    uint8_t bufferLevel_ = 0;
};

}  // namespace qvtr::sim
