#include "gui/screens/charts/chart_axis_ticker.h"

#include <algorithm>
#include <cmath>

namespace vrlgui {

ChartAxisTicker::ChartAxisTicker(LabelFunction label, double fixedStep)
    : label_(std::move(label)), fixedStep_(fixedStep) {
    setTickCount(6);
}

double ChartAxisTicker::getTickStep(const QCPRange& range) {
    return fixedStep_ > 0.0 ? fixedStep_ : QCPAxisTicker::getTickStep(range);
}

int ChartAxisTicker::getSubTickCount(double) { return 0; }

QString ChartAxisTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    return QString::fromStdString(label_(tick, interval_));
}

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
