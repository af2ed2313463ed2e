// Settings defaults, buffer sizes, byte widths, INL lengths and the sample-count options.
#include "gui/backend/device/device.h"
#include "gui/backend/settings/settings_model.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace vrlgui;

namespace {

// Builds a family that allows every operation mode and starts in the given mode. The name "F"
// plays no part in these checks.
DeviceFamily familyOf(DeviceType type, OperationMode mode) {
    return DeviceFamily(DeviceFamily::allOpModes(), mode, QStringLiteral("F"), type);
}

}  // namespace

class SettingsModelTest : public QObject {
    Q_OBJECT

private slots:
    // A default-constructed Device and SettingsModel. cacheBufferSizeByRate holds 12 entries keyed
    // by rate, from 16384 at 50 up to 2097152 at 10000.
    void defaults() {
        const Device device;
        const SettingsModel settings(device);
        QCOMPARE(settings.slot, 1);
        QCOMPARE(settings.supportedDevices, QStringList{QStringLiteral("TQS7430D-10")});
        QCOMPARE(settings.deviceFamilies, QStringList{QStringLiteral("TQS74x0")});
        QCOMPARE(settings.deviceName, QStringLiteral("TQS7430D-10"));
        QCOMPARE(settings.familyName, QStringLiteral("TQS74x0"));
        QCOMPARE(settings.secondsToSave, 5);
        QCOMPARE(settings.slowdownFactor, 1);
        QCOMPARE(settings.codesToSave, 5000000);
        QVERIFY(!settings.savingCodes);
        QCOMPARE(settings.theme, 0);
        QCOMPARE(settings.sampleCount, 16384);
        QCOMPARE(settings.samplesPerBin, 64);
        QCOMPARE(settings.inlLength, 0);
        QCOMPARE(settings.vref, 4.096);
        QCOMPARE(settings.dcLeakage, 2.0);
        QCOMPARE(settings.spectralLeakage, 2.0);
        QCOMPARE(settings.fftWindow, QStringLiteral("Blackman"));
        QCOMPARE(settings.sampleCountOptions, (std::set<int>{2048, 4096, 8192, 16384, 32768, 65536}));
        QCOMPARE(settings.samplesPerBinOptions, (std::set<int>{16, 32, 64, 128, 256, 512}));
        QCOMPARE(settings.spiBaudMin, std::optional<int>(1));
        QCOMPARE(settings.spiBaudMax, std::optional<int>(100000000));
        QCOMPARE(settings.spiBaudRate, std::optional<int>(20000000));
        QCOMPARE(settings.cacheBufferSizeByRate.size(), 12);
        QCOMPARE(settings.cacheBufferSizeByRate.value(50), 16384);
        QCOMPARE(settings.cacheBufferSizeByRate.value(800), 262144);
        QCOMPARE(settings.cacheBufferSizeByRate.value(10000), 2097152);
    }

    // Usable values are finite, strictly above zero and at most kMaxVrefVolts. The rows cover
    // zero, negative, just over the bound, past 32 bits, huge, infinity and NaN.
    void referenceVoltageBounds_data() {
        QTest::addColumn<double>("volts");
        QTest::addColumn<bool>("usable");
        QTest::newRow("typical") << 4.096 << true;
        QTest::newRow("smallest typed") << 0.0001 << true;
        QTest::newRow("the bound") << SettingsModel::kMaxVrefVolts << true;
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("negative") << -1.0 << false;
        QTest::newRow("above the bound") << 100.0001 << false;
        QTest::newRow("past 32 bits") << 4294967297.0 << false;
        QTest::newRow("huge") << 1e20 << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
    }
    void referenceVoltageBounds() {
        QFETCH(double, volts);
        QFETCH(bool, usable);
        QCOMPARE(SettingsModel::isUsableVref(volts), usable);
        if (usable) {
            // The LSB of the widest part and a full-scale measurement stay finite.
            QVERIFY(std::isfinite(volts / 8388608.0 * 1e6));
            QVERIFY(std::isfinite(volts / 8388608.0 * 8388608.0));
        }
    }

    // A leakage must stay below half the active rate (kHz); a rate change can make it unusable,
    // and the default for the new rate then fits it.
    void leakagesAgainstTheRate() {
        // In generic-SPI mode the rate is in samples per second, and the limit is half of it in
        // kHz: 4000 gives 2.0. The bound is strict, so 0.5 fails at 1000 while 0.4999 passes. Zero
        // and NaN always fail. In both fallback cases the default equals the rate in ksps divided
        // by 100: 1000 samples per second gives 0.01, and 3 ksps gives 0.03.
        Device device;
        SettingsModel settings(device);
        device.info.family = familyOf(DeviceType::mdt_DS_ADC, OperationMode::dop_gen_spi);
        device.info.sampleRate = 4000;  // samples per second
        settings.dcLeakage = settings.spectralLeakage = 0.5;
        QCOMPARE(settings.leakageLimitKHz().value_or(-1), 2.0);
        QVERIFY(settings.leakagesFitRate());
        device.info.sampleRate = 1000;  // the rate falls: 0.5 kHz is half of it
        QVERIFY(!settings.isUsableLeakage(0.5));
        QVERIFY(settings.isUsableLeakage(0.4999));
        QVERIFY(!settings.leakagesFitRate());
        QCOMPARE(settings.defaultLeakageKHz(), 0.01);
        QVERIFY(settings.isUsableLeakage(settings.defaultLeakageKHz()));
        QVERIFY(!settings.isUsableLeakage(0));
        QVERIFY(!settings.isUsableLeakage(std::numeric_limits<double>::quiet_NaN()));
        // Outside generic-SPI mode the rate is in ksps and the default is 2 kHz where it fits.
        device.info.family = familyOf(DeviceType::mdt_SAR_ADC, OperationMode::dop_fw_acq_spi);
        device.info.sampleRate = 1000;
        QCOMPARE(settings.defaultLeakageKHz(), 2.0);
        QVERIFY(settings.leakagesFitRate());
        device.info.sampleRate = 3;  // 1.5 kHz: 2 kHz no longer fits
        QCOMPARE(settings.defaultLeakageKHz(), 0.03);
        // No rate known (no board): any leakage above 0 is kept.
        device.info.sampleRate = 0;
        QVERIFY(!settings.leakageLimitKHz().has_value());
        QVERIFY(settings.isUsableLeakage(500));
    }

    void cacheBufferSize_data() {
        QTest::addColumn<std::optional<int>>("rate");
        QTest::addColumn<int>("sampleCount");
        QTest::addColumn<bool>("genericSpi");
        QTest::addColumn<int>("size");
        QTest::newRow("250 ksps, 16384") << std::optional<int>(250) << 16384 << false << 65536;
        QTest::newRow("250 ksps, 131072") << std::optional<int>(250) << 131072 << false << 131072;
        QTest::newRow("300 ksps not in the table") << std::optional<int>(300) << 16384 << false << 16384;
        QTest::newRow("10000 ksps") << std::optional<int>(10000) << 16384 << false << 2097152;
        QTest::newRow("generic SPI") << std::optional<int>(10000) << 512 << true << 512;
        QTest::newRow("no rate") << std::optional<int>() << 4096 << false << 4096;
        QTest::newRow("no rate, no samples") << std::optional<int>() << 0 << false << 2048;
    }
    // Outside generic SPI the result is the larger of the table entry for the rate and the sample
    // count. At rate 250, a count of 16384 gives 65536 and a count of 131072 gives 131072. A rate
    // missing from the table, or generic SPI, gives the sample count. With no rate and no samples
    // the result is 2048.
    void cacheBufferSize() {
        QFETCH(std::optional<int>, rate);
        QFETCH(int, sampleCount);
        QFETCH(bool, genericSpi);
        QFETCH(int, size);
        Device device;
        device.info.family.opMode = genericSpi ? OperationMode::dop_gen_spi : OperationMode::dop_fw_acq_spi;
        SettingsModel settings(device);
        settings.sampleCount = sampleCount;
        QCOMPARE(settings.getCacheBufferSize(rate), size);
    }

    // The byte count rounds the resolution up to whole bytes: 24 bits give 3 and 12 bits give 2.
    // The default resolution gives 2.
    void bytesPerSampleFollowTheResolution() {
        Device device;
        const SettingsModel settings(device);
        QCOMPARE(settings.getNoBytes(), 2);
        device.info.resolution = 24;
        QCOMPARE(settings.getNoBytes(), 3);
        device.info.resolution = 12;
        QCOMPARE(settings.getNoBytes(), 2);
    }

    // An inlLength of 0 means the length is derived as samplesPerBin shifted left by the
    // resolution. The default 4194304 is 64 × 2^16. At 24 bits, 64 << 24 is 2^30, which fits in an
    // int. 128 × 2^24 = 2^31 and 512 × 2^24 do not fit, so both give nullopt.
    void inlLength() {
        Device device;
        SettingsModel settings(device);
        QCOMPARE(settings.getINLLength(), std::optional<int>(4194304));
        settings.inlLength = 1000;
        QCOMPARE(settings.getINLLength(), std::optional<int>(1000));
        settings.inlLength = 0;
        device.info.resolution = 24;
        QCOMPARE(settings.getINLLength(), std::optional<int>(64 << 24));
        // 512 x 2^24 does not fit a library count.
        settings.samplesPerBin = 512;
        QCOMPARE(settings.getINLLength(), std::nullopt);
        settings.samplesPerBin = 128;
        QCOMPARE(settings.getINLLength(), std::nullopt);
    }

    // Outside generic SPI, setPeriodoOptions ignores the rate and the current choices. It restores
    // the default options and a count of 16384.
    void sampleCountOptionsOutsideGenericSpi() {
        Device device;
        SettingsModel settings(device);
        settings.sampleCount = 512;
        settings.sampleCountOptions = {1};
        settings.setPeriodoOptions(familyOf(DeviceType::mdt_DS_ADC, OperationMode::dop_fw_acq_spi), 50);
        QCOMPARE(settings.sampleCount, 16384);
        QCOMPARE(settings.sampleCountOptions, SettingsModel::defaultSampleCountOptions());
    }

    // The rows show that the count is the largest power of two not above the rate, and a missing
    // rate or a rate of 0 counts as 1000. The options run from count/16 to count×16: 1000 gives
    // 512 and 32 through 8192. Integer division folds the options below a count of 1 into 0. At
    // 2^30, only the options up to 2^30 fit in an int.
    void sampleCountOptionsInGenericSpi_data() {
        QTest::addColumn<std::optional<int>>("rate");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::set<int>>("options");
        QTest::newRow("1000") << std::optional<int>(1000) << 512
                              << std::set<int>{32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};
        QTest::newRow("none counts as 1000")
            << std::optional<int>() << 512 << std::set<int>{32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};
        QTest::newRow("4000") << std::optional<int>(4000) << 2048
                              << std::set<int>{128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
        QTest::newRow("1") << std::optional<int>(1) << 1 << std::set<int>{0, 1, 2, 4, 8, 16};
        QTest::newRow("exact power 1024")
            << std::optional<int>(1024) << 1024 << std::set<int>{64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384};
        QTest::newRow("0 counts as 1000")
            << std::optional<int>(0) << 512 << std::set<int>{32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};
        QTest::newRow("huge rate keeps options that fit")
            << std::optional<int>(2000000000) << 1073741824
            << std::set<int>{67108864, 134217728, 268435456, 536870912, 1073741824};
    }
    void sampleCountOptionsInGenericSpi() {
        QFETCH(std::optional<int>, rate);
        QFETCH(int, count);
        QFETCH(std::set<int>, options);
        Device device;
        SettingsModel settings(device);
        settings.setPeriodoOptions(familyOf(DeviceType::mdt_SAR_ADC, OperationMode::dop_gen_spi), rate);
        QCOMPARE(settings.sampleCount, count);
        QCOMPARE(settings.sampleCountOptions, options);
    }

    // DAC families leave both the count and the options untouched, in either mode.
    void dacPartsKeepTheirOptions() {
        Device device;
        SettingsModel settings(device);
        settings.sampleCount = 777;
        settings.sampleCountOptions = {777};
        settings.setPeriodoOptions(familyOf(DeviceType::mdt_DAC, OperationMode::dop_gen_spi), 4000);
        settings.setPeriodoOptions(familyOf(DeviceType::mdt_DAC, OperationMode::dop_fw_acq_spi), 4000);
        QCOMPARE(settings.sampleCount, 777);
        QCOMPARE(settings.sampleCountOptions, std::set<int>{777});
    }
};

QTEST_GUILESS_MAIN(SettingsModelTest)
#include "settings_model_test.moc"
