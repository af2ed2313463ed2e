// What the register view shows, worked out from the register map without any widget: one row per
// shown bit field (field view) or per register (register view), with its label, editor kind,
// value, range, tooltips and status colour.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "gui/backend/device/bit_field.h"

namespace vrlgui {

class Device;
class RegisterController;

enum class RegisterEditorKind { dropDown, spinBox, registerSpinBox };

// The status colour of an editor: its border or its "-" and "+" signs.
enum class RegisterTone { normal, advisable, nonVolatile };

struct RegisterRow {
    RegisterEditorKind kind = RegisterEditorKind::spinBox;
    QString label;
    QString labelToolTip;
    QString key;         // the field or register name followed by "#Key"
    QString rowToolTip;  // "" when the row has none
    RegisterTone tone = RegisterTone::normal;
    int registerAddress = -1;  // the register a save writes; -1 when unknown
    // Drop-down rows
    QString valueName;  // "" when the value has no name
    QStringList items;
    // Spin-box rows
    uint64_t value = 0;
    uint64_t maxValue = 0;
};

inline const QString kKeySuffix = QStringLiteral("#Key");
inline const QString kMtpMemoryToolTip = QStringLiteral(
    "This is MTP memory. Please modify and save only in case of necessity! There is a limited number of writes "
    "to this memory.");
inline const QString kVolatileMemoryToolTip = QStringLiteral("This is volatile memory.");
inline const QString kAdvisableToolTip = QStringLiteral("This field is recommended for modification!");
inline const QString kNotAdvisableToolTip =
    QStringLiteral("This field is not recommended for modification in current setup!");

// Field rows in display order, without reserved and unimplemented fields.
std::vector<RegisterRow> fieldRows(const Device& device);
// Register rows in map order, each with the value composed from its fields.
std::vector<RegisterRow> registerRows(const Device& device, const RegisterController& controller);

// The field an editor key names: the text up to the first "#"; none when no field has that name.
BitFieldPtr fieldOfKey(const Device& device, const QString& key);

// 2 to the power of bits, minus 1, for 0 to 64 bits; 0 for fewer.
uint64_t largestValueOfBits(int bits);

}  // namespace vrlgui
