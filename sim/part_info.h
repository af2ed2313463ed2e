// What the simulator needs to know of the part a board carries, taken from the device catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/converter_model.h"

namespace qvtr::sim {

struct PartInfo {
    std::string partNo;
    int32_t familyId = -1;
    int32_t deviceType = -1;            // 0 SAR ADC, 1 delta-sigma ADC, 2 DAC
    bool sampled = false;               // an ADC whose samples the firmware can acquire
    ConverterFormat format;             // meaningful when sampled
    uint32_t topRateCode = 0;           // 0: the part has no rate codes
    std::vector<uint32_t> mcuSimCodes;  // rate codes allowed in MCU simulation
    std::vector<uint32_t> fwAcqCodes;   // rate codes allowed in firmware acquisition via SPI
};

// The catalogue entry of a part; empty for a part the catalogue does not know (exact name).
std::optional<PartInfo> LookupPart(const std::string& partNo);

// Samples per second of a rate code; 0 when the catalogue has no such code.
uint32_t RateCodeSps(uint32_t code);

}  // namespace qvtr::sim
