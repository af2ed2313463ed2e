// The console's readers of numbers and sample counts ("64ks", "1M", hexadecimal integers,
// decimals under any locale), on any text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cli/number_parse.h"
#include "cli/sample_count.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)qvtr::ParseInteger(text);
    if (auto value = qvtr::ParseDecimal(text)) {
        if (std::isnan(*value)) __builtin_trap();  // a number text never reads as NaN
    }
    (void)qvtr::ParseSampleCount(text);
    return 0;
}
