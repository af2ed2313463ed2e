/*
 * Reallocates only for a longer length or when no storage exists; zero length still allocates one
 * byte, so Data() is non-null.
 */
#include "dal/analysis/raw_sample_buffer.h"

#include <cstring>

namespace qvtr {

uint8_t* RawSampleBuffer::Allocate(uint32_t length) {
    if (length > capacity_ || !data_) {
        data_ = std::make_unique<uint8_t[]>(length == 0 ? 1 : length);
        capacity_ = length;
    }
    length_ = length;
    if (length > 0) std::memset(data_.get(), 0, length);
    return data_.get();
}

}  // namespace qvtr
