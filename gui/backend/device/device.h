#pragma once
// The program's description of the selected part: its DeviceInfo and its register map, read from
// the part's register-map file. A new part replaces the whole map.

#include "gui/backend/device/bit_field.h"
#include "gui/backend/device/device_info.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace vrlgui {

class Device {
public:
    DeviceInfo info = DeviceInfo::offlineDefault();
    QMap<QString, BitFieldPtr> fieldsByName;
    QMap<int, QString> fieldNameByOrder;
    QMap<int, QList<BitFieldPtr>> fieldsByRegister;  // fields of each register, in file order
    QList<int> registerAddresses;                    // in file order
    QMap<QString, int> registerAddressByName;
    QMap<int, QString> registerNameByAddress;
    QMap<int, int> registerSizeBits;
    QMap<int, bool> registerIsNonVolatile;
    QMap<int, bool> registerIsWritable;
    QMap<int, qint64> registerResetValue;

    // The enumerated name of the current value of the field "OSR", without " (default)".
    std::optional<QString> getFieldCurrentEnumeratedName() const;

    // Reads a register map and replaces the ten maps. The whole text is read and checked first:
    // on any failure (or an empty text, or a map without registers) the maps are left empty, the
    // reason is written to the debug output and false is answered.
    bool parseBitFieldsandPopulateDevice(const QString& text);

    // Empties the ten register maps.
    void clearRegisterMap();
};

}  // namespace vrlgui
