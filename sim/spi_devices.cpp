/*
 * Chooses the SPI chip model for a part. A part of the delta-sigma ADC type with a valid converter
 * format gets the ADC. A DAC part whose catalogue attributes are of the DAC class gets a DAC.
 * Anything else gets the idle bus. Both chips receive the part's register map when that map loads.
 */
#include "sim/spi_devices.h"

#include "dal/core/catalog/dev_attr_dac.h"
#include "dal/core/log/log.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/catalog/device_types.h"
#include "sim/spi_dac.h"
#include "sim/spi_ds_adc.h"

namespace qvtr::sim {

namespace {

// The part's register map from the install folder; a missing or malformed map leaves the chip
// with its built-in registers.
std::vector<MappedRegister> RegisterMapOf(const PartInfo& part) {
    std::string error;
    // A failed load comes back as an empty optional with the reason in `error`, which only goes to
    // the debug log; the empty vector returned then leaves the chip on its built-in table.
    std::optional<std::vector<MappedRegister>> map = LoadRegisterMap(SimInstallFolder(), part.partNo, error);
    if (!map) {
        LogMessage(LOG_DEBUG, "register map of %s not used: %s", part.partNo.c_str(), error.c_str());
        return {};
    }
    return std::move(*map);
}

}  // namespace

std::unique_ptr<SpiDevice> MakeSpiDevice(const PartInfo& part, const SignalSpec& signal) {
    if (part.deviceType == DEVICE_TYPE_DS_ADC && IsValidFormat(part.format)) {
        return std::make_unique<SpiDeltaSigmaAdc>(part.format, signal, RegisterMapOf(part));
    }
    if (part.deviceType == DEVICE_TYPE_DAC) {
        // The attribute object is owned here and freed on return; only its channel count and first
        // channel address reach the DAC, and a DAC-typed part whose attributes are not DAC
        // attributes falls through to the idle bus.
        const std::unique_ptr<DeviceAttr> attr = DeviceManager::FindPartAttr(part.partNo.c_str());
        if (const auto* dac = dynamic_cast<const DevAttr_dac*>(attr.get())) {
            return std::make_unique<SpiDac>(dac->GetNoChannels(), dac->GetFirstChannelAddress(), RegisterMapOf(part));
        }
    }
    return std::make_unique<IdleSpiBus>();
}

}  // namespace qvtr::sim
