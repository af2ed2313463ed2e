/*
 * Turns the register map into plain RegisterRow values for the register view, without making any
 * widget. fieldRows walks the fields in display order, skips the hidden ones and builds each row
 * with fieldRow. That row is a drop-down when the field has enumerated names and a spin box
 * otherwise. registerRows makes one spin-box row per register address and takes its value from the
 * controller. fieldOfKey turns an editor's key back into its field, and largestValueOfBits sizes
 * every spin range.
 */
#include "gui/screens/registers/register_rows.h"

#include "gui/backend/device/device.h"
#include "gui/backend/registers/register_controller.h"

namespace vrlgui {

namespace {

// Used when registerSizeBits has no entry for an address, giving a range of 0 to 255.
constexpr int kDefaultRegisterBits = 8;

// Case-sensitive substring match, so a name such as "RESERVED_2" is hidden too.
bool isHiddenField(const QString& name) {
    return name.contains(QStringLiteral("RESERVED")) || name.contains(QStringLiteral("Unimplemented"));
}

// Enumerated names in the order of their values, each once.
QStringList enumeratedNames(const BitField& field) {
    // Names listed by value come first, but only those that also map back to a value. Any name
    // only in enumValueByName is added after them.
    QStringList names;
    for (const QString& name : field.enumNameByValue) {
        if (field.enumValueByName.contains(name) && !names.contains(name)) names.append(name);
    }
    for (auto it = field.enumValueByName.constBegin(); it != field.enumValueByName.constEnd(); ++it) {
        if (!names.contains(it.key())) names.append(it.key());
    }
    return names;
}

RegisterRow fieldRow(const Device& device, const QString& name) {
    // The tone and tooltip rules differ for DAC devices.
    const bool dac = device.info.family.deviceType == DeviceType::mdt_DAC;
    RegisterRow row;
    row.label = name;
    row.key = name + kKeySuffix;
    const BitFieldPtr field = fieldOfKey(device, row.key);
    row.labelToolTip = field ? field->description : QString();
    row.registerAddress = field ? field->registerAddress : -1;
    // A key that names no field counts as non-volatile.
    const bool nonVolatile = !field || field->isNonVolatile;
    const bool advisable = field && field->advisableToConfigure;
    // Non-volatile wins over advisable, but only on a DAC. Any other row keeps the normal tone.
    if (dac && nonVolatile) {
        row.tone = RegisterTone::nonVolatile;
    } else if (advisable) {
        row.tone = RegisterTone::advisable;
    }
    if (field && !field->enumNameByValue.isEmpty()) {
        row.kind = RegisterEditorKind::dropDown;
        row.items = enumeratedNames(*field);
        // Empty when the field has no value or its value has no name.
        row.valueName = field->value ? field->enumNameByValue.value(*field->value) : QString();
        if (dac) {
            row.rowToolTip = nonVolatile ? kMtpMemoryToolTip : kVolatileMemoryToolTip;
        } else {
            row.rowToolTip = advisable ? kAdvisableToolTip : kNotAdvisableToolTip;
        }
        return row;
    }
    row.kind = RegisterEditorKind::spinBox;
    // A missing msb or lsb counts as 0, giving 1 bit and a range of 0 to 1. For example, msb 7 and
    // lsb 4 give 4 bits and a largest value of 15.
    const int msb = field ? field->msb.value_or(0) : 0;
    const int lsb = field ? field->lsb.value_or(0) : 0;
    row.maxValue = largestValueOfBits(msb + 1 - lsb);
    const qint64 value = field ? field->value.value_or(0) : 0;
    // Negative values show as 0.
    row.value = value > 0 ? static_cast<uint64_t>(value) : 0;
    return row;
}

}  // namespace

uint64_t largestValueOfBits(int bits) {
    // Shifting a 64-bit value by 64 is undefined, so the full width is returned directly.
    if (bits <= 0) return 0;
    if (bits >= 64) return UINT64_MAX;
    return (uint64_t{1} << bits) - 1;
}

BitFieldPtr fieldOfKey(const Device& device, const QString& key) {
    // For example, "GAIN#Key" gives the name "GAIN". A key with no "#" is taken whole as the name.
    const qsizetype hash = key.indexOf(u'#');
    const QString name = hash < 0 ? key : key.left(hash);
    // A name holding "#" can never be found again from its key.
    if (hash >= 0 && key.mid(hash) != kKeySuffix) return nullptr;
    return device.fieldsByName.value(name);
}

std::vector<RegisterRow> fieldRows(const Device& device) {
    std::vector<RegisterRow> rows;
    // QMap iterates its keys in ascending order: the display order.
    for (auto it = device.fieldNameByOrder.constBegin(); it != device.fieldNameByOrder.constEnd(); ++it) {
        if (isHiddenField(it.value())) continue;
        rows.push_back(fieldRow(device, it.value()));
    }
    return rows;
}

std::vector<RegisterRow> registerRows(const Device& device, const RegisterController& controller) {
    const bool dac = device.info.family.deviceType == DeviceType::mdt_DAC;
    std::vector<RegisterRow> rows;
    // The rows follow the order of device.registerAddresses.
    for (int address : device.registerAddresses) {
        RegisterRow row;
        row.kind = RegisterEditorKind::registerSpinBox;
        row.label = QString::number(address);
        // An address with no name gives the key "#Key".
        const QString name = device.registerNameByAddress.value(address);
        row.labelToolTip = name;
        row.key = name + kKeySuffix;
        // The row's own address: a name that two registers share must not edit the other one.
        row.registerAddress = address;
        const bool nonVolatile = device.registerIsNonVolatile.value(address, false);
        row.tone = nonVolatile ? RegisterTone::nonVolatile : RegisterTone::normal;
        row.rowToolTip = dac && nonVolatile ? kMtpMemoryToolTip : kVolatileMemoryToolTip;
        const int bits = device.registerSizeBits.value(address, kDefaultRegisterBits);
        row.maxValue = largestValueOfBits(bits);
        // The value comes from the controller, which holds the register's value in the app.
        const std::int64_t value = controller.getRegValueFromApp(address);
        row.value = value > 0 ? static_cast<uint64_t>(value) : 0;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace vrlgui
