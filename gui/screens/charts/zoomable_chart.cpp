/*
 * Routes a QCustomPlot's mouse and key input into a ZoomableChartState, which keeps the window and
 * the plot geometry. Each rebuild hands the state the widget's size, sets the axis rect's margins
 * from its geometry, lets the builder draw the window and repaints at once; every resize rebuilds.
 * Wheel events are refused, and pointer moves without a button go to onHover.
 */
#include "gui/screens/charts/zoomable_chart.h"

#include <cmath>

namespace vrlgui {

// Without a refreshPlot in the context an empty function is passed, so the state never holds an
// empty one.
ZoomableChart::ZoomableChart(const ZoomableChartConfig& config, const ChartContext& context, ChartBuilder builder,
                             QWidget* parent)
    : QCustomPlot(parent),
      logic_(config, context.store, context.selection, context.throttle, context.clock,
             context.refreshPlot ? context.refreshPlot : std::function<void()>([] {})),
      builder_(std::move(builder)),
      shortcuts_(context.shortcuts) {
    // No built-in interactions, so QCustomPlot's drag and zoom never compete with the state's
    // gestures.
    setInteractions(QCP::Interactions());
    setMouseTracking(true);
    setNoAntialiasingOnDrag(true);
    // Margins are set by hand from the geometry rather than sized by QCustomPlot to the labels.
    axisRect()->setAutoMargins(QCP::msNone);
    // The x labels' room: their padding, one line of their font, and the outward tick with a
    // little air.
    const QFontMetrics metrics(xAxis->tickLabelFont());
    logic_.setCompactBottomMargin(xAxis->tickLabelPadding() + metrics.height() + 8);
    applyMargins();
    if (shortcuts_ != nullptr) {
        // Registered here and removed in the destructor, so the dispatcher never keeps a pointer
        // to a destroyed chart.
        shortcuts_->add(this);
    }
}

ZoomableChart::~ZoomableChart() {
    if (shortcuts_ != nullptr) {
        shortcuts_->remove(this);
    }
}

void ZoomableChart::setConfig(const ZoomableChartConfig& config) {
    logic_.setConfig(config);
    applyMargins();
}

void ZoomableChart::applyMargins() {
    const PlotGeometry& g = logic_.geometry();
    axisRect()->setMargins(
        QMargins(int(PlotGeometry::leftMargin), 0, int(g.rightMargin()), static_cast<int>(std::lround(g.bottom()))));
}

void ZoomableChart::rebuild() {
    logic_.setBox(width(), height());
    // The bottom margin follows the box's height.
    applyMargins();
    logic_.rebuild();
    if (builder_) {
        builder_(*this, logic_.window());
    }
    // rpImmediateRefresh repaints now instead of queueing an update.
    replot(QCustomPlot::rpImmediateRefresh);
}

bool ZoomableChart::chartKey(const ChartKeyEvent& event) { return logic_.keyboardCallback(event); }

void ZoomableChart::press(QMouseEvent* event) {
    const QPointF p = event->position();
    if (event->button() == Qt::LeftButton) {
        logic_.pointerDown(p.x(), p.y(), PointerButton::primary);
    } else if (event->button() == Qt::RightButton) {
        logic_.pointerDown(p.x(), p.y(), PointerButton::secondary);
    }
    event->accept();
}

void ZoomableChart::mousePressEvent(QMouseEvent* event) { press(event); }

// The second press of a double click arrives as a double-click event: it is a press like any
// other, and the release that follows counts the click.
void ZoomableChart::mouseDoubleClickEvent(QMouseEvent* event) { press(event); }

void ZoomableChart::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // A held left or right button continues a gesture; only bare moves reach onHover.
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton)) {
        logic_.pointerMove(p.x(), p.y());
    } else if (onHover) {
        onHover(p);
    }
    event->accept();
}

void ZoomableChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        const QPointF p = event->position();
        logic_.pointerUp(p.x(), p.y());
    }
    event->accept();
}

// Ignored, so the wheel event passes to the parent widget instead of zooming.
void ZoomableChart::wheelEvent(QWheelEvent* event) { event->ignore(); }

void ZoomableChart::leaveEvent(QEvent* event) {
    if (onLeave) {
        onLeave();
    }
    QCustomPlot::leaveEvent(event);
}

void ZoomableChart::resizeEvent(QResizeEvent* event) {
    QCustomPlot::resizeEvent(event);
    rebuild();
}

}  // namespace vrlgui
