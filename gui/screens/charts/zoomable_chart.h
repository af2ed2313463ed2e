#pragma once
// A QCustomPlot whose pointer and key input drive the zoomable chart's gestures and nothing
// else: the plot's own wheel zoom and range drag stay off.

#include <qcustomplot.h>

#include <functional>

#include "gui/backend/charts/zoomable_chart_state.h"
#include "gui/screens/charts/chart_context.h"
#include "gui/screens/charts/chart_shortcut_dispatcher.h"

namespace vrlgui {

class ZoomableChart : public QCustomPlot, public ChartKeyTarget {
    Q_OBJECT

public:
    // Draws the plot for a window: (plot, window).
    using ChartBuilder = std::function<void(QCustomPlot&, const ChartWindow&)>;

    ZoomableChart(const ZoomableChartConfig& config, const ChartContext& context, ChartBuilder builder,
                  QWidget* parent = nullptr);
    ~ZoomableChart() override;

    void setConfig(const ZoomableChartConfig& config);
    // Reads the window back from the store, draws it and repaints.
    void rebuild();
    ZoomableChartState& logic() { return logic_; }

    // Pointer moves without a button (touch tooltips), and the pointer leaving the plot.
    std::function<void(QPointF)> onHover;
    std::function<void()> onLeave;

    bool acceptsChartKeys() const override { return isVisible(); }
    bool chartKey(const ChartKeyEvent& event) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyMargins();
    void press(QMouseEvent* event);

    ZoomableChartState logic_;
    ChartBuilder builder_;
    ChartShortcutDispatcher* shortcuts_;
};

}  // namespace vrlgui
