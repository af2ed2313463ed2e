// The native block of raw little-endian samples that acquisitions fill and the program reads in
// pages of the sample count.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vrlgui {

// The library writes words of its active part's width, which a part switch during an
// acquisition may change; every block has room for its samples in the widest word, so such a
// write never runs past it.
inline constexpr int kWidestSampleWord = 4;

struct SampleBlock {
    SampleBlock(int samplesIn, int bytesIn)
        : samples(samplesIn),
          bytesPerSample(bytesIn),
          bytes(static_cast<std::size_t>(samplesIn) *
                    static_cast<std::size_t>(bytesIn > kWidestSampleWord ? bytesIn : kWidestSampleWord),
                0) {}
    const int samples;
    const int bytesPerSample;
    std::vector<std::uint8_t> bytes;
};

// The buffer's page layout by the current settings: C samples in all, pages of N, B bytes each.
struct SampleGeometry {
    int bufferSamples = 0;   // C
    int pageSamples = 0;     // N
    int bytesPerSample = 0;  // B
    int pages() const { return pageSamples > 0 ? bufferSamples / pageSamples : 0; }
    // Byte offset of the last page: N x (P - 1) x B.
    std::size_t lastPageOffset() const {
        return static_cast<std::size_t>(pageSamples) * static_cast<std::size_t>(pages() - 1) *
               static_cast<std::size_t>(bytesPerSample);
    }
    bool usable() const { return pageSamples > 0 && pages() >= 1 && bytesPerSample >= 1 && bytesPerSample <= 4; }
};

class SampleBuffer {
public:
    SampleBuffer(int samples, int bytesPerSample);

    // Brings the block to that size; a new block is zero-filled. The old block is freed once
    // nothing else holds it (a request the library may still write into keeps it). Answers
    // whether a new block was made.
    bool resize(int samples, int bytesPerSample);

    int samples() const { return block_->samples; }
    int bytesPerSample() const { return block_->bytesPerSample; }
    std::uint8_t* data() { return block_->bytes.data(); }
    const std::uint8_t* data() const { return block_->bytes.data(); }
    // Bytes of the samples (samples x bytes per sample), and of the block with its room.
    std::size_t byteSize() const {
        return static_cast<std::size_t>(block_->samples) * static_cast<std::size_t>(block_->bytesPerSample);
    }
    std::size_t capacity() const { return block_->bytes.size(); }
    const std::shared_ptr<SampleBlock>& block() const { return block_; }

    // The geometry's last page lies inside the block with the block's own bytes per sample.
    bool holds(const SampleGeometry& geometry) const;

    // Raw value of sample i, little-endian, unsigned.
    std::int64_t raw(int index) const;
    // Writes the low bytes of a raw value, least significant first (negatives as two's complement).
    void setRaw(int index, std::int64_t value);

private:
    std::shared_ptr<SampleBlock> block_;
};

}  // namespace vrlgui
