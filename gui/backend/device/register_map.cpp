/*
 * Parses a register-map XML text into the ten RegisterMap lookups. readRegisterMap runs a fresh
 * Reader, which walks the root, groups and registers by element position and reads each register's
 * attributes and then its fields into shared BitField objects. Through one read the Reader carries
 * the map being built, the refused-field lines, the error and two counters. A malformed register
 * stops the read with an error and no map; a malformed field is only left out and named.
 */
#include "gui/backend/device/register_map.h"

#include "gui/backend/device/strict_integer.h"
#include "gui/backend/device/xml_node.h"

#include <climits>

namespace vrlgui {
namespace {

// These are the positions of a register's child elements. The reset value counts only when a sixth
// child follows it.
constexpr int kAddressPosition = 0;
constexpr int kNamePosition = 1;
constexpr int kSizePosition = 2;
constexpr int kAccessPosition = 3;
constexpr int kResetPosition = 4;
constexpr int kMinRegisterChildren = 4;

// A name counts as non-volatile when it contains NVM_, NV_ or _NV anywhere, as NV_CTRL or CFG_NV
// do.
bool isNonVolatileName(const QString& name) {
    return name.contains(QStringLiteral("NVM_")) || name.contains(QStringLiteral("NV_")) ||
           name.contains(QStringLiteral("_NV"));
}

struct BitRange {
    int msb = 0;
    int lsb = 0;
};

// "[msb:lsb]"; none when either side is no integer.
std::optional<BitRange> parseBitRange(const QString& text) {
    // Splits at the first colon and strips '[' before it and ']' after it. "[7:4]" gives msb 7 and
    // lsb 4, and "7:4" reads the same.
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) return std::nullopt;
    QString before = text.left(colon);
    QString after = text.mid(colon + 1);
    before.remove(u'[');
    after.remove(u']');
    const std::optional<qint64> msb = parseStrictInteger(before);
    const std::optional<qint64> lsb = parseStrictInteger(after);
    if (!msb || !lsb || *msb > INT_MAX || *lsb > INT_MAX) return std::nullopt;
    return BitRange{static_cast<int>(*msb), static_cast<int>(*lsb)};
}

class Reader {
public:
    RegisterMapReadResult read(const QString& text) {
        RegisterMapReadResult result;
        if (text.trimmed().isEmpty()) {
            result.error = QStringLiteral("the register map is empty");
            return result;
        }
        XmlReadResult tree = readXmlTree(text);
        if (!tree.root) {
            result.error = QStringLiteral("the register map is no well-formed XML: ") + tree.error;
            return result;
        }
        // The groups sit in the root's last child element, whatever its name.
        const XmlNode* container = tree.root->lastChildElement();
        // White space between the tags is kept as text nodes: only elements count.
        if (container == nullptr || !container->hasChildElements()) {
            result.error = QStringLiteral("the register map has no register groups");
            return result;
        }
        for (const XmlNode* group : container->childElements()) {
            // A group with no child elements is skipped; otherwise its last child element holds
            // the registers.
            if (!group->hasChildElements()) continue;
            const XmlNode* registers = group->lastChildElement();
            for (const XmlNode* reg : registers->childElements()) {
                if (!reg->hasChildElements()) continue;
                // The first bad register ends the read. The partly built map_ is dropped, since
                // result.map stays empty.
                if (!readRegister(*reg)) {
                    result.error = error_;
                    return result;
                }
            }
        }
        // Groups that hold nothing would read as a part with registers but none to show.
        if (map_.registerAddresses.isEmpty()) {
            result.error = QStringLiteral("the register map has no registers");
            return result;
        }
        result.map = std::move(map_);
        result.refusedFields = std::move(refused_);
        return result;
    }

private:
    struct RegisterContext {
        int address = 0;
        QString name;
        int sizeBits = 0;
        bool nonVolatile = false;
        qint64 resetValue = 0;
    };

    bool refuseRegister(const QString& where, const QString& why) {
        error_ = QStringLiteral("register ") + where + QStringLiteral(": ") + why;
        return false;
    }

    bool readRegister(const XmlNode& reg) {
        const QList<const XmlNode*> children = reg.childElements();
        // This is the label for messages: the trimmed name when there is one, else "#n", with n
        // the number of registers accepted so far, such as "#3".
        const QString where = children.size() > kNamePosition
                                  ? children[kNamePosition]->textContent().trimmed()
                                  : QStringLiteral("#") + QString::number(map_.registerAddresses.size());
        if (children.size() < kMinRegisterChildren) {
            return refuseRegister(where, QStringLiteral("needs address, name, size and access"));
        }
        const std::optional<qint64> address = parseStrictInteger(children[kAddressPosition]->textContent());
        if (!address || *address > INT_MAX) {
            return refuseRegister(where, QStringLiteral("the address is no integer"));
        }
        const std::optional<qint64> size = parseStrictInteger(children[kSizePosition]->textContent());
        // Only 1 to 32 bits pass; a size of 0 or 64 refuses the register.
        if (!size || *size < 1 || *size > kMaxRegisterBits) {
            return refuseRegister(where, QStringLiteral("the size must be 1 to 32 bits"));
        }
        qint64 resetValue = 0;
        // With five children the fifth is the field list, so only a sixth child makes room for a
        // reset value.
        if (children.size() > kResetPosition + 1) {
            const std::optional<qint64> reset = parseStrictInteger(children[kResetPosition]->textContent());
            if (!reset) return refuseRegister(where, QStringLiteral("the reset value is no integer"));
            resetValue = *reset;
        }
        RegisterContext context;
        context.address = static_cast<int>(*address);
        // The name is stored untrimmed, unlike the label, so the maps key registers by the
        // element's raw text.
        context.name = children[kNamePosition]->textContent();
        context.sizeBits = static_cast<int>(*size);
        context.nonVolatile = isNonVolatileName(context.name);
        context.resetValue = resetValue;

        // A repeated address overwrites the earlier register in every address-keyed map, but it is
        // appended to registerAddresses a second time.
        map_.registerAddressByName.insert(context.name, context.address);
        map_.registerNameByAddress.insert(context.address, context.name);
        map_.registerIsNonVolatile.insert(context.address, context.nonVolatile);
        map_.registerSizeBits.insert(context.address, context.sizeBits);
        map_.registerIsWritable.insert(context.address,
                                       children[kAccessPosition]->textContent().contains(QStringLiteral("read-write")));
        map_.registerAddresses.append(context.address);

        const XmlNode* fieldList = children.last();
        // A field list with no child nodes at all makes the register one field spanning its bits,
        // keyed by the register name; a size of 8 gives bits 7 to 0.
        if (!fieldList->hasChildNodes()) {
            auto whole = std::make_shared<BitField>();
            whole->name = context.name;
            whole->lsb = 0;
            whole->msb = context.sizeBits - 1;
            addField(context, context.name, std::nullopt, std::move(whole));
            return true;
        }
        for (const XmlNode* field : fieldList->childElements()) {
            // Only field elements that have child elements are read; the others are skipped
            // without a refusal line.
            if (field->hasChildElements()) readField(context, *field);
        }
        return true;
    }

    void refuseField(const RegisterContext& context, const QString& field, const QString& why) {
        refused_.append(QStringLiteral("register ") + context.name + QStringLiteral(", field ") + field +
                        QStringLiteral(": ") + why);
    }

    void readField(const RegisterContext& context, const XmlNode& node) {
        auto field = std::make_shared<BitField>();
        // The key is the text of the field's first child element, which may differ from its name
        // element. fieldsByName and the refusal lines use the key.
        const QString key = node.childElements().first()->textContent();
        if (const XmlNode* name = node.firstChildElement(QStringLiteral("name"))) {
            field->name = name->textContent();
        }
        if (const XmlNode* range = node.firstChildElement(QStringLiteral("bitRange"))) {
            const std::optional<BitRange> bits = parseBitRange(range->textContent());
            if (!bits) return refuseField(context, key, QStringLiteral("the bit range is not [msb:lsb]"));
            // For an 8-bit register, "[7:0]" passes, while "[8:0]", "[3:5]" and a negative lsb are
            // refused. A field without a bitRange keeps msb and lsb empty.
            if (bits->lsb < 0 || bits->lsb > bits->msb || bits->msb >= context.sizeBits) {
                return refuseField(context, key,
                                   QStringLiteral("the bit range lies outside the register's ") +
                                       QString::number(context.sizeBits) + QStringLiteral(" bits"));
            }
            field->msb = bits->msb;
            field->lsb = bits->lsb;
        }
        if (const XmlNode* description = node.firstChildElement(QStringLiteral("description"))) {
            field->description = description->textContent();
        }
        field->advisableToConfigure = node.firstChildElement(QStringLiteral("advisableToConfigure")) != nullptr;
        std::optional<int> order;
        if (const XmlNode* orderNode = node.firstChildElement(QStringLiteral("order"))) {
            const std::optional<qint64> value = parseStrictInteger(orderNode->textContent());
            if (!value || *value > INT_MAX) {
                return refuseField(context, key, QStringLiteral("the order is no integer"));
            }
            order = static_cast<int>(*value);
        }
        // Enumerated values come from the field's last child element. An entry without a non-empty
        // name is skipped, and one without a value element gets 0. A repeated name or value
        // replaces the earlier pairing in its map.
        for (const XmlNode* entry : node.lastChildElement()->childElements()) {
            const XmlNode* entryName = entry->firstChildElement(QStringLiteral("name"));
            if (entryName == nullptr || entryName->textContent().isEmpty()) continue;
            qint64 value = 0;
            if (const XmlNode* valueNode = entry->firstChildElement(QStringLiteral("value"))) {
                const std::optional<qint64> parsed = parseStrictInteger(valueNode->textContent());
                if (!parsed) {
                    // One bad value drops the whole field, including the entries already read.
                    return refuseField(
                        context, key,
                        QStringLiteral("the value of ") + entryName->textContent() + QStringLiteral(" is no integer"));
                }
                value = *parsed;
            }
            field->enumNameByValue.insert(value, entryName->textContent());
            field->enumValueByName.insert(entryName->textContent(), value);
        }
        addField(context, key, order, std::move(field));
    }

    void addField(const RegisterContext& context, QString key, std::optional<int> order, BitFieldPtr field) {
        // A running number is taken for every field, even one with an explicit order. Unordered
        // fields thus get 500, 501 and so on, with gaps where ordered fields used a number.
        const int running = nextOrder_++;
        field->registerAddress = context.address;
        field->isNonVolatile = context.nonVolatile;
        // The counter runs over the whole read, so two keys "Unimplemented" become
        // "Unimplemented#1" and "Unimplemented#2". Any other repeated key replaces the earlier
        // field in fieldsByName, while both fields stay in fieldsByRegister.
        if (key.contains(QStringLiteral("Unimplemented"))) {
            // Every unimplemented field keeps its own entry.
            key += QStringLiteral("#") + QString::number(++unimplemented_);
        }
        map_.fieldsByRegister[context.address].append(field);
        // The map is keyed by the explicit or running order. A repeated order keeps only the last
        // field's name, and the stored name is the name element's text, not the key.
        map_.fieldNameByOrder.insert(order.value_or(running), field->name);
        map_.fieldsByName.insert(key, field);
        // The reset value is written per field, so a register with no added field gets no reset
        // entry.
        map_.registerResetValue.insert(context.address, context.resetValue);
    }

    RegisterMap map_;
    QStringList refused_;
    QString error_;
    int nextOrder_ = kFirstUnorderedField;
    int unimplemented_ = 0;
};

}  // namespace

// A fresh Reader serves each call, so no map, counter or refusal carries over between reads.
RegisterMapReadResult readRegisterMap(const QString& text) { return Reader().read(text); }

}  // namespace vrlgui
