// Checks chunks of a continuous acquisition against the simulator's model of the board's stream:
// every sample must be the model's sample at the index the check expects, and every jump of the
// index must be one that the gap records of the chunk account for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dal/core/qvtr_dal.h"
#include "sim/converter_model.h"

namespace qvtr::soak {

struct StreamTotals {
    uint64_t samplesReceived = 0;
    uint64_t mismatchedSamples = 0;  // samples that are no sample of the stream near their place
    uint64_t unreportedJumps = 0;    // the stream went on elsewhere without a gap record
    uint64_t unreportedSamples = 0;  // samples skipped by those jumps
    uint64_t gapRecords = 0;
    uint64_t serviceDroppedBytes = 0;
    uint64_t backendDroppedBytes = 0;
    uint64_t mcuDropFlags = 0;
};

class StreamCheck {
public:
    // `firstIndex`: the stream index the board sends next.
    StreamCheck(std::shared_ptr<const sim::ConverterModel> model, uint64_t firstIndex);

    // One chunk and the gap records of the read that returned it. `mcuLostBytes`: what the MCU
    // drops not yet seen lost, in order (the flag carries no size; the soak knows what it
    // injected); those this chunk's flags account for are taken out.
    void Check(std::span<const uint8_t> chunk, std::span<const GapRecord> gaps, std::vector<uint64_t>& mcuLostBytes);

    uint64_t FirstIndex() const { return firstIndex_; }
    uint64_t NextIndex() const { return next_; }
    const StreamTotals& Totals() const { return totals_; }

private:
    void CheckStretch(const uint8_t* data, size_t samples);
    // The index, at most `window` samples past `from`, where these samples follow the stream.
    bool FindInStream(const uint8_t* data, size_t samples, uint64_t from, uint64_t window, uint64_t& found) const;

    std::shared_ptr<const sim::ConverterModel> model_;
    size_t bytesPerSample_;
    uint64_t firstIndex_;
    uint64_t next_;
    std::vector<uint8_t> expected_;
    StreamTotals totals_;
};

}  // namespace qvtr::soak
