/*
 * Holds the selected part's register map in ten lookups that are replaced as a whole. A successful
 * read moves every map in from readRegisterMap's result, and a refused one empties them all, so no
 * mix of two parts' maps remains. It also names the OSR field's current value.
 */
#include "gui/backend/device/device.h"

#include "gui/backend/device/register_map.h"

#include <QDebug>

namespace vrlgui {

// Answers none when there is no OSR field, the field holds no value, or the value has no
// enumerated name. A name "256 (default)" comes back as "256".
std::optional<QString> Device::getFieldCurrentEnumeratedName() const {
    const BitFieldPtr field = fieldsByName.value(QStringLiteral("OSR"));
    if (!field || !field->value) return std::nullopt;
    const auto name = field->enumNameByValue.constFind(*field->value);
    if (name == field->enumNameByValue.cend()) return std::nullopt;
    QString text = *name;
    text.remove(QStringLiteral(" (default)"));
    return text;
}

void Device::clearRegisterMap() {
    fieldsByName.clear();
    fieldNameByOrder.clear();
    fieldsByRegister.clear();
    registerAddresses.clear();
    registerAddressByName.clear();
    registerNameByAddress.clear();
    registerSizeBits.clear();
    registerIsNonVolatile.clear();
    registerIsWritable.clear();
    registerResetValue.clear();
}

bool Device::parseBitFieldsandPopulateDevice(const QString& text) {
    RegisterMapReadResult result = readRegisterMap(text);
    // readRegisterMap lists refused fields only alongside a map, so these lines come only from a
    // read that is kept.
    for (const QString& line : result.refusedFields) {
        qDebug("Register map of %s: %s left out", qPrintable(info.partNumber), qPrintable(line));
    }
    if (!result.map) {
        // Never keep another part's map: the new part then shows no registers.
        clearRegisterMap();
        qDebug("Register map of %s not read: %s", qPrintable(info.partNumber), qPrintable(result.error));
        return false;
    }
    RegisterMap& map = *result.map;
    fieldsByName = std::move(map.fieldsByName);
    fieldNameByOrder = std::move(map.fieldNameByOrder);
    fieldsByRegister = std::move(map.fieldsByRegister);
    registerAddresses = std::move(map.registerAddresses);
    registerAddressByName = std::move(map.registerAddressByName);
    registerNameByAddress = std::move(map.registerNameByAddress);
    registerSizeBits = std::move(map.registerSizeBits);
    registerIsNonVolatile = std::move(map.registerIsNonVolatile);
    registerIsWritable = std::move(map.registerIsWritable);
    registerResetValue = std::move(map.registerResetValue);
    return true;
}

}  // namespace vrlgui
