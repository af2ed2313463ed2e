// The chip a board carries on its SPI bus, by the part's family.
#pragma once

#include <memory>

#include "sim/analog_signal.h"
#include "sim/part_info.h"
#include "sim/spi_device.h"

namespace qvtr::sim {

// The delta-sigma ADC for that family, the DAC for the DAC families, an idle bus otherwise.
std::unique_ptr<SpiDevice> MakeSpiDevice(const PartInfo& part, const SignalSpec& signal);

}  // namespace qvtr::sim
