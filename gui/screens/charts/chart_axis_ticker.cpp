/*
 * Chooses tick positions and labels for a chart axis on top of the plotting library's ticker. A
 * positive fixed step overrides the library's choice; otherwise the step grows until ticks stand
 * at least minPitchPx apart. createTickVector records the step for the label function and adds
 * both range ends. getTickLabel hands each position and that step to the supplied function.
 */
#include "gui/screens/charts/chart_axis_ticker.h"

#include <algorithm>
#include <cmath>

namespace vrlgui {

namespace {
constexpr int kTickCount = 6;
}  // namespace

ChartAxisTicker::ChartAxisTicker(LabelFunction label, double fixedStep)
    : label_(std::move(label)), fixedStep_(fixedStep) {
    setTickCount(kTickCount);
}

void ChartAxisTicker::setSpacing(double axisPixels, double minPitchPx) {
    axisPixels_ = axisPixels;
    minPitchPx_ = minPitchPx;
}

double ChartAxisTicker::getTickStep(const QCPRange& range) {
    if (fixedStep_ > 0.0) {
        return fixedStep_;
    }
    double step = QCPAxisTicker::getTickStep(range);
    const double span = range.size();
    if (axisPixels_ > 0.0 && minPitchPx_ > 0.0 && span > 0.0 && std::isfinite(span)) {
        // The readable steps of fewer positions, until neighbours stand far enough apart.
        for (int count = kTickCount - 1; count >= 1 && axisPixels_ * step / span < minPitchPx_; --count) {
            setTickCount(count);
            step = std::max(step, QCPAxisTicker::getTickStep(range));
        }
        // The count is restored so the next range starts again from six positions.
        setTickCount(kTickCount);
    }
    return step;
}

int ChartAxisTicker::getSubTickCount(double) { return 0; }

QString ChartAxisTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    return QString::fromStdString(label_(tick, interval_));
}

// Positions outside the range are dropped, and each end is added unless it is already a tick;
// sorting puts the ends in their place.
QVector<double> ChartAxisTicker::createTickVector(double tickStep, const QCPRange& range) {
    interval_ = tickStep;
    QVector<double> ticks = QCPAxisTicker::createTickVector(tickStep, range);
    ticks.erase(
        std::remove_if(ticks.begin(), ticks.end(), [&](double t) { return t < range.lower || t > range.upper; }),
        ticks.end());
    for (const double end : {range.lower, range.upper}) {
        if (std::find(ticks.begin(), ticks.end(), end) == ticks.end()) {
            ticks.push_back(end);
        }
    }
    std::sort(ticks.begin(), ticks.end());
    return ticks;
}

}  // namespace vrlgui
