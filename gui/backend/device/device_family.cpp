/*
 * Maps operation modes and converter types to and from the library's numbers, builds a family, and
 * supplies the mode list and the mode names in both directions. The name maps are function-local
 * statics built on first use. The name-to-mode map is derived from the mode-to-name map, so the
 * two cannot disagree.
 */
#include "gui/backend/device/device_family.h"

namespace vrlgui {

OperationMode operationModeFromIndex(long long index) {
    // 0 and any number outside 1 to 3 give dop_unknown; for example, 7 gives dop_unknown.
    switch (index) {
        case 1: return OperationMode::dop_mcu_sim;
        case 2: return OperationMode::dop_fw_acq_spi;
        case 3: return OperationMode::dop_gen_spi;
        default: return OperationMode::dop_unknown;
    }
}

DeviceType deviceTypeFromIndex(long long index) {
    // 0, 3 and any other number give mdt_SAR_ADC, so mdt_typesNo never comes from a number.
    switch (index) {
        case 1: return DeviceType::mdt_DS_ADC;
        case 2: return DeviceType::mdt_DAC;
        default: return DeviceType::mdt_SAR_ADC;
    }
}

// The enumerators carry the library's numbers, so the cast is the index: dop_gen_spi gives 3.
int indexOf(OperationMode mode) { return static_cast<int>(mode); }
int indexOf(DeviceType type) { return static_cast<int>(type); }

DeviceFamily::DeviceFamily(QList<OperationMode> modes, OperationMode current, QString familyName, DeviceType type)
    : opModes(std::move(modes)), opMode(current), name(std::move(familyName)), deviceType(type) {}

QList<OperationMode> DeviceFamily::allOpModes() {
    return {OperationMode::dop_unknown, OperationMode::dop_mcu_sim, OperationMode::dop_fw_acq_spi,
            OperationMode::dop_gen_spi};
}

const QMap<OperationMode, QString>& DeviceFamily::opModeNames() {
    static const QMap<OperationMode, QString> names{
        {OperationMode::dop_unknown, QStringLiteral("No operation mode")},
        {OperationMode::dop_mcu_sim, QStringLiteral("MCU Simulation")},
        {OperationMode::dop_fw_acq_spi, QStringLiteral("FW Data Acq. via SPI")},
        {OperationMode::dop_gen_spi, QStringLiteral("Data Exch. via Generic SPI")},
    };
    return names;
}

const QMap<QString, OperationMode>& DeviceFamily::opModeIdByNames() {
    static const QMap<QString, OperationMode> ids = [] {
        QMap<QString, OperationMode> reverse;
        const QMap<OperationMode, QString>& names = opModeNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it) reverse.insert(it.value(), it.key());
        return reverse;
    }();
    return ids;
}

}  // namespace vrlgui
