#pragma once
// The family of the selected part: its operation modes, the board's current mode and the kind of
// converter. The enumerations cross the library boundary as their index, which is the library's
// own number.

#include <QList>
#include <QMap>
#include <QString>

namespace vrlgui {

enum class OperationMode { dop_unknown = 0, dop_mcu_sim = 1, dop_fw_acq_spi = 2, dop_gen_spi = 3 };

enum class DeviceType { mdt_SAR_ADC = 0, mdt_DS_ADC = 1, mdt_DAC = 2, mdt_typesNo = 3 };

// The library's number of a mode or type; unknown numbers give dop_unknown / mdt_SAR_ADC.
OperationMode operationModeFromIndex(long long index);
DeviceType deviceTypeFromIndex(long long index);
int indexOf(OperationMode mode);
int indexOf(DeviceType type);

struct DeviceFamily {
    QList<OperationMode> opModes;
    // Kept equal to the board's mode by the settings poll.
    OperationMode opMode = OperationMode::dop_unknown;
    QString name;
    DeviceType deviceType = DeviceType::mdt_SAR_ADC;

    DeviceFamily() = default;
    DeviceFamily(QList<OperationMode> modes, OperationMode current, QString familyName, DeviceType type);

    bool isGenericSpi() const { return opMode == OperationMode::dop_gen_spi; }

    // All four modes in index order, as a rebuilt family lists them.
    static QList<OperationMode> allOpModes();
    // "No operation mode", "MCU Simulation", "FW Data Acq. via SPI", "Data Exch. via Generic SPI".
    static const QMap<OperationMode, QString>& opModeNames();
    static const QMap<QString, OperationMode>& opModeIdByNames();
};

}  // namespace vrlgui
