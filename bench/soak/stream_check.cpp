/*
 * Checks received sample bytes against the converter model's stream, keeping the index it expects
 * next in next_ across calls, so chunks must be passed in stream order. Check cuts a chunk at the
 * byte positions of its gap records, checks each stretch between them, and moves next_ forward by
 * the bytes each record says were lost. CheckStretch compares whole blocks with the model. On a
 * mismatch it accepts the matching prefix and then tries FindInStream to see whether the stream
 * resumed further ahead; failing that, it counts one mismatched sample. The counts add up in
 * totals_.
 */
#include "bench/soak/stream_check.h"

#include <algorithm>
#include <cstring>

namespace qvtr::soak {
namespace {

// Caps each comparison, and so expected_, at 65536 samples, i.e. 65536 * bytesPerSample_ bytes.
constexpr size_t kBlockSamples = 65536;
// How many following samples in a row must match the model before a jump is accepted.
constexpr size_t kProbeSamples = 16;
// How far past a mismatch the stream may have gone on: the simulator's buffer holds 8 MiB.
constexpr uint64_t kSearchWindow = 8u << 20;

// Assembles up to `bytes` bytes little-endian, lowest byte first: {0x34, 0x12} with bytes = 2
// gives 0x1234.
uint32_t WordAt(const uint8_t* data, size_t bytes) {
    uint32_t word = 0;
    for (size_t i = 0; i < bytes; ++i) word |= static_cast<uint32_t>(data[i]) << (8 * i);
    return word;
}

}  // namespace

StreamCheck::StreamCheck(std::shared_ptr<const sim::ConverterModel> model, uint64_t firstIndex)
    : model_(std::move(model)),
      bytesPerSample_(model_->Format().bytesPerSample),
      firstIndex_(firstIndex),
      next_(firstIndex) {}

void StreamCheck::Check(std::span<const uint8_t> chunk, std::span<const GapRecord> gaps,
                        std::vector<uint64_t>& mcuLostBytes) {
    const size_t b = bytesPerSample_;
    // Integer division, so trailing bytes of a partial sample are not counted.
    totals_.samplesReceived += chunk.size() / b;
    size_t at = 0;
    size_t mcuUsed = 0;
    for (const GapRecord& gap : gaps) {
        // Gap positions are byte offsets into the chunk; one past the end is clamped so the data
        // pointer stays inside the chunk.
        const size_t position = std::min<size_t>(gap.position, chunk.size());
        if (position > at) CheckStretch(chunk.data() + at, (position - at) / b);
        // max keeps `at` from moving back when a record lies before the end of the stretch already
        // checked.
        at = std::max(at, position);
        ++totals_.gapRecords;
        totals_.serviceDroppedBytes += gap.serviceDroppedBytes;
        totals_.backendDroppedBytes += gap.backendDroppedBytes;
        // Widened to 64 bits before the two sizes are added.
        uint64_t lost = uint64_t{gap.serviceDroppedBytes} + gap.backendDroppedBytes;
        if (gap.mcuDroppedFlag != 0) {
            ++totals_.mcuDropFlags;
            // Each set flag takes the next queued size in order; once the queue is empty, a flag
            // is still counted but adds no loss.
            if (mcuUsed < mcuLostBytes.size()) lost += mcuLostBytes[mcuUsed++];
        }
        // Bytes to samples: with 4-byte samples, 10 lost bytes move next_ by 2.
        next_ += lost / b;
    }
    if (chunk.size() > at) CheckStretch(chunk.data() + at, (chunk.size() - at) / b);
    // Drops the sizes used here, so the next chunk's flags start at the first unused one.
    mcuLostBytes.erase(mcuLostBytes.begin(), mcuLostBytes.begin() + static_cast<std::ptrdiff_t>(mcuUsed));
}

void StreamCheck::CheckStretch(const uint8_t* data, size_t samples) {
    const size_t b = bytesPerSample_;
    size_t done = 0;
    bool mayJump = true;  // one failed search per stretch: garbage must not cost a search a sample
    while (done < samples) {
        // The last block of a stretch may be shorter than kBlockSamples.
        const size_t n = std::min(samples - done, kBlockSamples);
        expected_.resize(n * b);
        model_->FillRaw(next_, n, expected_.data());
        const uint8_t* got = data + done * b;
        // Fast path: the whole block matches, so index and position both move by n.
        if (std::memcmp(got, expected_.data(), n * b) == 0) {
            next_ += n;
            done += n;
            continue;
        }
        // k counts the leading samples that still match; those are accepted before the mismatch is
        // handled.
        size_t k = 0;
        while (k < n && std::memcmp(got + k * b, expected_.data() + k * b, b) == 0) ++k;
        next_ += k;
        done += k;
        uint64_t found = 0;
        // The probe is the mismatched sample and up to 15 after it; with no samples left the
        // search returns false.
        const size_t probe = std::min(kProbeSamples, samples - done);
        // The search starts one past the expected index. For example, with next_ = 1000 and the
        // data found at 1003, three samples count as skipped, next_ becomes 1003, and since done
        // is unchanged the loop compares the same bytes again at the new index.
        if (mayJump && FindInStream(data + done * b, probe, next_ + 1, kSearchWindow, found)) {
            ++totals_.unreportedJumps;
            totals_.unreportedSamples += found - next_;
            next_ = found;
            continue;
        }
        // After one failed search, every later mismatch in this stretch is counted one sample at a
        // time, with no search.
        mayJump = false;
        ++totals_.mismatchedSamples;
        ++next_;
        ++done;
    }
}

// Tries every index from `from` through `from + window` inclusive, checks the first word and then
// the rest, and reports the lowest index where all `samples` words match.
bool StreamCheck::FindInStream(const uint8_t* data, size_t samples, uint64_t from, uint64_t window,
                               uint64_t& found) const {
    if (samples == 0) return false;
    const size_t b = bytesPerSample_;
    const uint32_t first = WordAt(data, b);
    for (uint64_t j = from; j <= from + window; ++j) {
        if (model_->Word(j) != first) continue;
        size_t k = 1;
        while (k < samples && model_->Word(j + k) == WordAt(data + k * b, b)) ++k;
        if (k == samples) {
            found = j;
            return true;
        }
    }
    return false;
}

}  // namespace qvtr::soak
