#pragma once

#include <cstdint>
#include <functional>

namespace vrlgui {

// The figures of the selected part and the settings that the formulas and converters use,
// read afresh from Device.info and SettingsModel at each use.
struct PartFigures {
    int resolution = 16;
    bool twosComplement = true;
    double vref = 4.096;      // volts
    int sampleCount = 16384;  // FFT length
    double rateKsps = 1000;   // DeviceInfo.getSampleRateForMath
    int sampleRate = 1000;    // DeviceInfo.sampleRate as the library reports it
    int bytesPerSample = 2;   // SettingsModel.getNoBytes
};

using PartFiguresSource = std::function<PartFigures()>;

// Raw sample word to code (DeviceInfo.getCodes for one value).
using RawToCode = std::function<std::int64_t(std::int64_t raw)>;

}  // namespace vrlgui
