#pragma once
// One analysis plot: its value-axis title, the zoomable chart with the x title below it, and for
// the time plot the codes title on the right. The series are drawn from the plot's spots, reduced
// to the plot's pixel columns.

#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "gui/backend/charts/chart_spots.h"
#include "gui/backend/charts/chart_view.h"
#include "gui/backend/charts/zoomable_chart_state.h"
#include "gui/screens/charts/chart_context.h"

class QCustomPlot;
class QLabel;

namespace vrlgui {

class VerticalTitle;
class ZoomableChart;

class ChartViewState : public QWidget {
    Q_OBJECT

public:
    explicit ChartViewState(const ChartContext& context, QWidget* parent = nullptr);
    ~ChartViewState() override;

    // New fields for the plot (made afresh at every build); the line width carries over.
    void setData(ChartView data);
    // Spots and chart again for the current window.
    void rebuild();
    void setTheme(const ChartTheme& theme);

    const ChartView& data() const { return data_; }
    int lineWidth() const { return lineWidth_; }
    ZoomableChart* chart() const { return chart_; }

    // The touch tooltips of the points nearest to a pointer position in the chart's pixels.
    QStringList touchAt(QPointF position);
    void clearTouch();

private:
    struct Drawing;

    void draw(QCustomPlot& plot, const ChartWindow& window);
    void setUpSeries(QCustomPlot& plot);
    void styleAxes(QCustomPlot& plot);
    std::string label(double v, double interval, bool valueAxis, bool rightCodeAxis) const;
    void describe(const ChartWindow& window);

    ChartContext context_;
    ChartView data_;
    GeneratedSpots spots_;
    std::vector<std::vector<double>> spareStorage_;
    int lineWidth_ = 1;
    ChartWindow window_;
    // Every how many bits the bit plot's x axis carries a number, from the plot's width.
    int bitLabelStride_ = 1;
    // The window the accessible description tells of; none after new data.
    std::optional<ChartWindow> describedWindow_;
    std::unique_ptr<Drawing> drawing_;
    VerticalTitle* yTitle_ = nullptr;
    VerticalTitle* codesTitle_ = nullptr;
    QLabel* xTitle_ = nullptr;
    ZoomableChart* chart_ = nullptr;
};

}  // namespace vrlgui
