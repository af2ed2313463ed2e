// An engine's buffer of undecoded sample bytes: grows, never shrinks.
#pragma once

#include <cstdint>
#include <memory>

namespace qvtr {

class RawSampleBuffer {
public:
    // Makes the buffer at least length bytes, sets the length, zeroes those bytes and returns it.
    uint8_t* Allocate(uint32_t length);

    uint8_t* Data() { return data_.get(); }
    const uint8_t* Data() const { return data_.get(); }
    uint32_t Length() const { return length_; }
    uint32_t Capacity() const { return capacity_; }

private:
    std::unique_ptr<uint8_t[]> data_;
    uint32_t length_ = 0;
    uint32_t capacity_ = 0;
};

}  // namespace qvtr
