/*
 * Describes the selected part and converts between raw sample words and codes. A word of
 * bytesPerSample bytes holds the code in its top bits. codeOf shifts the padding bits out and, for
 * two's complement parts, extends the sign; wordOf multiplies the padding back in. The other
 * members scale the sample rate for math and cap the cached delta-sigma rates.
 */
#include "gui/backend/device/device_info.h"

#include <algorithm>

namespace vrlgui {

int bytesPerSample(int resolution) {
    // Halves away from zero: (r + 4) / 8 for r >= 0.
    if (resolution <= 0) return 0;
    // For example, 10 gives 14 / 8 = 1, 12 gives 2 and 20 gives 3.
    return (resolution + 4) / 8;
}

DeviceInfo::DeviceInfo(bool twosComplementCoding, DeviceFamily deviceFamily, QString part, int channels, int bits,
                       std::set<int> rateOptions)
    : channelCount(channels),
      partNumber(std::move(part)),
      resolution(bits),
      twosComplement(twosComplementCoding),
      sampleRateOptions(std::move(rateOptions)),
      family(std::move(deviceFamily)) {}

DeviceInfo DeviceInfo::offlineDefault() {
    DeviceFamily family(DeviceFamily::allOpModes(), OperationMode::dop_fw_acq_spi, QStringLiteral("TQS74x0"),
                        DeviceType::mdt_SAR_ADC);
    return DeviceInfo(true, std::move(family), QStringLiteral("TQS7430D-10"), 1, 16, {1000});
}

double DeviceInfo::getSampleRateForMath() const {
    // A generic-SPI rate of 250000 gives 250.0.
    return family.isGenericSpi() ? sampleRate / 1000.0 : static_cast<double>(sampleRate);
}

int DeviceInfo::getDefaultResolution() const { return family.deviceType == DeviceType::mdt_DS_ADC ? 24 : 16; }

bool DeviceInfo::isDefaultResolution() const { return resolution == getDefaultResolution(); }

void DeviceInfo::setMaxSampleRateInCache(std::optional<int> low, std::optional<int> high) {
    auto capped = [](std::optional<int> rate) {
        // For example, 6000 and none both cache 4000, while 1200 stays 1200.
        return rate ? std::min(*rate, kMaxCachedSampleRate) : kMaxCachedSampleRate;
    };
    maxSampleRateLow = capped(low);
    maxSampleRateHigh = capped(high);
}

namespace {

struct WordLayout {
    int shift = 0;    // low bits below the code
    int signBit = 0;  // top bit of the word
};

WordLayout layoutFor(int resolution) {
    const int wordBits = 8 * bytesPerSample(resolution);
    // Parts of 9 to 11 bits round down to one byte; their codes then fill the word unshifted.
    const int bits = std::max(wordBits, resolution);
    // A 12-bit part gets a 16-bit word, shift 4 and sign bit 15. A 10-bit part gets shift 0 and
    // sign bit 9. The clamp keeps the sign bit within 0 to 62.
    return {std::max(0, wordBits - resolution), std::clamp(bits, 1, 63) - 1};
}

}  // namespace

qint64 DeviceInfo::codeOf(qint64 word) const {
    if (resolution <= 0 || resolution > 62) return word;
    const WordLayout layout = layoutFor(resolution);
    qint64 code = word >> layout.shift;
    // For a 12-bit word 0xFFF0, the shift gives 0xFFF and bit 15 is set. All bits from 12 up are
    // then filled, so the code is -1.
    if (twosComplement && ((word >> layout.signBit) & 1) != 0) {
        code |= -(qint64{1} << resolution);
    }
    return code;
}

qint64 DeviceInfo::wordOf(qint64 code) const {
    if (resolution <= 0 || resolution > 62) return code;
    // Multiplying rather than shifting left keeps negative codes negative: -1 at 12 bits gives
    // -16.
    return code * (qint64{1} << layoutFor(resolution).shift);
}

void DeviceInfo::getCodes(QList<qint64>& words) const {
    for (qint64& word : words) word = codeOf(word);
}

void DeviceInfo::convertBackCodesToInput(QList<qint64>& codes) const {
    for (qint64& code : codes) code = wordOf(code);
}

void DeviceInfo::getCodes(std::vector<int>& words) const {
    for (int& word : words) word = static_cast<int>(codeOf(word));
}

void DeviceInfo::convertBackCodesToInput(std::vector<int>& codes) const {
    for (int& code : codes) code = static_cast<int>(wordOf(code));
}

}  // namespace vrlgui
