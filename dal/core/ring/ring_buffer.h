// The byte ring of continuous data, with markers where data was lost and the sums of the losses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "dal/core/ring/gap_record.h"

namespace qvtr {

struct GapTotals {
    uint32_t mcuDroppedFlag = 0;  // 0 or 1
    uint32_t serviceDroppedBytes = 0;
    uint32_t backendDroppedBytes = 0;
};

class RingBuffer {
public:
    // Allocates the full capacity once (throws std::bad_alloc when it cannot); unit size 1.
    explicit RingBuffer(uint32_t capacity);
    virtual ~RingBuffer();

    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    // Rounds the usable size down to whole units and resets. A size of 0, or one larger than
    // the capacity, is refused (logged) and changes nothing.
    bool SetUnitSize(uint8_t bytesPerSample);
    void Reset();

    // Appends count bytes, overwriting the oldest unread data when full, and records a gap when
    // a loss is reported or (with backend reporting on) unread data was overwritten. A
    // zero-length write copies nothing but still records a reported loss. Returns count, or 0
    // when the block is refused: larger than the usable size, or no source.
    uint32_t Write(const void* source, uint32_t count, uint8_t mcuDroppedFlag, uint32_t serviceDroppedBytes);

    // Consuming read from the oldest unread byte: all count bytes, or with partial allowed as
    // many as there are; otherwise nothing. gaps (when given) is replaced by the records inside
    // the span read, positions relative to its start. Returns the bytes read.
    uint32_t Read(void* destination, uint32_t count, uint32_t* fillBefore, std::vector<GapRecord>* gaps, bool partial);

    // Non-consuming copy of the newest count bytes, or nothing when fewer were written since the
    // last reset; gaps as in Read. Returns the bytes copied.
    uint32_t Get(void* destination, uint32_t count, uint32_t* validBefore, std::vector<GapRecord>* gaps);

    // Forgets the unread data; what was written stays available to Get.
    void DiscardStaleData();

    GapTotals GetTotals() const;
    // Zeroes the totals.
    void ResetTotals();

    void SetReportBackendDrops(bool on);
    bool IsReportBackendDrops() const;

    uint32_t Capacity() const { return capacity_; }
    uint32_t UsableSize() const;
    uint32_t Units() const;
    uint8_t UnitSize() const;
    uint32_t Fill() const;
    uint32_t Valid() const;

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    void ResetLocked();
    bool InSpan(uint32_t position, uint32_t start, uint32_t count) const;
    void CopyOut(uint8_t* destination, uint32_t start, uint32_t count) const;
    void CollectGaps(std::vector<GapRecord>* gaps, uint32_t start, uint32_t count) const;

    const uint32_t capacity_;
    std::unique_ptr<uint8_t, FreeDeleter> data_;
    mutable std::mutex lock_;
    uint32_t usable_;
    uint32_t units_;
    uint8_t unitSize_ = 1;
    uint32_t fill_ = 0;
    uint32_t valid_ = 0;
    uint32_t readIndex_ = 0;
    uint32_t writeIndex_ = 0;
    GapTotals totals_;
    bool reportBackendDrops_ = false;
    std::vector<GapRecord> gaps_;
    // Records at the end of gaps_ made by zero-length writes: they mark the write index, so they
    // belong to the data still to come, not to the old data that the next write overwrites.
    size_t freshGaps_ = 0;
    uint32_t dirtyEnd_ = 0;  // bytes past this index are still zero since the last reset
};

}  // namespace qvtr
