/*
 * Turns metric values into display text. convert dispatches on the metric to a converter that
 * rescales by unit, using the formulas and the current FFT result, and most converters then format
 * through rangeRuleText. The input, output and code converters ignore x and read the current
 * sample bytes instead.
 */
#include "gui/backend/metrics/metric_converters.h"

#include "gui/backend/results/fft_result.h"
#include "gui/backend/results/number_text.h"

#include <cmath>

namespace vrlgui {

namespace {

constexpr double kRangeRuleLimit = 1048576;  // 2^20

// Infinities and NaN keep their double text, because truncating them to int64 would be undefined.
std::string truncatedText(double value) {
    if (!std::isfinite(value)) return doubleText(value);
    return integerText(static_cast<std::int64_t>(std::trunc(value)));
}

}  // namespace

std::string rangeRuleText(double value, const std::string& unit, int decimals) {
    // A count of codes is a whole number at any size: a 24-bit part's range is about 1.5e7.
    if (integerUMs().count(unit) != 0) return truncatedText(value);
    // The bounds are inclusive, so 1048576 itself still prints in fixed form, while 2e6 takes
    // exponent form.
    if (value < -kRangeRuleLimit || value > kRangeRuleLimit) return exponentText(value, 2);
    return fixedText(value, decimals);
}

bool MetricConverters::hasConverter(Model model) const {
    switch (model) {
        case Model::offset:
        case Model::range:
        case Model::noiseFloor:
        case Model::snr:
        case Model::sinad:
        case Model::sfdr:
        case Model::hd2:
        case Model::hd3:
        case Model::hd4:
        case Model::hd5:
        case Model::hd6:
        case Model::hd7:
        case Model::input:
        case Model::output:
        case Model::code: return true;
        default: return false;
    }
}

std::optional<std::string> MetricConverters::convert(Model model, const std::string& unit, double x) const {
    switch (model) {
        case Model::offset: return offsetText(unit, x);
        case Model::range: return rangeText(unit, x);
        case Model::noiseFloor: return noiseFloorText(unit, x);
        case Model::snr:
        case Model::sinad:
        case Model::sfdr: return noiseText(unit, x);
        case Model::hd2:
        case Model::hd3:
        case Model::hd4:
        case Model::hd5:
        case Model::hd6:
        case Model::hd7: return harmonicsText(unit, x);
        case Model::input: return inputVoltageText();
        case Model::output: return outputBitsText();
        case Model::code: return codeText();
        default: return std::nullopt;
    }
}

std::string MetricConverters::offsetText(const std::string& unit, double x) const {
    // Any unit other than "uV" leaves x in LSB. For example, 3 LSB with a 38.147 µV LSB becomes
    // about 114.44 µV.
    if (unit == "uV") x = x * model_.formulas().getLSB() * 1e6;
    return fixedText(x, 7);
}

std::string MetricConverters::rangeText(const std::string& unit, double x) const {
    // Magnitudes at or above kAbsentValueMark print "NaN" before any unit conversion.
    if (std::fabs(x) >= static_cast<double>(kAbsentValueMark)) return "NaN";
    if (unit == "mV") x = x * model_.formulas().getLSB() * 1e3;
    return rangeRuleText(x, unit, 3);
}

std::string MetricConverters::noiseText(const std::string& unit, double x) const {
    // The relative figure is shifted by the fundamental's power. For example, 90 dB with fundPower
    // -1 gives 91 dBFS.
    if (unit == "dBFS") x -= model_.sources().currentFft().fundPower;
    return rangeRuleText(x, unit, 2);
}

std::string MetricConverters::harmonicsText(const std::string& unit, double x) const {
    // Harmonics go the other way: -100 dBc with fundPower -1 gives -101 dBFS.
    if (unit == "dBFS") x += model_.sources().currentFft().fundPower;
    return rangeRuleText(x, unit, 2);
}

std::string MetricConverters::noiseFloorText(const std::string& unit, double x) const {
    const PartFigures p = model_.formulas().part();
    if (unit == "dBFS/Hz") {
        // Per bin to per hertz: add 10·log10 of the bin count and subtract 10·log10 of the Nyquist
        // band in hertz. For example, 65536 samples at 1000 ksps shift the value by about +45.15 -
        // 56.99 = -11.84 dB.
        x = x + 10 * std::log10(p.sampleCount / 2) - 10 * std::log10(p.rateKsps * 1000 / 2);
    } else if (unit == "uVrms") {
        // dBFS to the rms voltage of a full-scale sine, then to microvolts.
        const double fullScaleRms = std::ldexp(1.0, p.resolution) * model_.formulas().getLSB() / (2 * std::sqrt(2.0));
        // Dividing by 20 reflects that the value is an amplitude ratio. For example, resolution 16
        // with a 38.147 µV LSB gives a full-scale rms of about 0.884 V, so -100 dBFS becomes about
        // 8.84 µVrms.
        x = std::pow(10.0, x / 20) * fullScaleRms * 1e6;
    }
    return rangeRuleText(x, unit, 2);
}

std::int64_t MetricConverters::composedSampleCode() const {
    const std::vector<int> bytes = model_.sources().sampleBytes();
    const int b = model_.formulas().part().bytesPerSample;
    std::int64_t raw = 0;
    // Only the first sample is composed, most significant byte first, using the smaller of
    // bytesPerSample and the bytes available. For example, bytes {0x12, 0x34} with 2 bytes per
    // sample give 0x1234 = 4660, which rawToCode then turns into a code.
    for (int i = 0; i < b && i < static_cast<int>(bytes.size()); ++i) {
        raw = (raw << 8) | (bytes[static_cast<size_t>(i)] & 0xFF);
    }
    return model_.sources().rawToCode(raw);
}

std::string MetricConverters::inputVoltageText() const {
    const double volts = static_cast<double>(composedSampleCode()) * model_.formulas().getLSB();
    // A NaN LSB makes the product NaN, so the text shows "NaN" instead of digits.
    if (std::isnan(volts)) return "NaN";
    return fixedText(volts, 7);
}

std::string MetricConverters::outputBitsText() const {
    const std::vector<int> bytes = model_.sources().sampleBytes();
    const int b = model_.formulas().part().bytesPerSample;
    const int n = static_cast<int>(bytes.size());
    std::string out;
    // Every byte prints as eight digits, most significant bit first. For example, four bytes at 2
    // bytes per sample give two lines of 16 digits.
    for (int i = 0; i < n; ++i) {
        const int v = bytes[static_cast<size_t>(i)];
        for (int bit = 7; bit >= 0; --bit) out += ((v >> bit) & 1) ? '1' : '0';
        // A line per sample: the break follows each sample's last byte, none after the last one.
        if (b > 0 && i % b == b - 1 && i != n - 1) out += '\n';
    }
    return out;
}

// Gives the same composed code that the input-voltage text scales, printed as an integer.
std::string MetricConverters::codeText() const { return integerText(composedSampleCode()); }

}  // namespace vrlgui
