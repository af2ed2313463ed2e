#pragma once
// The selected part: part number, family, resolution, coding, channels and sample rates, and the
// conversion between raw sample words and codes.

#include "gui/backend/device/device_family.h"

#include <QList>
#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace vrlgui {

// Highest rate the delta-sigma rate cache holds, and its value when the library gives none.
inline constexpr int kMaxCachedSampleRate = 4000;

// Bytes per sample word: resolution / 8 rounded half away from zero (12 -> 2, 16 -> 2, 24 -> 3).
int bytesPerSample(int resolution);

struct DeviceInfo {
    int channelCount = 1;
    int maxSampleRateLow = kMaxCachedSampleRate;
    int maxSampleRateHigh = kMaxCachedSampleRate;
    QString partNumber;
    int resolution = 16;
    bool twosComplement = true;
    // ksps for the SAR family, samples per second otherwise, as the library reports it.
    int sampleRate = 1000;
    int requestedSampleRate = 1000;
    std::set<int> sampleRateOptions;
    DeviceFamily family;

    DeviceInfo() = default;
    DeviceInfo(bool twosComplementCoding, DeviceFamily deviceFamily, QString part, int channels, int bits,
               std::set<int> rateOptions);

    // "TQS7430D-10" of "TQS74x0", 16-bit two's complement, one channel, rates {1000}, mode
    // dop_fw_acq_spi: what the program describes while no board is connected.
    static DeviceInfo offlineDefault();

    // Rate in ksps: in generic-SPI mode the rate is in samples per second.
    double getSampleRateForMath() const;
    int getDefaultResolution() const;  // 24 for delta-sigma parts, else 16
    bool isDefaultResolution() const;
    // None or above 4000 caches 4000.
    void setMaxSampleRateInCache(std::optional<int> low, std::optional<int> high);

    // Raw words (aligned to the top bit of their bytes) to signed codes, in place.
    void getCodes(QList<qint64>& words) const;
    // Codes back to raw words, in place; negative codes stay negative.
    void convertBackCodesToInput(QList<qint64>& codes) const;
    void getCodes(std::vector<int>& words) const;
    void convertBackCodesToInput(std::vector<int>& codes) const;
    qint64 codeOf(qint64 word) const;
    qint64 wordOf(qint64 code) const;
};

}  // namespace vrlgui
