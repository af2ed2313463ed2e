/*
 * Tracks the read index of the sample stream and, in normal mode, works out how many samples exist
 * from the time since the run began. Next starts or resumes a run, takes what lies beyond the read
 * index, and drops whatever exceeds the buffer capacity. It then hands out at most maxBytes worth.
 * Fast mode skips the clock entirely.
 */
#include "sim/sample_stream.h"

#include <algorithm>

namespace qvtr::sim {

SampleStream::SampleStream(bool fast, size_t capacityBytes) : fast_(fast), capacityBytes_(capacityBytes) {}

void SampleStream::Restart(std::shared_ptr<const ConverterModel> model) {
    model_ = std::move(model);
    readIndex_ = 0;
    running_ = false;
    bufferLevel_ = 0;
}

uint64_t SampleStream::Produced(Clock::time_point now) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - runStart_).count();
    // At or before the run start, nothing beyond runOrigin_ has been produced.
    if (elapsed <= 0) return runOrigin_;
    // Whole seconds and the rest apart: nanoseconds times the rate would overflow 64 bits.
    const uint64_t ns = static_cast<uint64_t>(elapsed);
    const uint64_t rate = model_->SampleRate();
    // For example, 2.5 s at 1000 sps gives 2 * 1000 + 500000000 * 1000 / 1000000000 = 2500 samples
    // past the origin.
    return runOrigin_ + ns / 1000000000u * rate + ns % 1000000000u * rate / 1000000000u;
}

SampleStream::Take SampleStream::Next(size_t maxBytes, Clock::time_point now) {
    Take take;
    if (!model_) return take;
    take.model = model_;
    const size_t b = model_->Format().bytesPerSample;
    const uint64_t wanted = maxBytes / b;
    if (fast_) {
        take.first = readIndex_;
        take.count = static_cast<size_t>(wanted);
        readIndex_ += wanted;
        return take;
    }
    if (!running_ || now - lastPoll_ > std::chrono::milliseconds(kRunIdleMs)) {
        running_ = true;
        runStart_ = now;
        runOrigin_ = readIndex_;
    }
    lastPoll_ = now;
    // At least one sample, so the percentage below never divides by zero.
    const uint64_t capacity = std::max<uint64_t>(1, capacityBytes_ / b);
    uint64_t available = Produced(now) - readIndex_;
    if (available > capacity) {
        const uint64_t lost = available - capacity;
        readIndex_ += lost;
        take.droppedBytes = lost * b;
        available = capacity;
    }
    const uint64_t n = std::min(available, wanted);
    take.first = readIndex_;
    take.count = static_cast<size_t>(n);
    readIndex_ += n;
    bufferLevel_ = static_cast<uint8_t>((available - n) * 100 / capacity);
    return take;
}

void SampleStream::Lose(uint64_t samples) {
    readIndex_ += samples;
    // Shifting the origin along with the index leaves the available count unchanged, so a loss
    // skips samples instead of eating into those already waiting.
    if (running_) runOrigin_ += samples;
}

}  // namespace qvtr::sim
