#pragma once

#include "gui/backend/metrics/part_figures.h"

namespace vrlgui {

// Code and voltage formulas of the selected part, for the plots, the metrics and the DAC screens.
class Formulas {
public:
    explicit Formulas(PartFiguresSource part) : part_(std::move(part)) {}

    double getCodesSpan() const;  // 2^resolution
    double getLSB() const;        // volts: vref / 2^resolution, doubled for two's complement
    double getMaxCode() const;    // 2^resolution / 2 for two's complement, else 2^resolution
    double getMinCode() const;    // -(2^resolution / 2) for two's complement, else 0
    double getTimeStep() const;   // 1000 / DeviceInfo.sampleRate

    PartFigures part() const { return part_(); }

private:
    PartFiguresSource part_;
};

}  // namespace vrlgui
