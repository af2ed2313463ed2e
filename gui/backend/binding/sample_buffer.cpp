/*
 * Owns a shared block of samples × bytesPerSample bytes, each word stored low byte first and read
 * or written by sample index. A resize swaps in a new block instead of changing the old one, so
 * anyone still holding the old pointer keeps valid memory.
 */
#include "gui/backend/binding/sample_buffer.h"

namespace vrlgui {

SampleBuffer::SampleBuffer(int samples, int bytesPerSample)
    : block_(std::make_shared<SampleBlock>(samples > 0 ? samples : 0, bytesPerSample > 0 ? bytesPerSample : 1)) {}

bool SampleBuffer::resize(int samples, int bytesPerSample) {
    if (samples < 0) samples = 0;
    if (bytesPerSample < 1) bytesPerSample = 1;
    // When nothing changes, the block and its contents stay; otherwise the new block starts fresh,
    // with no data carried over.
    if (samples == block_->samples && bytesPerSample == block_->bytesPerSample) return false;
    block_ = std::make_shared<SampleBlock>(samples, bytesPerSample);
    return true;
}

bool SampleBuffer::holds(const SampleGeometry& geometry) const {
    // The word widths must match, and the last page must end within the block.
    if (!geometry.usable() || geometry.bytesPerSample != block_->bytesPerSample) return false;
    std::size_t end = geometry.lastPageOffset() + static_cast<std::size_t>(geometry.pageSamples) *
                                                      static_cast<std::size_t>(geometry.bytesPerSample);
    return end <= byteSize();
}

std::int64_t SampleBuffer::raw(int index) const {
    const int b = block_->bytesPerSample;
    const std::uint8_t* p = block_->bytes.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(b);
    std::uint64_t value = 0;
    // No sign extension is done: with b = 3, bytes 0x56 0x34 0x12 read as 0x123456.
    for (int k = b - 1; k >= 0; --k) value = (value << 8) | p[k];
    return static_cast<std::int64_t>(value);
}

void SampleBuffer::setRaw(int index, std::int64_t value) {
    const int b = block_->bytesPerSample;
    std::uint8_t* p = block_->bytes.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(b);
    auto bits = static_cast<std::uint64_t>(value);
    // Bits above the word width are dropped: writing 0x1234567 with b = 3 stores 0x67 0x45 0x23,
    // which reads back as 0x234567. The index must lie within the block's samples.
    for (int k = 0; k < b; ++k) p[k] = static_cast<std::uint8_t>((bits >> (8 * k)) & 0xFFu);
}

}  // namespace vrlgui
