#pragma once
// Grid positions of an axis with the chart logic's labels; the window's two ends are offered as
// positions too, and the bit plot steps by whole bits.

#include <qcustomplot.h>

#include <functional>
#include <string>

namespace vrlgui {

class ChartAxisTicker : public QCPAxisTicker {
public:
    // (position, interval) -> label; empty for none.
    using LabelFunction = std::function<std::string(double, double)>;

    ChartAxisTicker(LabelFunction label, double fixedStep);

    // Keeps neighbouring positions at least minPitchPx apart on an axis axisPixels long: a short
    // axis gets fewer, wider-spaced positions, so that its labels do not lie on each other.
    void setSpacing(double axisPixels, double minPitchPx);

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

private:
    LabelFunction label_;
    double fixedStep_;
    double interval_ = 1.0;
    double axisPixels_ = 0.0;
    double minPitchPx_ = 0.0;
};

}  // namespace vrlgui
