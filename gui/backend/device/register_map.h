#pragma once
// The ten maps of a part's register map, and the reader that builds them from a register-map
// file. The file is read by element position, not name, for the outer levels and for the
// register attributes:
//   root element -> its last child element holds the groups -> each group's last child element
//   holds the registers -> a register's children are address, name, size in bits, access,
//   reset value (optional) and, last, its field list -> a field's children are found by name
//   (name, bitRange, description, advisableToConfigure, order) and its last child holds the
//   enumerated values.

#include "gui/backend/device/bit_field.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace vrlgui {

struct RegisterMap {
    QMap<QString, BitFieldPtr> fieldsByName;
    QMap<int, QString> fieldNameByOrder;
    QMap<int, QList<BitFieldPtr>> fieldsByRegister;
    QList<int> registerAddresses;
    QMap<QString, int> registerAddressByName;
    QMap<int, QString> registerNameByAddress;
    QMap<int, int> registerSizeBits;
    QMap<int, bool> registerIsNonVolatile;
    QMap<int, bool> registerIsWritable;
    QMap<int, qint64> registerResetValue;
};

inline constexpr int kFirstUnorderedField = 500;
inline constexpr int kMaxRegisterBits = 32;

struct RegisterMapReadResult {
    std::optional<RegisterMap> map;  // none when the document was refused
    QString error;                   // why the document was refused
    QStringList refusedFields;       // one line per field that was left out
};

// Reads the whole text before answering: a document that does not parse, has no groups or a
// malformed register gives no map. A field with a bad bit range, order or enumerated value is
// left out and named in refusedFields.
RegisterMapReadResult readRegisterMap(const QString& text);

}  // namespace vrlgui
