/*
 * RegisterController is tested against a FakeChip and an in-memory Device, with the file save, the
 * file picker and the clock injected as lambdas, so no dialog opens and no real clock is read.
 * Each test builds a fresh Fixture of three 8-bit registers whose fields the controller splits and
 * joins. The tests then check reading, text and file import, revert, export, OSR and AZ_MUX
 * pushes, and writes. Fixture declares device, chip and errors before controller, so they already
 * exist when it is constructed. The last test writes to the real downloads folder and removes what
 * it created.
 */
#include "gui/backend/analysis/errors.h"
#include "gui/backend/device/device.h"
#include "gui/backend/registers/register_controller.h"

#include <QtTest>

#include <map>
#include <vector>

using namespace vrlgui;

namespace {

// A chip whose registers are a map; reads of one address can be made to fail.
class FakeChip : public RegisterAccess {
public:
    // Reads use operator[], so an address never set reads as 0 and is added to the map.
    std::map<int, std::int64_t> values;
    // Every write is logged in order, so tests can assert that no write happened or that exactly
    // one did.
    std::vector<std::pair<int, std::int64_t>> writes;
    // No register uses address -1, so by default no read fails.
    int failingRead = -1;
    std::vector<int> osrPushes;
    std::vector<int> azmuxPushes;

    std::optional<std::int64_t> read(int address) override {
        if (address == failingRead) return std::nullopt;
        return values[address];
    }
    bool write(int address, std::int64_t value) override {
        writes.emplace_back(address, value);
        values[address] = value;
        return true;
    }
    void pushOsr(int osr) override { osrPushes.push_back(osr); }
    void pushAzmux(int azmux) override { azmuxPushes.push_back(azmux); }
    // readAllStopsAtTheFirstFailure expects the low bound 1200 to be kept and the high bound to
    // end up at 4000, not 9000.
    std::pair<std::optional<int>, std::optional<int>> maxSampleRateRange() override { return {1200, 9000}; }
};

// The field is listed both under its register, in insertion order, and by name. Removing it from
// fieldsByName alone, as osrPushes does, leaves it in the register's list.
BitFieldPtr addField(Device& d, int address, const QString& name, int msb, int lsb) {
    auto f = std::make_shared<BitField>();
    f->name = name;
    f->msb = msb;
    f->lsb = lsb;
    f->registerAddress = address;
    d.fieldsByRegister[address].append(f);
    d.fieldsByName.insert(name, f);
    return f;
}

// The four tables are keyed by address, and export rows follow registerAddresses order, as 16, 17,
// 18 in revertThenExport.
void addRegister(Device& d, int address, int bits, bool writable, qint64 reset) {
    d.registerAddresses.append(address);
    d.registerSizeBits.insert(address, bits);
    d.registerIsWritable.insert(address, writable);
    d.registerResetValue.insert(address, reset);
}

// Registers 0x10 (fields HI [7:4], LO [3:0], reset 0x5A), 0x11 (one field [7:0], read-only,
// reset 0x07) and 0x12 (OSR [1:0] with enumerated names, AZ_MUX [2:2]).
struct Fixture {
    Device device;
    FakeChip chip;
    Errors errors;
    int registerRepaints = 0;
    QString savedName;
    QByteArray savedBytes;
    std::optional<QString> pickedFile;
    RegisterController controller{device,
                                  chip,
                                  errors,
                                  RegisterHooks{[this] { ++registerRepaints; }, [] {}},
                                  [this](const QString& base, const QString& ext, const QByteArray& bytes) {
                                      savedName = base + "." + ext;
                                      savedBytes = bytes;
                                      return std::optional<QString>(savedName);
                                  },
                                  [this](const QString&) { return pickedFile; },
                                  [] {
                                      using namespace std::chrono;
                                      // The fixed time has whole milliseconds, so the export name
                                      // ends in a three-digit fraction, 123.
                                      return sys_days{2026y / 12 / 14} + 10h + 0min + 24s + 123ms;
                                  }};
    // These handles let tests set field values directly and read back what the controller stored.
    BitFieldPtr hi, lo, whole, osr, azmux;

    Fixture() {
        addRegister(device, 0x10, 8, true, 0x5A);
        hi = addField(device, 0x10, "HI", 7, 4);
        lo = addField(device, 0x10, "LO", 3, 0);
        addRegister(device, 0x11, 8, false, 0x07);
        whole = addField(device, 0x11, "WHOLE", 7, 0);
        addRegister(device, 0x12, 8, true, 0);
        osr = addField(device, 0x12, "OSR", 1, 0);
        // After a read, code 1 is pushed as 512, taken from its name. Code 2's name holds no
        // number, and for that case the tests expect 256.
        osr->enumNameByValue = {{0, "256"}, {1, "512 (default)"}, {2, "fast"}};
        azmux = addField(device, 0x12, "AZ_MUX", 2, 2);
    }
};

}  // namespace

class RegisterControllerTest : public QObject {
    Q_OBJECT

private slots:
    // HI 0xA and LO 0x5 join as 0xA << 4 | 0x5 = 0xA5, and importing 0x3C splits it into HI 3 and
    // LO 0xC = 12.
    void splitAndCompose() {
        Fixture f;
        f.hi->value = 0xA;
        f.lo->value = 0x5;
        QCOMPARE(f.controller.getRegValueFromApp(0x10), std::int64_t{0xA5});
        f.controller.importRegisterIntoApp(0x10, 0x3C);
        QCOMPARE(f.hi->value.value_or(-1), qint64{3});
        QCOMPARE(f.lo->value.value_or(-1), qint64{12});
        // A value too wide for its field does not spill into HI.
        f.lo->value = 0x1F;
        // LO 0x1F is cut to 0xF, giving 0x30 | 0xF = 0x3F, with HI still 3.
        QCOMPARE(f.controller.getRegValueFromApp(0x10), std::int64_t{0x3F});
        f.controller.importRegisterIntoApp(0x99, 0xFF);  // unknown: nothing happens
        QCOMPARE(f.controller.getRegValueFromApp(0x99), std::int64_t{0});
    }

    void revertThenExport() {
        Fixture f;
        // Revert loads reset values into the fields only: HI takes 5 from 0x5A, and the chip sees
        // no write.
        f.controller.revertRegisters2Default();
        QCOMPARE(f.hi->value.value_or(-1), qint64{5});
        QVERIFY(f.chip.writes.empty());
        const auto path = f.controller.saveRegistersToFile();
        QVERIFY(path.has_value());
        QCOMPARE(f.savedName, QString("Registers_2026-12-14 10_00_24_123.csv"));
        // Rows are decimal address,value pairs: 0x10 holding 0x5A gives 16,90, then 17,7 and 18,0.
        // Rows are joined by CRLF with none after the last.
        QCOMPARE(f.savedBytes, QByteArray("16,90\r\n17,7\r\n18,0"));
    }

    void fileTimeStampWithMicroseconds() {
        using namespace std::chrono;
        const auto t = sys_days{2026y / 1 / 2} + 3h + 4min + 5s + 6ms + 7us;
        // With 6 ms and 7 µs the fraction shows six digits, 006007; a whole second shows only
        // three, 000.
        QCOMPARE(fileTimeStamp(t), QString("2026-01-02 03_04_05_006007"));
        QCOMPARE(fileTimeStamp(sys_days{2026y / 1 / 2}), QString("2026-01-02 00_00_00_000"));
    }

    void importValidatedWholeThenApplied() {
        Fixture f;
        // 0x11 is the baseline. Each bad text must return false and leave it unchanged, even when
        // its first row is valid, so nothing is applied until the whole text passes.
        f.controller.importRegisterIntoApp(0x10, 0x11);
        struct Case {
            QByteArray text;
            bool ok;
        };
        const Case cases[] = {
            {"16,165\r\n17,x", false},    // second row not an integer
            {"16,165\r\n17", false},      // too few fields
            {"16,165\r\n17,256", false},  // beyond 8 bits
            {"16,165\r\n17,-1", false},   // negative
            {"16,165\r\n17,1.0", false},  // not a whole integer text
            {"16,\"16\"5", false},        // broken quotes
            {"", false},
        };
        for (const auto& c : cases) {
            QCOMPARE(f.controller.importRegistersFromText(c.text), c.ok);
            QCOMPARE(f.controller.getRegValueFromApp(0x10), std::int64_t{0x11});
        }
        // The unknown address 99 is skipped rather than rejected, a quoted "200" is accepted, and
        // a trailing CRLF is allowed. The read-only register's field still takes 200.
        QVERIFY(f.controller.importRegistersFromText("16,165\r\n99,12345\r\n17,\"200\"\r\n"));
        QCOMPARE(f.controller.getRegValueFromApp(0x10), std::int64_t{165});
        QCOMPARE(f.whole->value.value_or(-1), qint64{200});
        // A successful import calls the repaint hook.
        QVERIFY(f.registerRepaints > 0);
    }

    void importThroughThePicker() {
        Fixture f;
        // A nullopt pickedFile stands for a cancelled picker, and the controller then answers with
        // no value rather than false.
        QVERIFY(!f.controller.importRegistersFromFile().has_value());  // cancelled
        QTemporaryDir dir;
        const QString path = dir.filePath("regs.csv");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("16,66\r\n");
        file.close();
        f.pickedFile = path;
        QCOMPARE(f.controller.importRegistersFromFile(), std::optional<bool>(true));
        QCOMPARE(f.controller.getRegValueFromApp(0x10), std::int64_t{66});
        // A missing file, a folder, a link to a device and a file above the cap are refused.
        const QString device = dir.filePath("device.csv");
        // The link points at an endless device file, so import has to refuse it before reading.
        QVERIFY(QFile::link("/dev/zero", device));
        const QString large = dir.filePath("large.csv");
        QFile big(large);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // Good rows only, so the size alone refuses it.
        const QByteArray row("16,77\r\n");
        // Writing floor(cap / 7) + 1 rows of 7 bytes always exceeds the cap, because (floor(K/7) +
        // 1) * 7 > K.
        big.write(row.repeated(static_cast<qsizetype>(RegisterController::kMaxImportBytes / row.size() + 1)));
        big.close();
        for (const QString& refused : {dir.filePath("missing.csv"), dir.path(), device, large}) {
            f.pickedFile = refused;
            QCOMPARE(f.controller.importRegistersFromFile(), std::optional<bool>(false));
        }
        // Each refusal returns false and leaves the earlier 66 in place.
        QCOMPARE(f.controller.getRegValueFromApp(0x10), std::int64_t{66});
    }

    void readAllStopsAtTheFirstFailure() {
        Fixture f;
        f.device.info.family.deviceType = DeviceType::mdt_DS_ADC;
        f.chip.values = {{0x10, 0xA5}, {0x11, 0x22}, {0x12, 0x01}};
        // Reads run 0x10, 0x11, 0x12. The failure at 0x12 leaves the first two applied, sets the
        // error and pushes no OSR.
        f.chip.failingRead = 0x12;
        QVERIFY(!f.controller.refreshRegisterFields());
        QCOMPARE(f.controller.getRegValueFromApp(0x10), std::int64_t{0xA5});
        QCOMPARE(f.whole->value.value_or(-1), qint64{0x22});
        QCOMPARE(f.errors.message, QString("Failed reading registers! \n"));
        QVERIFY(f.errors.hasMessage);
        QVERIFY(f.chip.osrPushes.empty());
        f.chip.failingRead = -1;
        QVERIFY(f.controller.refreshRegisterFields());
        // OSR code 1, read from 0x12, is named "512 (default)", so 512 is pushed once.
        QCOMPARE(f.chip.osrPushes, std::vector<int>{512});
        QCOMPARE(f.device.info.maxSampleRateLow, 1200);
        // The low bound is the chip's 1200, but the high bound is 4000 rather than the chip's
        // 9000.
        QCOMPARE(f.device.info.maxSampleRateHigh, 4000);
    }

    // A part without registers (another board, offline) has nothing to read or to save: neither
    // answers success, and no file is written.
    void withoutRegistersNothingIsReadOrSaved() {
        Fixture f;
        // This empties the register map, so refresh fails with the same message and export returns
        // no value.
        f.device.clearRegisterMap();
        QVERIFY(!f.controller.refreshRegisterFields());
        QCOMPARE(f.errors.message, QString("Failed reading registers! \n"));
        QVERIFY(!f.controller.saveRegistersToFile().has_value());
        QVERIFY(f.savedName.isEmpty());
        QVERIFY(f.chip.writes.empty());
    }

    void osrPushes() {
        Fixture f;
        f.device.info.family.deviceType = DeviceType::mdt_DS_ADC;
        f.osr->value = 2;  // "fast" is not a number
        f.azmux->value = 1;
        f.controller.refreshMaxSampleRate();
        f.osr->value = 0;
        f.controller.refreshMaxSampleRate();
        f.device.fieldsByName.remove("OSR");
        f.controller.refreshMaxSampleRate();
        // A non-numeric name, code 0 named "256" and a missing OSR field each push 256, and AZ_MUX
        // 1 is pushed every time.
        QCOMPARE(f.chip.osrPushes, (std::vector<int>{256, 256, 256}));
        QCOMPARE(f.chip.azmuxPushes, (std::vector<int>{1, 1, 1}));
        f.device.info.family.deviceType = DeviceType::mdt_SAR_ADC;
        f.device.info.maxSampleRateLow = 5;
        // For the SAR type no OSR is pushed, and the low bound is reset from 5 to 4000.
        f.controller.refreshMaxSampleRate();
        QCOMPARE(f.device.info.maxSampleRateLow, 4000);
        QCOMPARE(f.chip.osrPushes.size(), size_t{3});
    }

    void saveWritesOnlyWritableRegisters() {
        Fixture f;
        f.whole->value = 9;
        // 0x11 is read-only, so saving it returns false and reaches no chip write.
        QVERIFY(!f.controller.saveRegister(0x11));
        QVERIFY(f.chip.writes.empty());
        f.hi->value = 1;
        f.lo->value = 2;
        QVERIFY(f.controller.saveRegister(0x10));
        QCOMPARE(f.chip.writes.size(), size_t{1});
        // HI 1 and LO 2 join as 0x12, written in a single call.
        QCOMPARE(f.chip.writes[0].second, std::int64_t{0x12});
    }

    void downloadsNeverOverwritten() {
        const QDir folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        // Hidden and system entries are listed too, so a temporary file left in the folder would
        // also show up as added.
        const auto entries = [&] { return folder.entryList(QDir::Files | QDir::Hidden | QDir::System); };
        const QStringList before = entries();
        const auto first = saveToDownloadsFolder("Registers_test", "csv", "1,2");
        QVERIFY(first);
        QCOMPARE(*first, folder.filePath("Registers_test.csv"));
        // A link under the next name, even one to nowhere, is a taken name: it is neither
        // replaced nor written through.
        const QString link = folder.filePath("Registers_test (1).csv");
        const QString target = folder.filePath("link_target.csv");
        // The link's target does not exist, which makes it a dangling link.
        QVERIFY(QFile::link(target, link));
        const auto second = saveToDownloadsFolder("Registers_test", "csv", "3,4");
        QVERIFY(second);
        QCOMPARE(*second, folder.filePath("Registers_test (2).csv"));
        // The target still does not exist, so the second save did not write through the link.
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        for (const auto& [path, bytes] :
             {std::pair{*first, QByteArray("1,2")}, std::pair{*second, QByteArray("3,4")}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
        }
        // Nothing else is left behind, not even the file the bytes were written to first.
        QStringList added = entries();
        for (const QString& name : before) added.removeOne(name);
        // entryList sorts by name, and a space sorts before a dot, so "(1)" and "(2)" come before
        // "Registers_test.csv".
        QCOMPARE(added, (QStringList{"Registers_test (1).csv", "Registers_test (2).csv", "Registers_test.csv"}));
        // The files and the link are removed so that repeated runs start again from the same
        // names.
        QFile::remove(*first);
        QFile::remove(*second);
        QFile::remove(link);
    }
};

QTEST_GUILESS_MAIN(RegisterControllerTest)
#include "register_controller_test.moc"
