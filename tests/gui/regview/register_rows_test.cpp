// The register panel's rows worked out from register maps read by the real reader (no chip): the
// ranges of field and register editors, reserved fields, the decimal address labels, the
// tooltips and colours of DAC and other parts, and whole 32-bit register values in the panel.
#include <QtTest>

#include <QLabel>
#include <QToolButton>

#include "gui/backend/analysis/errors.h"
#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/app/monotonic_clock.h"
#include "gui/backend/app/refresh_state_controller.h"
#include "gui/backend/device/device.h"
#include "gui/backend/registers/register_controller.h"
#include "gui/screens/controls/repeat_spin_control.h"
#include "gui/screens/registers/register_rows.h"
#include "gui/screens/registers/register_view.h"
#include "gui/screens/registers/register_view_spin_box4_register.h"

using namespace vrlgui;

namespace {

// Every read returns nothing, every write reports failure, the OSR and AZMUX pushes do nothing and
// the sample-rate range is empty, so the rows below come only from the parsed map and from values
// imported into the program's own copy.
class NoChip : public RegisterAccess {
public:
    std::optional<std::int64_t> read(int) override { return std::nullopt; }
    bool write(int, std::int64_t) override { return false; }
    void pushOsr(int) override {}
    void pushAzmux(int) override {}
    std::pair<std::optional<int>, std::optional<int>> maxSampleRateRange() override { return {}; }
};

// Builds one register element with read-write access and a reset value of 0; the bit count becomes
// its size, so registerXml("0x1A", "CTRL", 8, ...) gives an 8-bit register whose largest value is
// 255.
QString registerXml(const QString& address, const QString& name, int bits, const QString& fields) {
    return QStringLiteral(
               "<register><address>%1</address><name>%2</name><size>%3</size><access>read-write</access>"
               "<resetValue>0</resetValue><fields>%4</fields></register>")
        .arg(address, name, QString::number(bits), fields);
}

// An empty range leaves out the bitRange element altogether, as EN uses, so the reader must cope
// with a field that has no bits given. The description is always "about " plus the name, which the
// tooltip checks expect, and extra is spliced in before an empty enumeratedValues element.
QString fieldXml(const QString& name, const QString& range, const QString& extra = {}) {
    const QString bits =
        range.isEmpty() ? QString() : QStringLiteral("<bitRange>") + range + QStringLiteral("</bitRange>");
    return QStringLiteral("<field><name>") + name + QStringLiteral("</name>") + bits +
           QStringLiteral("<description>about ") + name + QStringLiteral("</description>") + extra +
           QStringLiteral("<enumeratedValues/></field>");
}

// 0x1A CTRL: MODE [7:6] with names, GAIN [5:2], EN (no bit range), RESERVED_X [1:1] and an
// unimplemented bit; 0x1B NV_CAL (non-volatile) of 16 bits; 0x1C WIDE of 32 bits.
QString sampleMap() {
    // The names are listed by value 0, 2, 1 on purpose, so the drop-down check can prove its items
    // come out sorted by value: Off, Slow, Fast.
    const QString modeNames = QStringLiteral(
        "<enumeratedValues><enumeratedValue><name>Off</name><value>0</value></enumeratedValue>"
        "<enumeratedValue><name>Fast</name><value>2</value></enumeratedValue>"
        "<enumeratedValue><name>Slow</name><value>1</value></enumeratedValue></enumeratedValues>");
    // MODE is written out by hand rather than through fieldXml because it needs the
    // advisableToConfigure marker and its own enumerated values, and fieldXml would add an empty
    // enumeratedValues element of its own.
    const QString mode = QStringLiteral(
                             "<field><name>MODE</name><bitRange>[7:6]</bitRange><description>about MODE"
                             "</description><advisableToConfigure/><order>1</order>") +
                         modeNames + QStringLiteral("</field>");
    // RESERVED_X and Unimplemented have no order element, and the field rows are expected to drop
    // both; GAIN, EN, CAL and WIDE take orders 2 to 5 after MODE's 1.
    const QString ctrl = mode +
                         fieldXml(QStringLiteral("GAIN"), QStringLiteral("[5:2]"), QStringLiteral("<order>2</order>")) +
                         fieldXml(QStringLiteral("EN"), QString(), QStringLiteral("<order>3</order>")) +
                         fieldXml(QStringLiteral("RESERVED_X"), QStringLiteral("[1:1]")) +
                         fieldXml(QStringLiteral("Unimplemented"), QStringLiteral("[0:0]"));
    // All three registers sit in one group G of device X; the addresses are hex strings that the
    // reader turns into 0x1A, 0x1B and 0x1C.
    return QStringLiteral("<device><name>X</name><groups><group><name>G</name><registers>") +
           registerXml(QStringLiteral("0x1A"), QStringLiteral("CTRL"), 8, ctrl) +
           registerXml(QStringLiteral("0x1B"), QStringLiteral("NV_CAL"), 16,
                       fieldXml(QStringLiteral("CAL"), QStringLiteral("[15:0]"), QStringLiteral("<order>4</order>"))) +
           registerXml(QStringLiteral("0x1C"), QStringLiteral("WIDE"), 32,
                       fieldXml(QStringLiteral("WIDE"), QStringLiteral("[31:0]"), QStringLiteral("<order>5</order>"))) +
           QStringLiteral("</registers></group></groups></device>");
}

struct Rig {
    Device device;
    NoChip chip;
    Errors errors;
    QByteArray saved;
    std::optional<QString> picked;
    // The saver hook records the bytes and answers the base name as the place written; the picker
    // hook answers whatever picked holds, which stays empty unless a test sets it.
    RegisterController controller{device,
                                  chip,
                                  errors,
                                  {},
                                  [this](const QString& base, const QString&, const QByteArray& bytes) {
                                      // The export check reads the written CSV back from here
                                      // instead of from a file.
                                      saved = bytes;
                                      return std::optional<QString>(base);
                                  },
                                  [this](const QString&) { return picked; },
                                  {}};

    // Parsing the sample map must succeed; a failure is recorded against the test that built the
    // rig.
    Rig() { QVERIFY(device.parseBitFieldsandPopulateDevice(sampleMap())); }

    // Finds the first row with that label, or nullptr; the pointer aims into the given vector and
    // is valid only while that vector lives.
    const RegisterRow* row(const std::vector<RegisterRow>& rows, const QString& label) const {
        for (const RegisterRow& r : rows) {
            if (r.label == label) return &r;
        }
        return nullptr;
    }
};

}  // namespace

// Checks the pure row builders fieldRows and registerRows, and one RegisterView driven through its
// spin buttons and export button.
class RegisterRowsTest : public QObject {
    Q_OBJECT

private slots:
    void fieldRowsSkipReservedAndTakeTheirRanges() {
        Rig rig;
        // Builds the field rows straight from the parsed device; no value has been imported yet.
        const std::vector<RegisterRow> rows = fieldRows(rig.device);
        QStringList labels;
        for (const RegisterRow& r : rows) labels.append(r.label);
        // Orders 1 to 5 decide the sequence, and neither RESERVED_X nor the Unimplemented bit
        // appears.
        QCOMPARE(labels, (QStringList{"MODE", "GAIN", "EN", "CAL", "WIDE"}));  // display order, no reserved bits
        struct Case {
            const char* label;
            RegisterEditorKind kind;
            uint64_t max;
        };
        // A spin box's largest value is 2 to the field's width minus 1: GAIN spans bits 5 to 2,
        // four bits, so 15; EN has no range and gets 1; CAL's 16 bits give 65535 and WIDE's 32
        // give 4294967295. A drop-down row keeps a largest value of 0.
        const Case cases[] = {
            {"GAIN", RegisterEditorKind::spinBox, 15},  // bits 5 to 2
            {"EN", RegisterEditorKind::spinBox, 1},     // no bit range
            {"CAL", RegisterEditorKind::spinBox, 65535}, {"WIDE", RegisterEditorKind::spinBox, 4294967295u},
            {"MODE", RegisterEditorKind::dropDown, 0},
        };
        // Every row also carries its label plus "#Key" as key, the field description as label
        // tooltip, and the address of the register holding it.
        for (const Case& c : cases) {
            const RegisterRow* r = rig.row(rows, QString::fromLatin1(c.label));
            QVERIFY2(r, c.label);
            QCOMPARE(r->kind, c.kind);
            QCOMPARE(r->maxValue, c.max);
            QCOMPARE(r->key, QString::fromLatin1(c.label) + QStringLiteral("#Key"));
            QCOMPARE(r->labelToolTip, QStringLiteral("about ") + QString::fromLatin1(c.label));
            // CAL lives in NV_CAL at 0x1B, WIDE in WIDE at 0x1C, and every other field in CTRL at
            // 0x1A.
            QCOMPARE(r->registerAddress, QString::fromLatin1(c.label) == QStringLiteral("CAL")    ? 0x1B
                                         : QString::fromLatin1(c.label) == QStringLiteral("WIDE") ? 0x1C
                                                                                                  : 0x1A);
        }
        const RegisterRow* mode = rig.row(rows, QStringLiteral("MODE"));
        QCOMPARE(mode->items, (QStringList{"Off", "Slow", "Fast"}));  // in the order of their values
        QCOMPARE(mode->valueName, QString());                         // no value yet
        // 0x80 is 1000 0000 in binary, so MODE's bits 7 and 6 hold 0b10, which is 2, named Fast;
        // front() is MODE because it is the first row.
        rig.controller.importRegisterIntoApp(0x1A, 0x80);
        QCOMPARE(fieldRows(rig.device).front().valueName, QStringLiteral("Fast"));
        // A key is read as name plus "#Key", so a name that itself holds "#" matches no field.
        QVERIFY(!fieldOfKey(rig.device, QStringLiteral("MO#DE#Key")));  // a name with "#" finds nothing
        QVERIFY(fieldOfKey(rig.device, QStringLiteral("MODE#Key")));
    }

    // The same device is reused for each part type, and only its type changes between cases.
    void tooltipsAndTonesPerPartType() {
        Rig rig;
        struct Case {
            DeviceType type;
            const char* label;
            RegisterTone tone;
            const char* rowTip;
        };
        // The memory tooltips are turned into Latin-1 bytes so the cases can hold them as plain
        // char pointers; these arrays must outlive the cases.
        const QByteArray mtp = kMtpMemoryToolTip.toLatin1();
        const QByteArray volatileTip = kVolatileMemoryToolTip.toLatin1();
        // On a delta-sigma ADC the advisable MODE row gets the recommendation tip and CAL gets a
        // normal tone with no tip; on a DAC the advisable MODE row carries the volatile-memory tip
        // instead and CAL takes the non-volatile tone.
        const Case cases[] = {
            {DeviceType::mdt_DS_ADC, "MODE", RegisterTone::advisable, "This field is recommended for modification!"},
            {DeviceType::mdt_DS_ADC, "CAL", RegisterTone::normal, ""},
            {DeviceType::mdt_DAC, "MODE", RegisterTone::advisable, volatileTip.constData()},
            {DeviceType::mdt_DAC, "CAL", RegisterTone::nonVolatile, ""},
        };
        for (const Case& c : cases) {
            rig.device.info.family.deviceType = c.type;
            const std::vector<RegisterRow> rows = fieldRows(rig.device);
            const RegisterRow* r = rig.row(rows, QString::fromLatin1(c.label));
            QCOMPARE(r->tone, c.tone);
            QCOMPARE(r->rowToolTip, QString::fromLatin1(c.rowTip));
        }
        // A field of a non-advisable, volatile register of an ADC part, and the register rows.
        rig.device.info.family.deviceType = DeviceType::mdt_DS_ADC;
        // Clearing MODE's advisable flag through the device's name map turns its ADC tooltip into
        // the "not recommended" text.
        rig.device.fieldsByName.value(QStringLiteral("MODE"))->advisableToConfigure = false;
        QCOMPARE(rig.row(fieldRows(rig.device), QStringLiteral("MODE"))->rowToolTip,
                 QStringLiteral("This field is not recommended for modification in current setup!"));
        // Register rows need the controller as well as the device, since each row's value comes
        // from the program's copy.
        const std::vector<RegisterRow> adcRegisters = registerRows(rig.device, rig.controller);
        // Register 27 is NV_CAL at 0x1B; on an ADC it keeps the non-volatile tone but gets the
        // volatile tooltip, while on a DAC the same row gets the MTP tooltip.
        QCOMPARE(rig.row(adcRegisters, QStringLiteral("27"))->tone, RegisterTone::nonVolatile);  // of any part type
        QCOMPARE(rig.row(adcRegisters, QStringLiteral("27"))->rowToolTip, kVolatileMemoryToolTip);
        rig.device.info.family.deviceType = DeviceType::mdt_DAC;
        QCOMPARE(rig.row(registerRows(rig.device, rig.controller), QStringLiteral("27"))->rowToolTip,
                 QString::fromLatin1(mtp));
    }

    void registerRowsLabelAddressesInDecimal() {
        Rig rig;
        // 0xB5 is 1011 0101 in binary, so bit 1 (RESERVED_X) and bit 0 (Unimplemented) are both
        // set, and the register row must still show all of them.
        rig.controller.importRegisterIntoApp(0x1A, 0xB5);
        // A register the map gives no size, as another map might: 8 bits.
        rig.device.registerAddresses.append(0x30);
        // A name is added for 0x30 but no size, so the row falls back to 8 bits.
        rig.device.registerNameByAddress.insert(0x30, QStringLiteral("NOSIZE"));
        const std::vector<RegisterRow> rows = registerRows(rig.device, rig.controller);
        QStringList labels;
        for (const RegisterRow& r : rows) labels.append(r.label);
        // Labels are the addresses in decimal: 0x1A is 26, 0x1B is 27, 0x1C is 28 and 0x30 is 48.
        QCOMPARE(labels, (QStringList{"26", "27", "28", "48"}));
        const RegisterRow* ctrl = rig.row(rows, QStringLiteral("26"));
        QCOMPARE(ctrl->labelToolTip, QStringLiteral("CTRL"));
        QCOMPARE(ctrl->key, QStringLiteral("CTRL#Key"));
        QCOMPARE(ctrl->value, uint64_t{0xB5});  // reserved bits still count
        // Largest values follow the register size: 8 bits give 255, and the sizeless 0x30 gets the
        // same.
        QCOMPARE(ctrl->maxValue, uint64_t{255});
        QCOMPARE(rig.row(rows, QStringLiteral("27"))->maxValue, uint64_t{65535});
        QCOMPARE(rig.row(rows, QStringLiteral("28"))->maxValue, uint64_t{4294967295u});
        QCOMPARE(rig.row(rows, QStringLiteral("48"))->maxValue, uint64_t{255});
    }

    // Checks that a full 32-bit value passes unchanged through the register editor, its spin
    // buttons, the export and the field editor.
    void wholeThirtyTwoBitValuesInThePanel() {
        Rig rig;
        SteadyMonotonicClock clock;
        RefreshStateController refreshState;
        // The home controller needs a refresh state and a clock; neither is inspected here.
        HomePageController home(refreshState, clock);
        AppColors colors;
        QWidget host;
        host.resize(500, 600);
        // The context gets no data-exchange check, and the host widget owns the view.
        RegisterView view(RegisterViewContext{rig.device, rig.controller, home, colors, {}}, &host);
        // Register view, so WIDE is shown by a register editor rather than a field editor.
        rig.controller.fieldView = false;
        // Import text is a decimal address and a decimal value: 28 is 0x1C, and 4294967295 sets
        // all 32 bits.
        QVERIFY(rig.controller.importRegistersFromText("28,4294967295"));
        view.refresh();
        host.show();
        auto* wide = qobject_cast<RegisterViewSpinBox4Register*>(view.editorOf(QStringLiteral("WIDE")));
        QVERIFY(wide);
        QCOMPARE(wide->spin()->field()->text(), QStringLiteral("4294967295"));
        // At the top already, the plus button leaves the value at 4294967295 rather than wrapping
        // or overflowing.
        QTest::mouseClick(wide->spin()->plusButton(), Qt::LeftButton);  // already the top
        QCOMPARE(wide->value(), uint64_t{4294967295u});
        QTest::mouseClick(wide->spin()->minusButton(), Qt::LeftButton);
        QCOMPARE(rig.controller.getRegValueFromApp(0x1C), std::int64_t{4294967294});
        // Back at the top before exporting, so the exported line must hold the full 32-bit value.
        QTest::mouseClick(wide->spin()->plusButton(), Qt::LeftButton);
        QTest::mouseClick(view.exportButton(), Qt::LeftButton);
        QVERIFY(rig.saved.contains("28,4294967295"));
        // The field view shows the same value in the field's own editor.
        rig.controller.fieldView = true;
        // The editor is looked up again after this refresh, under the field name WIDE.
        view.refresh();
        auto* field = view.editorOf(QStringLiteral("WIDE"));
        QVERIFY(field && field->kind() == RegisterEditorKind::spinBox);
        // The field view's spin control shows the same 4294967295 as the register editor did.
        QCOMPARE(field->findChild<RepeatSpinControl*>()->field()->text(), QStringLiteral("4294967295"));
    }
};

// Runs the slots in declaration order under a QApplication.
QTEST_MAIN(RegisterRowsTest)
#include "register_rows_test.moc"
