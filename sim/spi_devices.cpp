#include "sim/spi_devices.h"

#include "dal/core/catalog/dev_attr_dac.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/catalog/device_types.h"
#include "sim/spi_dac.h"
#include "sim/spi_ds_adc.h"

namespace qvtr::sim {

std::unique_ptr<SpiDevice> MakeSpiDevice(const PartInfo& part, const SignalSpec& signal) {
    if (part.deviceType == DEVICE_TYPE_DS_ADC && IsValidFormat(part.format)) {
        return std::make_unique<SpiDeltaSigmaAdc>(part.format, signal);
    }
    if (part.deviceType == DEVICE_TYPE_DAC) {
        const std::unique_ptr<DeviceAttr> attr = DeviceManager::FindPartAttr(part.partNo.c_str());
        if (const auto* dac = dynamic_cast<const DevAttr_dac*>(attr.get())) {
            return std::make_unique<SpiDac>(dac->GetNoChannels(), dac->GetFirstChannelAddress());
        }
    }
    return std::make_unique<IdleSpiBus>();
}

}  // namespace qvtr::sim
