// The points and axis labels of a DAC channel's output chart, without a widget.
#pragma once

#include <string>
#include <vector>

namespace vrlgui {

struct DacChartPoints {
    std::vector<double> x;  // milliseconds, or sample indexes when the rate is unknown
    std::vector<double> y;  // output codes
    bool byIndex = false;
    double minX = 0.0;
    double maxX = 1.0;
};

// Output code i at i x 1000 / sampleRate ms; by index when the rate is 0 or below. One code is
// drawn at 0 and at one step, so that a DC level shows as a short flat line.
DacChartPoints dacChartPoints(const std::vector<int>& outputs, int sampleRate);

// Left axis over 0 .. top: whole numbers, none within 10 % of the top but the top itself.
std::string dacCodeAxisLabel(double value, double top);
// Bottom axis: only values within 0.0001 of a whole number.
std::string dacTimeAxisLabel(double value);

}  // namespace vrlgui
