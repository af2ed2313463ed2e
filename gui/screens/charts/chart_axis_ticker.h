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

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

private:
    LabelFunction label_;
    double fixedStep_;
    double interval_ = 1.0;
};

}  // namespace vrlgui
