/*
 * Build clamps each code into the bin range, radix-sorts the bin indices through buffers kept
 * between builds, then collapses equal runs into ascending bin and count arrays. FirstAtOrAbove
 * binary-searches those bins. Reset only sets the range and clears the counts.
 */
#include "dal/analysis/sparse_histogram.h"

#include <algorithm>
#include <array>

namespace qvtr {
namespace {

constexpr int kDigitBits = 12;
constexpr uint32_t kDigits = uint32_t{1} << kDigitBits;

}  // namespace

void SparseHistogram::Reset(uint64_t bins) {
    bins_ = bins;
    total_ = 0;
    bin_.clear();
    count_.clear();
}

void SparseHistogram::Build(const std::vector<int32_t>& codes) {
    bin_.clear();
    count_.clear();
    // With zero bins every code is dropped and Total() stays 0.
    total_ = bins_ > 0 ? codes.size() : 0;
    if (total_ == 0) return;
    // Least significant digit first, a stable counting pass per 12 bits of the bin index.
    sorted_.resize(codes.size());
    scratch_.resize(codes.size());
    const int64_t top = static_cast<int64_t>(bins_) - 1;
    for (size_t i = 0; i < codes.size(); ++i) {
        sorted_[i] = static_cast<uint32_t>(std::clamp<int64_t>(codes[i], 0, top));
    }
    int bits = 0;
    while (bits < 64 && (uint64_t{1} << bits) < bins_) ++bits;
    for (int shift = 0; shift < bits; shift += kDigitBits) {
        std::array<uint32_t, kDigits> start{};
        for (const uint32_t v : sorted_) ++start[(v >> shift) & (kDigits - 1)];
        uint32_t sum = 0;
        // The counts become start offsets through an exclusive prefix sum.
        for (uint32_t& s : start) {
            const uint32_t c = s;
            s = sum;
            sum += c;
        }
        for (const uint32_t v : sorted_) scratch_[start[(v >> shift) & (kDigits - 1)]++] = v;
        // This pass's output becomes the next pass's input.
        sorted_.swap(scratch_);
    }
    // sorted_ is non-empty here, so there is at least one run.
    size_t runs = 1;
    for (size_t i = 1; i < sorted_.size(); ++i) runs += sorted_[i] != sorted_[i - 1];
    bin_.resize(runs);
    count_.resize(runs);
    size_t r = 0;
    for (size_t i = 0; i < sorted_.size();) {
        size_t j = i + 1;
        while (j < sorted_.size() && sorted_[j] == sorted_[i]) ++j;
        bin_[r] = sorted_[i];
        count_[r] = static_cast<uint32_t>(j - i);
        ++r;
        i = j;
    }
}

size_t SparseHistogram::FirstAtOrAbove(uint64_t bin) const {
    return static_cast<size_t>(std::lower_bound(bin_.begin(), bin_.end(), bin) - bin_.begin());
}

}  // namespace qvtr
