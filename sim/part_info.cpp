/*
 * Builds a PartInfo from the catalogue's attributes for one exact part name, and turns rate codes
 * into samples per second through the SAR rate table. LookupPart copies the family, the sample
 * format and the two lists of allowed rate codes. RateCodeSps only reads the table.
 */
#include "sim/part_info.h"

#include "dal/core/catalog/catalog_tables.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/catalog/device_types.h"

namespace qvtr::sim {

std::optional<PartInfo> LookupPart(const std::string& partNo) {
    std::unique_ptr<DeviceAttr> attr = DeviceManager::FindPartAttr(partNo.c_str());
    if (!attr) return std::nullopt;
    PartInfo info;
    info.partNo = partNo;
    if (const FamilyEntry* family = attr->GetFamily()) {
        info.familyId = family->id;
        info.deviceType = family->type;
    }
    info.format.resolutionBits = attr->GetBitResolution();
    info.format.wordBits = attr->GetSampleWordBits();
    info.format.bytesPerSample = attr->GetBytesPerSample();
    info.format.encoding = attr->GetEncodingScheme();
    // A DAC is never marked sampled, and neither is a part whose format IsValidFormat refuses.
    info.sampled = info.deviceType != DEVICE_TYPE_DAC && IsValidFormat(info.format);
    info.topRateCode = attr->GetTopQvtrSampleRate();
    // Argument 1 fills the MCU simulation codes and argument 2 the firmware acquisition codes.
    const auto mcu = attr->GetSupportedQvtrSampleRates(1);
    info.mcuSimCodes.assign(mcu.begin(), mcu.end());
    const auto acq = attr->GetSupportedQvtrSampleRates(2);
    info.fwAcqCodes.assign(acq.begin(), acq.end());
    return info;
}

uint32_t RateCodeSps(uint32_t code) {
    if (code == 0) return 0;
    // The table ends at a row whose code is 0, which is why code 0 is answered before the walk.
    // For example, a row of 250 ksps gives 250000.
    for (const RateRow* row = SarRateTable(); row->code != 0; ++row) {
        if (row->code == code) return row->ksps * 1000;
    }
    return 0;
}

}  // namespace qvtr::sim
