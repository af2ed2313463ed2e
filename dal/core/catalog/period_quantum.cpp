#include "dal/core/catalog/period_quantum.h"

#include <limits>

#include "dal/core/log/log.h"

namespace qvtr {

uint32_t ApplyPeriodQuantum(uint32_t periodUs) {
    constexpr uint64_t kLargest =
        std::numeric_limits<uint32_t>::max() / kSamplePeriodQuantumUs * kSamplePeriodQuantumUs;
    const uint64_t q = (static_cast<uint64_t>(periodUs) + kSamplePeriodQuantumUs / 2) / kSamplePeriodQuantumUs;
    uint64_t result = q == 0 ? kSamplePeriodQuantumUs : q * kSamplePeriodQuantumUs;
    if (result > kLargest) result = kLargest;
    if (result != periodUs) {
        LogMessage(LOG_WARNING, "Sample period should be a multiple of %dus. Using %dus instead of %dus",
                   static_cast<int>(kSamplePeriodQuantumUs), static_cast<int>(result),
                   static_cast<int>(periodUs));
    }
    return static_cast<uint32_t>(result);
}

}  // namespace qvtr
