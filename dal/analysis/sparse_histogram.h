// A histogram over a large code range held as its occupied bins only: a record of K samples
// occupies at most K of the 2^bits bins, so a 24-bit histogram of a million samples needs a few
// megabytes instead of 64 MiB that would all be touched afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvtr {

class SparseHistogram {
public:
    // Empty histogram over bins 0 .. bins - 1.
    void Reset(uint64_t bins);

    // Counts every code into its bin, a code below 0 into bin 0 and one above the last bin into
    // the last. Replaces earlier counts.
    void Build(const std::vector<int32_t>& codes);

    uint64_t Bins() const { return bins_; }
    uint64_t Total() const { return total_; }
    size_t Occupied() const { return bin_.size(); }
    // The i-th occupied bin in ascending order, and its count (never 0).
    uint32_t BinAt(size_t i) const { return bin_[i]; }
    uint32_t CountAt(size_t i) const { return count_[i]; }
    // Index of the first occupied bin at or above bin (Occupied() when none).
    size_t FirstAtOrAbove(uint64_t bin) const;

private:
    uint64_t bins_ = 0;
    uint64_t total_ = 0;
    std::vector<uint32_t> bin_, count_;
    std::vector<uint32_t> sorted_, scratch_;  // kept between builds
};

}  // namespace qvtr
