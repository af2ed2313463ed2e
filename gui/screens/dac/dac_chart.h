// One DAC channel's output codes as a line chart with a dot at every point, on a card with
// "Codes" above and the time axis title below. Nothing zooms or animates.
#pragma once

#include <QWidget>

#include <vector>

#include "gui/screens/charts/chart_theme.h"
#include "gui/screens/dac/dac_chart_points.h"

class QCustomPlot;
class QLabel;

namespace vrlgui {

class DACChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLeftAxisWidth = 40;
    static constexpr int kBottomAxisHeight = 30;

    explicit DACChart(QWidget* parent = nullptr);

    // Redraws only when something shown changed.
    void setState(const std::vector<int>& outputs, int sampleRate, double maxCode, const ChartTheme& theme);

    const std::vector<int>& outputs() const { return outputs_; }
    const DacChartPoints& points() const { return points_; }
    QCustomPlot* plot() const { return plot_; }
    QString timeTitle() const;

private:
    void redraw();
    void applyTheme();

    std::vector<int> outputs_;
    int sampleRate_ = 0;
    double maxCode_ = 0.0;
    bool drawn_ = false;
    ChartTheme theme_;
    DacChartPoints points_;
    QLabel* title_;
    QLabel* timeTitle_;
    QCustomPlot* plot_;
};

}  // namespace vrlgui
