// Reading register maps: element positions, field rules, enumerations, and what a malformed map
// or a missing file leaves behind.
#include "gui/backend/device/device.h"
#include "gui/backend/device/register_map_file.h"
#include "gui/backend/device/strict_integer.h"

#include <QtTest>

using namespace vrlgui;

namespace {

// Two groups; the first holds a non-volatile register with an empty field list, a register with
// fields and enumerations, and one whose field list holds only text.
const char* const kFixtureMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<device>
  <name>TQD824R</name>
  <!-- the groups -->
  <groups>
    <group>
      <name>Config</name>
      <registers>
        <register>
          <address>0x10</address>
          <name>NVM_CFG</name>
          <size>8</size>
          <access>read-write</access>
          <resetValue>0x5A</resetValue>
          <fields></fields>
        </register>
        <register>
          <address>2</address>
          <name>CONFIG1</name>
          <size> 8 </size>
          <access>read-only</access>
          <resetValue>0</resetValue>
          <fields>
            <field>
              <name>OSR</name>
              <bitRange>[5:3]</bitRange>
              <description>Oversampling &amp; ratio</description>
              <advisableToConfigure/>
              <order>3</order>
              <enumeratedValues>
                <enumeratedValue><name>256 (default)</name><value>0</value></enumeratedValue>
                <enumeratedValue><name>512</name><value>0x1</value><note>x</note></enumeratedValue>
                <enumeratedValue><name></name><value>5</value></enumeratedValue>
                <enumeratedValue><name>none</name></enumeratedValue>
              </enumeratedValues>
            </field>
            <field>
              <name>Unimplemented</name>
              <bitRange>[7:6]</bitRange>
              <enumeratedValues/>
            </field>
            <field>
              <name>Unimplemented</name>
              <bitRange>[2:2]</bitRange>
              <enumeratedValues/>
            </field>
            <field>
              <name>CLK</name>
              <enumeratedValues/>
            </field>
          </fields>
        </register>
        <register>
          <address>3</address>
          <name>STATUS</name>
          <size>8</size>
          <access></access>
          <resetValue>0</resetValue>
          <fields>no fields here</fields>
        </register>
      </registers>
    </group>
    <group><name>Empty</name><registers/></group>
    <group>
      <name>Id</name>
      <registers>
        <register>
          <address>0xE</address>
          <name>CHIP_ID</name>
          <size>16</size>
          <access>read-only</access>
          <fields/>
        </register>
      </registers>
    </group>
  </groups>
</device>
)";

// Builds a map with one group holding one register whose children come in the order address, name,
// size, access, resetValue, fields. The outer tags (d, g, n) differ from the fixture's device,
// groups and name, and the parse tests below still accept such maps, so elements are told apart by
// position rather than by tag name.
QString registerXml(const QString& address, const QString& size, const QString& fields,
                    const QString& reset = QStringLiteral("0")) {
    return QStringLiteral("<d><g><group><n>G</n><registers><register><address>") + address +
           QStringLiteral("</address><name>R</name><size>") + size +
           QStringLiteral("</size><access>read-write</access><resetValue>") + reset +
           QStringLiteral("</resetValue><fields>") + fields +
           QStringLiteral("</fields></register></registers></group></g></d>");
}

// The third child, an empty e element, sits where the fixture has its enumeratedValues list, so
// each built field has name, bitRange and an empty enumeration list.
QString fieldXml(const QString& name, const QString& range) {
    return QStringLiteral("<field><name>") + name + QStringLiteral("</name><bitRange>") + range +
           QStringLiteral("</bitRange><e/></field>");
}

}  // namespace

class RegisterMapTest : public QObject {
    Q_OBJECT

private:
    // Parses the fixture into a fresh Device and returns it by value, so each slot works on its
    // own copy. qFatal ends the whole run if the fixture is refused, since every slot that calls
    // this depends on it.
    Device fixture() {
        Device device;
        if (!device.parseBitFieldsandPopulateDevice(QString::fromUtf8(kFixtureMap))) {
            qFatal("fixture map refused");
        }
        return device;
    }

private slots:
    // Addresses come out in document order across groups, and the empty group adds nothing. Access
    // "read-write" gives true, while "read-only" gives false. An empty access element still
    // creates an entry for register 3, with the value false. Only NVM_CFG is expected to be
    // non-volatile.
    void registersInFileOrderWithTheirAttributes() {
        const Device device = fixture();
        QCOMPARE(device.registerAddresses, (QList<int>{0x10, 2, 3, 0xE}));
        QCOMPARE(device.registerAddressByName.value(QStringLiteral("CONFIG1")), 2);
        QCOMPARE(device.registerNameByAddress.value(0xE), QStringLiteral("CHIP_ID"));
        QCOMPARE(device.registerSizeBits.value(0xE), 16);
        QCOMPARE(device.registerSizeBits.value(2), 8);
        QVERIFY(device.registerIsWritable.value(0x10));
        QVERIFY(!device.registerIsWritable.value(2));
        QVERIFY(device.registerIsWritable.contains(3));
        QVERIFY(!device.registerIsWritable.value(3));
        QVERIFY(device.registerIsNonVolatile.value(0x10));
        QVERIFY(!device.registerIsNonVolatile.value(2));
    }

    // An empty field list yields one field that spans the whole register and takes the register's
    // name: size 8 gives msb 7 and lsb 0. The reset value 0x5A is read as 90. The field carries
    // the register's non-volatile flag and has no description or enumerations.
    void emptyFieldListGivesOneWholeRegisterField() {
        const Device device = fixture();
        const QList<BitFieldPtr> fields = device.fieldsByRegister.value(0x10);
        QCOMPARE(fields.size(), 1);
        const BitFieldPtr field = fields.first();
        QCOMPARE(field->name, QStringLiteral("NVM_CFG"));
        QCOMPARE(field->msb, std::optional<int>(7));
        QCOMPARE(field->lsb, std::optional<int>(0));
        QVERIFY(field->isNonVolatile);
        QCOMPARE(field->registerAddress, 0x10);
        QVERIFY(field->description.isEmpty());
        QVERIFY(field->enumNameByValue.isEmpty());
        QCOMPARE(device.registerResetValue.value(0x10), qint64{90});
        QCOMPARE(device.fieldsByName.value(QStringLiteral("NVM_CFG")), field);
        // A register whose fifth child is its field list has reset value 0.
        QCOMPARE(device.registerResetValue.value(0xE), qint64{0});
    }

    // The bitRange [5:3] gives msb 5 and lsb 3, and &amp; decodes to &. advisableToConfigure is
    // set by the mere presence of its empty element. The enumerations show three rules: an entry
    // with no value counts as 0, the later entry wins in enumNameByValue while both names stay in
    // enumValueByName, and the empty-named entry for 5 is dropped from both maps.
    void fieldsWithRangesDescriptionsAndEnumerations() {
        const Device device = fixture();
        const BitFieldPtr osr = device.fieldsByName.value(QStringLiteral("OSR"));
        QVERIFY(osr);
        QCOMPARE(osr->msb, std::optional<int>(5));
        QCOMPARE(osr->lsb, std::optional<int>(3));
        QCOMPARE(osr->description, QStringLiteral("Oversampling & ratio"));
        QVERIFY(osr->advisableToConfigure);
        QCOMPARE(osr->registerAddress, 2);
        QCOMPARE(osr->enumNameByValue,
                 (QMap<qint64, QString>{{0, QStringLiteral("none")}, {1, QStringLiteral("512")}}));
        QCOMPARE(osr->enumValueByName.value(QStringLiteral("256 (default)"), -1), qint64{0});
        QCOMPARE(osr->enumValueByName.value(QStringLiteral("none"), -1), qint64{0});
        QVERIFY(!osr->enumValueByName.contains(QString()));
        // CLK has no bitRange, so it is kept with both bounds empty. It still counts as one of
        // register 2's four fields, which stay in file order with OSR first.
        const BitFieldPtr clk = device.fieldsByName.value(QStringLiteral("CLK"));
        QVERIFY(clk);
        QVERIFY(!clk->msb && !clk->lsb);
        QVERIFY(!clk->advisableToConfigure);
        QCOMPARE(device.fieldsByRegister.value(2).size(), 4);
        QCOMPARE(device.fieldsByRegister.value(2).first(), osr);
    }

    // A field list holding only text gives register 3 no field entry. Its reset value of 0 is not
    // stored either, yet its address is still listed.
    void textOnlyFieldListGivesNoFields() {
        const Device device = fixture();
        QVERIFY(!device.fieldsByRegister.contains(3));
        QVERIFY(!device.registerResetValue.contains(3));
        QVERIFY(device.registerAddresses.contains(3));
    }

    // The two fields share the name Unimplemented, but counting keys that contain the name finds
    // 2. So fieldsByName keeps each one under its own key rather than letting the second replace
    // the first.
    void unimplementedFieldsEachKeepTheirEntry() {
        const Device device = fixture();
        int unimplemented = 0;
        for (const QString& key : device.fieldsByName.keys()) {
            if (key.contains(QStringLiteral("Unimplemented"))) ++unimplemented;
        }
        QCOMPARE(unimplemented, 2);
    }

    void fieldsWithoutOrderAreNumberedFrom500AcrossTheFile() {
        const Device device = fixture();
        // NVM_CFG 500, OSR has order 3 (counter 501), two Unimplemented 502 and 503, CLK 504,
        // CHIP_ID 505.
        QCOMPARE(device.fieldNameByOrder.value(500), QStringLiteral("NVM_CFG"));
        QCOMPARE(device.fieldNameByOrder.value(3), QStringLiteral("OSR"));
        // fieldNameByOrder holds plain names, so both 502 and 503 resolve to the same text.
        QCOMPARE(device.fieldNameByOrder.value(502), QStringLiteral("Unimplemented"));
        QCOMPARE(device.fieldNameByOrder.value(504), QStringLiteral("CLK"));
        QCOMPARE(device.fieldNameByOrder.value(505), QStringLiteral("CHIP_ID"));
        QVERIFY(!device.fieldNameByOrder.contains(501));
    }

    // The method takes no argument, and its result follows OSR's value. Before any value is set it
    // returns nullopt. Value 0 gives "none", the later of the two entries for 0. The pointers from
    // fieldsByRegister and fieldsByName are the same object, so a write through either one is
    // seen. A value of 7 has no enumeration and gives nullopt.
    void currentEnumeratedNameOfOsr() {
        Device device = fixture();
        QCOMPARE(device.getFieldCurrentEnumeratedName(), std::nullopt);
        device.fieldsByRegister.value(2).first()->value = 0;
        QCOMPARE(device.getFieldCurrentEnumeratedName(), std::optional<QString>(QStringLiteral("none")));
        device.fieldsByName.value(QStringLiteral("OSR"))->value = 1;
        QCOMPARE(device.getFieldCurrentEnumeratedName(), std::optional<QString>(QStringLiteral("512")));
        device.fieldsByName.value(QStringLiteral("OSR"))->value = 7;
        QCOMPARE(device.getFieldCurrentEnumeratedName(), std::nullopt);
    }

    // Each row must be refused as a whole. Size 0 and size 33 fail while 8, 16 and 24 pass
    // elsewhere. Trailing text, a sign, a bad hex digit, a register of only three children, and a
    // size given through a DTD entity all count as malformed.
    void malformedMapsLeaveEmptyMaps_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty text") << QString();
        QTest::newRow("blank text") << QStringLiteral("  \n ");
        QTest::newRow("not XML") << QStringLiteral("<d><g>");
        QTest::newRow("container without child nodes") << QStringLiteral("<d><g/></d>");
        QTest::newRow("groups of white space only")
            << QStringLiteral("<device><name>X</name><groups> </groups></device>");
        QTest::newRow("groups with empty register lists")
            << QStringLiteral("<d><g>\n <group><n>G</n><rs>\n  </rs></group>\n <group><n>H</n><rs/></group>\n</g></d>");
        QTest::newRow("group without register list") << QStringLiteral("<d><g><group>\n</group></g></d>");
        QTest::newRow("address not an integer") << registerXml(QStringLiteral("0x1G"), QStringLiteral("8"), QString());
        QTest::newRow("address with a sign") << registerXml(QStringLiteral("-1"), QStringLiteral("8"), QString());
        QTest::newRow("size 0") << registerXml(QStringLiteral("1"), QStringLiteral("0"), QString());
        QTest::newRow("size 33") << registerXml(QStringLiteral("1"), QStringLiteral("33"), QString());
        QTest::newRow("size with text") << registerXml(QStringLiteral("1"), QStringLiteral("8 bits"), QString());
        QTest::newRow("reset value not an integer")
            << registerXml(QStringLiteral("1"), QStringLiteral("8"), QString(), QStringLiteral("x"));
        QTest::newRow("register of three children")
            << QStringLiteral("<d><g><group><n/><rs><r><a>1</a><b>R</b><c>8</c></r></rs></group></g></d>");
        QTest::newRow("entity declaration") << QStringLiteral(
            "<!DOCTYPE d [<!ENTITY x \"8\">]><d><g><group><n/><rs><r><a>1</a>"
            "<b>R</b><c>&x;</c><e>read-write</e><f/></r></rs></group></g></d>");
    }
    // Starting from the filled fixture rather than an empty Device shows that a refused parse
    // clears all ten maps. It does not leave the earlier contents behind. Each refusal must also
    // log a message that matches "not read".
    void malformedMapsLeaveEmptyMaps() {
        QFETCH(QString, text);
        Device device = fixture();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("not read")));
        QVERIFY(!device.parseBitFieldsandPopulateDevice(text));
        QVERIFY(device.registerAddresses.isEmpty());
        QVERIFY(device.fieldsByName.isEmpty());
        QVERIFY(device.fieldsByRegister.isEmpty());
        QVERIFY(device.fieldNameByOrder.isEmpty());
        QVERIFY(device.registerSizeBits.isEmpty());
        QVERIFY(device.registerResetValue.isEmpty());
        QVERIFY(device.registerIsWritable.isEmpty());
        QVERIFY(device.registerNameByAddress.isEmpty());
        QVERIFY(device.registerAddressByName.isEmpty());
        QVERIFY(device.registerIsNonVolatile.isEmpty());
    }

    // Each range is invalid for an 8-bit register. For example, [8:0] names bit 8, but the highest
    // bit is 7.
    void badFieldsAreLeftOutAndTheRestKept_data() {
        QTest::addColumn<QString>("range");
        QTest::newRow("msb beyond the size") << QStringLiteral("[8:0]");
        QTest::newRow("lsb above msb") << QStringLiteral("[1:2]");
        QTest::newRow("no colon") << QStringLiteral("[7]");
        QTest::newRow("not an integer") << QStringLiteral("[a:0]");
        QTest::newRow("negative lsb") << QStringLiteral("[3:-1]");
    }
    // BAD comes before GOOD, so a bad field is skipped with a debug message, and parsing then goes
    // on to the next field. The parse still succeeds, and the register keeps GOOD as its only
    // field.
    void badFieldsAreLeftOutAndTheRestKept() {
        QFETCH(QString, range);
        Device device;
        const QString text = registerXml(
            QStringLiteral("4"), QStringLiteral("8"),
            fieldXml(QStringLiteral("BAD"), range) + fieldXml(QStringLiteral("GOOD"), QStringLiteral("[7:0]")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("field BAD.*left out")));
        QVERIFY(device.parseBitFieldsandPopulateDevice(text));
        QCOMPARE(device.fieldsByRegister.value(4).size(), 1);
        QVERIFY(!device.fieldsByName.contains(QStringLiteral("BAD")));
        QCOMPARE(device.fieldsByName.value(QStringLiteral("GOOD"))->msb, std::optional<int>(7));
        QCOMPARE(device.registerAddresses, QList<int>{4});
    }

    // Every staged map must parse, hold at least one register, and give each register a field
    // entry, because an empty field list still yields one whole-register field. The file count is
    // pinned at 39, so adding or removing a map changes this test. The TQD824R map is then checked
    // in detail; for example, OSR set to 3 reads back as "256".
    void shippedMapsReadCleanly() {
        const QDir maps(QStringLiteral(VRL_STAGE_DIR "/devices"));
        const QStringList files = maps.entryList({QStringLiteral("*.xml")}, QDir::Files);
        QCOMPARE(files.size(), 39);
        for (const QString& name : files) {
            QFile file(maps.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            Device device;
            QVERIFY2(device.parseBitFieldsandPopulateDevice(QString::fromUtf8(file.readAll())), qPrintable(name));
            QVERIFY2(!device.registerAddresses.isEmpty(), qPrintable(name));
            for (int address : device.registerAddresses) {
                QVERIFY2(device.fieldsByRegister.contains(address), qPrintable(name));
            }
        }
        Device ds;
        QFile file(maps.filePath(QStringLiteral("TQD824R.xml")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(ds.parseBitFieldsandPopulateDevice(QString::fromUtf8(file.readAll())));
        QCOMPARE(ds.registerAddresses.size(), 16);
        QCOMPARE(ds.registerSizeBits.value(0), 24);
        QVERIFY(!ds.registerIsWritable.value(0));
        QVERIFY(ds.registerIsNonVolatile.value(0xA));
        QCOMPARE(ds.registerResetValue.value(0xE), qint64{0xB});
        ds.fieldsByName.value(QStringLiteral("OSR"))->value = 3;
        QCOMPARE(ds.getFieldCurrentEnumeratedName(), std::optional<QString>(QStringLiteral("256")));
    }

    // Surrounding spaces are trimmed and a 0x or 0X prefix selects hex. Inner spaces, a leading +,
    // a bare prefix, empty text and a 20-digit number past the qint64 range all give nullopt.
    void strictIntegers() {
        QCOMPARE(parseStrictInteger(u" 0x1f "), std::optional<qint64>(31));
        QCOMPARE(parseStrictInteger(u"0X10"), std::optional<qint64>(16));
        QCOMPARE(parseStrictInteger(u"42"), std::optional<qint64>(42));
        QCOMPARE(parseStrictInteger(u"4 2"), std::nullopt);
        QCOMPARE(parseStrictInteger(u"+4"), std::nullopt);
        QCOMPARE(parseStrictInteger(u"0x"), std::nullopt);
        QCOMPARE(parseStrictInteger(u""), std::nullopt);
        QCOMPARE(parseStrictInteger(u"99999999999999999999"), std::nullopt);
    }

    // In a temporary prefix, TQD822R.xml is created as a folder, so it exists but cannot be read
    // as a file. Each failed lookup must log "No file found! Exception:". The lookups fail for a
    // part listed but missing (TQD821R), for the folder, for "../x" even though it is listed, and
    // for TQX, which is not in the list.
    void mapFileLookup() {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("devices/TQD822R.xml")));  // a folder
        QFile map(prefix.filePath(QStringLiteral("devices/TQD824R.xml")));
        QVERIFY(map.open(QIODevice::WriteOnly));
        map.write(kFixtureMap);
        map.close();
        const QStringList parts{QStringLiteral("TQD824R"), QStringLiteral("TQD822R"), QStringLiteral("TQD821R"),
                                QStringLiteral("../x")};
        QCOMPARE(readRegisterMapFile(prefix.path(), QStringLiteral("TQD824R"), parts), QString::fromUtf8(kFixtureMap));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^No file found! Exception:")));
        QVERIFY(readRegisterMapFile(prefix.path(), QStringLiteral("TQD821R"), parts).isEmpty());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^No file found! Exception:")));
        QVERIFY(readRegisterMapFile(prefix.path(), QStringLiteral("TQD822R"), parts).isEmpty());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^No file found! Exception:")));
        QVERIFY(readRegisterMapFile(prefix.path(), QStringLiteral("../x"), parts).isEmpty());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^No file found! Exception:")));
        QVERIFY(readRegisterMapFile(prefix.path(), QStringLiteral("TQX"), parts).isEmpty());
        // A name with .. or a slash is refused, and so is a 31-character name. Letters, digits, -,
        // _ and . are accepted.
        QVERIFY(!isValidPartFileName(QStringLiteral("..")));
        QVERIFY(!isValidPartFileName(QStringLiteral("a/b")));
        QVERIFY(!isValidPartFileName(QString(31, u'A')));
        QVERIFY(isValidPartFileName(QStringLiteral("TQV6K-MB_28.x")));

        QFile big(prefix.filePath(QStringLiteral("devices/TQD821R.xml")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // The file is grown to one byte past kMaxRegisterMapBytes, so the size check alone must
        // refuse it, with a "larger than" message, before any content is read.
        QVERIFY(big.resize(kMaxRegisterMapBytes + 1));
        big.close();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("larger than")));
        QVERIFY(readRegisterMapFile(prefix.path(), QStringLiteral("TQD821R"), parts).isEmpty());
    }
};

QTEST_GUILESS_MAIN(RegisterMapTest)
#include "register_map_test.moc"
