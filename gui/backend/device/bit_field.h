#pragma once
// One field of a register as the register map describes it. The register view and the register
// controller share one object per field (fieldsByName and fieldsByRegister hold the same
// pointer), so a value split into a field is seen through either map.

#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace vrlgui {

struct BitField {
    QString description;
    QString name;
    bool isNonVolatile = false;  // copied from the owning register
    std::optional<int> lsb;
    std::optional<int> msb;
    bool advisableToConfigure = false;
    QMap<qint64, QString> enumNameByValue;
    QMap<QString, qint64> enumValueByName;
    int registerAddress = 0;
    std::optional<qint64> value;  // current value in the program, filled from the chip or a file
};

using BitFieldPtr = std::shared_ptr<BitField>;

}  // namespace vrlgui
