/*
 * Keeps continuous data in a fixed byte ring. Write appends to it, Read consumes from the oldest
 * unread byte, and Get copies the newest bytes without consuming them. One mutex guards all state:
 * every public method takes it, and the private helpers (ResetLocked, InSpan, CopyOut,
 * CollectGaps) expect it to be held already. Next to the bytes the ring keeps gap records, placed
 * at the write position where a loss was reported. A record is dropped once its bytes are
 * overwritten, and the records inside a span read are handed back with positions relative to that
 * span. fill_ counts unread bytes for Read; valid_ counts bytes written since the last reset,
 * capped at the usable size, for Get.
 */
#include "dal/core/ring/ring_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "dal/core/log/log.h"

namespace qvtr {

RingBuffer::RingBuffer(uint32_t capacity) : capacity_(capacity), usable_(capacity), units_(capacity) {
    // A zero capacity would leave usable_ at 0, and every index computation below takes a modulo
    // by usable_.
    if (capacity == 0) throw std::invalid_argument("ring buffer capacity 0");
    // calloc hands out untouched zero pages: a large ring costs memory only where it is written.
    data_.reset(static_cast<uint8_t*>(std::calloc(capacity, 1)));
    if (!data_) throw std::bad_alloc();
}

RingBuffer::~RingBuffer() = default;

bool RingBuffer::SetUnitSize(uint8_t bytesPerSample) {
    std::lock_guard<std::mutex> guard(lock_);
    if (bytesPerSample == 0 || bytesPerSample > capacity_) {
        LogMessage(LOG_ERROR, "Ring buffer unit size of %u bytes refused (capacity %u bytes)",
                   static_cast<unsigned>(bytesPerSample), capacity_);
        return false;
    }
    unitSize_ = bytesPerSample;
    // Example: capacity 1000 with 3-byte units gives usable_ 999 and units_ 333; the last byte is
    // never used. Indices and gap records laid out under the old usable size would no longer line
    // up, hence the reset.
    usable_ = capacity_ - capacity_ % bytesPerSample;
    units_ = usable_ / bytesPerSample;
    ResetLocked();
    return true;
}

void RingBuffer::Reset() {
    std::lock_guard<std::mutex> guard(lock_);
    ResetLocked();
}

void RingBuffer::ResetLocked() {
    readIndex_ = writeIndex_ = 0;
    fill_ = valid_ = 0;
    // Only bytes up to dirtyEnd_ can be non-zero, so a large, lightly used ring is cleared cheaply
    // and its untouched pages stay untouched.
    std::memset(data_.get(), 0, dirtyEnd_);
    dirtyEnd_ = 0;
    totals_ = GapTotals{};
    gaps_.clear();
    freshGaps_ = 0;
}

bool RingBuffer::InSpan(uint32_t position, uint32_t start, uint32_t count) const {
    // Forward distance from start to position around the ring, in 64 bits so that position +
    // usable_ cannot wrap. Example with usable_ 100, start 90, count 20: position 5 gives 15
    // (inside), position 50 gives 60 (outside).
    uint64_t offset = (uint64_t{position} + usable_ - start) % usable_;
    return offset < count;
}

void RingBuffer::CopyOut(uint8_t* destination, uint32_t start, uint32_t count) const {
    // Splits at the ring end. Example with usable_ 100, start 90, count 20: 10 bytes come from
    // 90..99, then 10 from 0..9. Requires start < usable_ and count <= usable_.
    uint32_t first = std::min(count, usable_ - start);
    std::memcpy(destination, data_.get() + start, first);
    std::memcpy(destination + first, data_.get(), count - first);
}

void RingBuffer::CollectGaps(std::vector<GapRecord>* gaps, uint32_t start, uint32_t count) const {
    if (gaps == nullptr) return;
    // The trailing fresh records are skipped: they mark where the next block will start. When the
    // ring is full the read index equals the write index, and they would otherwise be reported at
    // the start of old data.
    for (size_t i = 0; i + freshGaps_ < gaps_.size(); ++i) {
        const GapRecord& g = gaps_[i];
        if (!InSpan(g.position, start, count)) continue;
        GapRecord relative = g;
        relative.position = static_cast<uint32_t>((uint64_t{g.position} + usable_ - start) % usable_);
        gaps->push_back(relative);
    }
}

uint32_t RingBuffer::Write(const void* source, uint32_t count, uint8_t mcuDroppedFlag, uint32_t serviceDroppedBytes) {
    std::lock_guard<std::mutex> guard(lock_);
    // A block longer than the ring would overwrite itself. A null source is accepted with count 0,
    // so a loss can be reported without data.
    if (count > usable_ || (count > 0 && source == nullptr)) {
        LogMessage(LOG_ERROR, "Ring buffer write of %u bytes refused (usable size %u bytes)", count, usable_);
        return 0;
    }
    LogMessage(LOG_DEBUG, "Write data (bytes: %u) in Ring buffer: rp = %u | wp = %u | fill = %u", count, readIndex_,
               writeIndex_, fill_);
    const uint32_t start = writeIndex_;
    uint32_t overwritten = 0;
    if (count > 0) {
        const auto* bytes = static_cast<const uint8_t*>(source);
        uint32_t first = std::min(count, usable_ - start);
        std::memcpy(data_.get() + start, bytes, first);
        std::memcpy(data_.get(), bytes + first, count - first);
        // A wrapped write has touched the whole tail of the ring; otherwise the dirty area ends at
        // start + first.
        dirtyEnd_ = std::max(dirtyEnd_, count - first > 0 ? usable_ : start + first);
        writeIndex_ = static_cast<uint32_t>((uint64_t{start} + count) % usable_);

        // Markers of data that is now overwritten go with it.
        auto fresh = gaps_.end() - static_cast<std::ptrdiff_t>(freshGaps_);
        // Only older records are checked, and their positions inside the new span sit on
        // overwritten bytes. Fresh records also sit at start but lie outside the range, so they
        // survive and now mark this block's first byte. The record for this write is pushed only
        // afterwards, so it is never removed here.
        auto kept =
            std::remove_if(gaps_.begin(), fresh, [&](const GapRecord& g) { return InSpan(g.position, start, count); });
        gaps_.erase(kept, fresh);
        freshGaps_ = 0;

        // Example: usable_ 100, fill_ 80, a 30-byte write gives 110, so 10 unread bytes are lost.
        // fill_ is capped at 100, and reading restarts right after the newest byte.
        uint64_t fill = uint64_t{fill_} + count;
        if (fill > usable_) {
            overwritten = static_cast<uint32_t>(fill - usable_);
            LogMessage(LOG_DEBUG, "Ring buffer data was overwritten: %u bytes, %u units", overwritten,
                       overwritten / unitSize_);
            fill = usable_;
            readIndex_ = writeIndex_;
        }
        fill_ = static_cast<uint32_t>(fill);
        // Read never lowers valid_; only a reset does.
        valid_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{valid_} + count, usable_));
    }

    // With backend reporting off, overwriting unread data leaves no record and adds nothing to the
    // totals.
    uint32_t backend = reportBackendDrops_ ? overwritten : 0;
    if (mcuDroppedFlag != 0 || serviceDroppedBytes != 0 || backend != 0) {
        gaps_.push_back(GapRecord{start, serviceDroppedBytes, mcuDroppedFlag, backend});
        // This record sits at the write index, ahead of any data, so it is counted as fresh. The
        // next write's cleanup then keeps it, and readers do not see it until data follows.
        if (count == 0) ++freshGaps_;
        // Every listed loss is summed, the first one after a reset too: the data stream
        // accounts a loss only from its start on, so the first block holds no older ones.
        if (mcuDroppedFlag != 0) totals_.mcuDroppedFlag = 1;
        totals_.serviceDroppedBytes += serviceDroppedBytes;
        totals_.backendDroppedBytes += backend;
        LogMessage(LOG_DEBUG,
                   "Data loss detected before Ring buffer Index: %u: McuDroppedDataFlag = %u | "
                   "ServiceDroppedBytes = %u | BackendDroppedBytes = %u",
                   start, static_cast<unsigned>(mcuDroppedFlag), serviceDroppedBytes, backend);
    }
    LogMessage(LOG_DEBUG, "Data written (bytes: %u) in Ring buffer: rp = %u | wp = %u | fill = %u", count, readIndex_,
               writeIndex_, fill_);
    LogEmptyLine(LOG_DEBUG);
    return count;
}

uint32_t RingBuffer::Read(void* destination, uint32_t count, uint32_t* fillBefore, std::vector<GapRecord>* gaps,
                          bool partial) {
    std::lock_guard<std::mutex> guard(lock_);
    if (fillBefore != nullptr) *fillBefore = fill_;
    LogMessage(LOG_DEBUG, "Request to Read data (bytes: %u) from Ring buffer: rp = %u | wp = %u | fill = %u", count,
               readIndex_, writeIndex_, fill_);
    // Without partial, a short fill reads and consumes nothing. With partial, whatever is unread
    // is taken.
    if (fill_ < count) count = partial ? fill_ : 0;
    if (destination == nullptr) count = 0;
    // The list is emptied even when nothing is read, so callers never see records from an earlier
    // call.
    if (gaps != nullptr) gaps->clear();
    if (count > 0) {
        CopyOut(static_cast<uint8_t*>(destination), readIndex_, count);
        CollectGaps(gaps, readIndex_, count);
        readIndex_ = static_cast<uint32_t>((uint64_t{readIndex_} + count) % usable_);
        fill_ -= count;
    }
    LogMessage(LOG_DEBUG, "Data read (bytes: %u) from Ring buffer: rp = %u | wp = %u | fill = %u", count, readIndex_,
               writeIndex_, fill_);
    LogEmptyLine(LOG_DEBUG);
    return count;
}

uint32_t RingBuffer::Get(void* destination, uint32_t count, uint32_t* validBefore, std::vector<GapRecord>* gaps) {
    std::lock_guard<std::mutex> guard(lock_);
    if (validBefore != nullptr) *validBefore = valid_;
    LogMessage(LOG_DEBUG, "Request to Get data (bytes: %u) from Ring buffer: wp = %u | valid = %u", count, writeIndex_,
               valid_);
    // Because valid_ ignores reads, Get can return bytes that Read has already consumed.
    if (valid_ < count || destination == nullptr) count = 0;
    if (gaps != nullptr) gaps->clear();
    if (count > 0) {
        // Example with usable_ 100, writeIndex_ 5, count 20: start is 90, so the copy spans 90..99
        // and 0..4.
        uint32_t start = static_cast<uint32_t>((uint64_t{writeIndex_} + usable_ - count) % usable_);
        CopyOut(static_cast<uint8_t*>(destination), start, count);
        CollectGaps(gaps, start, count);
    }
    LogMessage(LOG_DEBUG, "Data get (bytes: %u) from Ring buffer: wp = %u | valid = %u", count, writeIndex_, valid_);
    LogEmptyLine(LOG_DEBUG);
    return count;
}

void RingBuffer::DiscardStaleData() {
    std::lock_guard<std::mutex> guard(lock_);
    // valid_ and the gap records stay as they are, so Get still returns the newest data with its
    // markers.
    readIndex_ = writeIndex_;
    fill_ = 0;
}

GapTotals RingBuffer::GetTotals() const {
    std::lock_guard<std::mutex> guard(lock_);
    return totals_;
}

void RingBuffer::ResetTotals() {
    std::lock_guard<std::mutex> guard(lock_);
    totals_ = GapTotals{};
}

void RingBuffer::SetReportBackendDrops(bool on) {
    std::lock_guard<std::mutex> guard(lock_);
    reportBackendDrops_ = on;
}

bool RingBuffer::IsReportBackendDrops() const {
    std::lock_guard<std::mutex> guard(lock_);
    return reportBackendDrops_;
}

uint32_t RingBuffer::UsableSize() const {
    std::lock_guard<std::mutex> guard(lock_);
    return usable_;
}

uint32_t RingBuffer::Units() const {
    std::lock_guard<std::mutex> guard(lock_);
    return units_;
}

uint8_t RingBuffer::UnitSize() const {
    std::lock_guard<std::mutex> guard(lock_);
    return unitSize_;
}

uint32_t RingBuffer::Fill() const {
    std::lock_guard<std::mutex> guard(lock_);
    return fill_;
}

uint32_t RingBuffer::Valid() const {
    std::lock_guard<std::mutex> guard(lock_);
    return valid_;
}

}  // namespace qvtr
