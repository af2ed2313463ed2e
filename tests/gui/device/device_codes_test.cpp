// Raw sample words to codes and back, the offline default part and the family tables.
#include "gui/backend/device/device.h"

#include <QtTest>

using namespace vrlgui;

namespace {

// Builds a small part of the given resolution, coding and device type, in a family that allows
// every operation mode and runs firmware acquisition over SPI, with one sample-rate option of
// 1000.
DeviceInfo partOf(int bits, bool twosComplement, DeviceType type = DeviceType::mdt_SAR_ADC) {
    DeviceFamily family(DeviceFamily::allOpModes(), OperationMode::dop_fw_acq_spi, QStringLiteral("F"), type);
    return DeviceInfo(twosComplement, family, QStringLiteral("P"), 1, bits, {1000});
}

}  // namespace

class DeviceCodesTest : public QObject {
    Q_OBJECT

private slots:
    void wordsBecomeCodes_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("twos");
        QTest::addColumn<qint64>("word");
        QTest::addColumn<qint64>("code");
        // Words narrower than 16 bits arrive left-aligned in 16 bits and are shifted down: 0xABC0
        // at 12 bits becomes 0xABC = 2748. In two's complement the top bit is the sign, so 0xFFF0
        // is -1 and 0x8000 is -2048. At 14 bits, 0xFFFC shifted down by 2 is also -1.
        QTest::newRow("16-bit two's complement all ones") << 16 << true << qint64{0xFFFF} << qint64{-1};
        QTest::newRow("16-bit two's complement positive") << 16 << true << qint64{0x7FFF} << qint64{32767};
        QTest::newRow("16-bit straight top") << 16 << false << qint64{0xFFFF} << qint64{65535};
        QTest::newRow("12-bit straight") << 12 << false << qint64{0xABC0} << qint64{2748};
        QTest::newRow("12-bit two's complement lowest") << 12 << true << qint64{0x8000} << qint64{-2048};
        QTest::newRow("12-bit two's complement -1") << 12 << true << qint64{0xFFF0} << qint64{-1};
        // 24-bit words are not shifted, and bit 23 carries the sign.
        QTest::newRow("24-bit two's complement lowest") << 24 << true << qint64{0x800000} << qint64{-8388608};
        QTest::newRow("24-bit two's complement highest") << 24 << true << qint64{0x7FFFFF} << qint64{8388607};
        QTest::newRow("24-bit straight") << 24 << false << qint64{0x800000} << qint64{8388608};
        QTest::newRow("14-bit two's complement") << 14 << true << qint64{0xFFFC} << qint64{-1};
    }
    void wordsBecomeCodes() {
        QFETCH(int, bits);
        QFETCH(bool, twos);
        QFETCH(qint64, word);
        QFETCH(qint64, code);
        const DeviceInfo info = partOf(bits, twos);
        // Two copies check that every element is converted in place, not only the first.
        QList<qint64> list{word, word};
        info.getCodes(list);
        QCOMPARE(list, (QList<qint64>{code, code}));
    }

    void codesGoBackToWords_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<qint64>("word");
        // The reverse shifts the code back up and keeps the sign: -1 << 4 = -16 at 12 bits, 2748 *
        // 16 = 0xABC0, and 3 << 2 = 12 at 14 bits. At 16 and 24 bits the value is unchanged.
        QTest::newRow("12-bit -1") << 12 << qint64{-1} << qint64{-16};
        QTest::newRow("12-bit 2748") << 12 << qint64{2748} << qint64{0xABC0};
        QTest::newRow("16-bit -1") << 16 << qint64{-1} << qint64{-1};
        QTest::newRow("24-bit lowest") << 24 << qint64{-8388608} << qint64{-8388608};
        QTest::newRow("14-bit 3") << 14 << qint64{3} << qint64{12};
    }
    void codesGoBackToWords() {
        QFETCH(int, bits);
        QFETCH(qint64, code);
        QFETCH(qint64, word);
        QList<qint64> list{code};
        partOf(bits, true).convertBackCodesToInput(list);
        QCOMPARE(list.first(), word);
    }

    // bits / 8 is rounded with halves going up: 12 bits is 1.5, which becomes 2, and 20 bits is
    // 2.5, which becomes 3.
    void bytesPerSampleRoundHalvesAway() {
        QCOMPARE(bytesPerSample(12), 2);
        QCOMPARE(bytesPerSample(16), 2);
        QCOMPARE(bytesPerSample(20), 3);
        QCOMPARE(bytesPerSample(24), 3);
        QCOMPARE(bytesPerSample(8), 1);
    }

    void offlineDefaultDescribesTheSarPart() {
        // A Device built with no board describes a fixed 16-bit two's-complement SAR part with one
        // channel, with both rates at 1000, both maximum rates at 4000 and no register tables.
        const Device device;
        QCOMPARE(device.info.partNumber, QStringLiteral("TQS7430D-10"));
        QCOMPARE(device.info.family.name, QStringLiteral("TQS74x0"));
        QCOMPARE(device.info.family.opMode, OperationMode::dop_fw_acq_spi);
        QCOMPARE(device.info.family.deviceType, DeviceType::mdt_SAR_ADC);
        QCOMPARE(device.info.family.opModes, DeviceFamily::allOpModes());
        QCOMPARE(device.info.resolution, 16);
        QVERIFY(device.info.twosComplement);
        QCOMPARE(device.info.channelCount, 1);
        QCOMPARE(device.info.sampleRateOptions, (std::set<int>{1000}));
        QCOMPARE(device.info.sampleRate, 1000);
        QCOMPARE(device.info.requestedSampleRate, 1000);
        QCOMPARE(device.info.maxSampleRateLow, 4000);
        QCOMPARE(device.info.maxSampleRateHigh, 4000);
        QVERIFY(device.registerAddresses.isEmpty());
        QVERIFY(device.fieldsByName.isEmpty());
    }

    void rateForMathIsKspsInEveryMode() {
        DeviceInfo info = partOf(16, true);
        info.sampleRate = 4000;
        // In firmware acquisition mode the rate is used as it is; in generic SPI mode it is
        // divided by 1000, so 4000 becomes 4.0.
        QCOMPARE(info.getSampleRateForMath(), 4000.0);
        info.family.opMode = OperationMode::dop_gen_spi;
        QCOMPARE(info.getSampleRateForMath(), 4.0);
    }

    void defaultResolutionByType() {
        // The default resolution is 16 for a SAR part and 24 for a delta-sigma part.
        QVERIFY(partOf(16, true).isDefaultResolution());
        QVERIFY(!partOf(12, true).isDefaultResolution());
        QCOMPARE(partOf(24, true, DeviceType::mdt_DS_ADC).getDefaultResolution(), 24);
        QVERIFY(!partOf(16, true, DeviceType::mdt_DS_ADC).isDefaultResolution());
    }

    void maxRateCacheCapsAt4000() {
        DeviceInfo info = partOf(24, true, DeviceType::mdt_DS_ADC);
        // Values above 4000 are capped at 4000, and a missing value resets that limit to 4000.
        info.setMaxSampleRateInCache(1200, 9000);
        QCOMPARE(info.maxSampleRateLow, 1200);
        QCOMPARE(info.maxSampleRateHigh, 4000);
        info.setMaxSampleRateInCache(std::nullopt, std::nullopt);
        QCOMPARE(info.maxSampleRateLow, 4000);
        QCOMPARE(info.maxSampleRateHigh, 4000);
    }

    void operationModeTables() {
        QCOMPARE(DeviceFamily::opModeNames().value(OperationMode::dop_gen_spi),
                 QStringLiteral("Data Exch. via Generic SPI"));
        QCOMPARE(DeviceFamily::opModeNames().value(OperationMode::dop_fw_acq_spi),
                 QStringLiteral("FW Data Acq. via SPI"));
        QCOMPARE(DeviceFamily::opModeNames().value(OperationMode::dop_mcu_sim), QStringLiteral("MCU Simulation"));
        QCOMPARE(DeviceFamily::opModeNames().value(OperationMode::dop_unknown), QStringLiteral("No operation mode"));
        QCOMPARE(DeviceFamily::opModeIdByNames().value(QStringLiteral("MCU Simulation")), OperationMode::dop_mcu_sim);
        // Index 3 is generic SPI, and an index past the table, 7, gives the unknown mode. Device
        // type index 2 is the DAC, and -1 falls back to the SAR ADC.
        QCOMPARE(operationModeFromIndex(3), OperationMode::dop_gen_spi);
        QCOMPARE(operationModeFromIndex(7), OperationMode::dop_unknown);
        QCOMPARE(deviceTypeFromIndex(2), DeviceType::mdt_DAC);
        QCOMPARE(deviceTypeFromIndex(-1), DeviceType::mdt_SAR_ADC);
    }
};

// These tests create no widgets, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(DeviceCodesTest)
#include "device_codes_test.moc"
