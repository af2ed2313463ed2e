#pragma once
// The acquisition and analysis settings with their built-in defaults, the sample-buffer size for
// a rate and the byte width of a sample. Nothing is read from or written to a file.

#include "gui/backend/device/device_family.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>

namespace vrlgui {

class Device;

class SettingsModel {
public:
    explicit SettingsModel(const Device& device);

    // Sample-buffer size in samples by sample rate in ksps.
    QMap<int, int> cacheBufferSizeByRate = defaultCacheBufferSizes();
    int slot = 1;                                                 // active mikroBUS slot
    QStringList supportedDevices{QStringLiteral("TQS7430D-10")};  // library order, no repeats
    QStringList deviceFamilies{QStringLiteral("TQS74x0")};        // library order, no repeats
    QString deviceName = QStringLiteral("TQS7430D-10");
    QString familyName = QStringLiteral("TQS74x0");
    int secondsToSave = 5;
    int slowdownFactor = 1;  // continuous codes: only every n-th completion updates the plot
    int codesToSave = 5000000;
    bool savingCodes = false;
    int theme = 0;               // 0 dark, 1 light
    int sampleCount = 16384;     // samples per acquisition, also the FFT length
    int samplesPerBin = 64;      // INL samples per code
    int inlLength = 0;           // 0: samplesPerBin x 2^resolution
    double vref = 4.096;         // volts
    double dcLeakage = 2;        // kHz
    double spectralLeakage = 2;  // kHz
    QString fftWindow = QStringLiteral("Blackman");
    std::set<int> sampleCountOptions = defaultSampleCountOptions();
    std::set<int> samplesPerBinOptions{16, 32, 64, 128, 256, 512};
    std::optional<int> spiBaudMin = 1;          // Hz, generic-SPI mode
    std::optional<int> spiBaudMax = 100000000;  // Hz
    std::optional<int> spiBaudRate = 20000000;  // Hz

    // Generic-SPI mode: sampleCount. Else the table's size for the rate, at least sampleCount;
    // a missing rate with a non-positive sampleCount gives 2048.
    int getCacheBufferSize(std::optional<int> rateKsps) const;
    int getNoBytes() const;
    // inlLength, or samplesPerBin x 2^resolution; none when that exceeds 2,147,483,647.
    std::optional<int> getINLLength() const;
    // Sample-count options for the family at the rate (none counts as 1000): the fixed list
    // outside generic-SPI mode, powers of two around the rate inside it; other device types keep
    // their options.
    void setPeriodoOptions(const DeviceFamily& family, std::optional<int> rate);

    // The highest reference voltage taken, in volts: far above any converter's reference (the
    // parts run at 2.4 to 5 V) and far inside the library's millivolt attribute (int32).
    static constexpr double kMaxVrefVolts = 100.0;
    // A reference above 0 and at most kMaxVrefVolts: every LSB, voltage and measurement of the
    // program scales by it, so anything else would show as NaN or absurd axes.
    static bool isUsableVref(double volts);

    // Half the active sample rate in kHz: a leakage zone that wide leaves the spectrum no bins to
    // analyse, so every FFT fails. None while the rate is unknown (no board).
    std::optional<double> leakageLimitKHz() const;
    // A leakage above 0 and below the limit (any leakage above 0 while the rate is unknown).
    bool isUsableLeakage(double kHz) const;
    bool leakagesFitRate() const { return isUsableLeakage(dcLeakage) && isUsableLeakage(spectralLeakage); }
    // The leakage that a board, mode or rate change brings: 1 % of the rate in generic-SPI mode,
    // else 2 kHz, or 1 % of the rate where 2 kHz does not fit it.
    double defaultLeakageKHz() const;

    static QMap<int, int> defaultCacheBufferSizes();
    static std::set<int> defaultSampleCountOptions();
    static constexpr int kDefaultSampleCount = 16384;

private:
    const Device& device_;
};

}  // namespace vrlgui
