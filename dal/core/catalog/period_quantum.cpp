/*
 * Rounds a requested sample period to the board's 25 us grid and warns when the value changes.
 */
#include "dal/core/catalog/period_quantum.h"

#include <limits>

#include "dal/core/log/log.h"

namespace qvtr {

uint32_t ApplyPeriodQuantum(uint32_t periodUs) {
    constexpr uint64_t kLargest =
        std::numeric_limits<uint32_t>::max() / kSamplePeriodQuantumUs * kSamplePeriodQuantumUs;
    // Example: 37 gives (37 + 12) / 25 = 1, so 25 us, and 38 gives 50 us. Values 0 to 12 give q =
    // 0 and are raised to 25 us.
    const uint64_t q = (static_cast<uint64_t>(periodUs) + kSamplePeriodQuantumUs / 2) / kSamplePeriodQuantumUs;
    uint64_t result = q == 0 ? kSamplePeriodQuantumUs : q * kSamplePeriodQuantumUs;
    if (result > kLargest) result = kLargest;
    if (result != periodUs) {
        // Unsigned conversions: a clamped period beyond 2^31 us must not print as negative.
        LogMessage(LOG_WARNING, "Sample period should be a multiple of %uus. Using %uus instead of %uus",
                   kSamplePeriodQuantumUs, static_cast<unsigned>(result), periodUs);
    }
    return static_cast<uint32_t>(result);
}

}  // namespace qvtr
