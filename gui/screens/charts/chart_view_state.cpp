/*
 * Draws one analysis chart inside a ZoomableChart, with axis titles around it, and answers pointer
 * hover with tooltips and a marker line. setData installs a new ChartView and rebuilds series and
 * axis tickers. rebuild then turns the stored zoom window into spots through generateSpots. The
 * chart calls draw with the window to show. draw sets axis ranges, the selection band and tick
 * spacing, and reduces each series to pixel columns. Spot storage is passed back and forth through
 * spareStorage_, so each rebuild reuses memory.
 */
#include "gui/screens/charts/chart_view_state.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/backend/charts/axis_labels.h"
#include "gui/backend/charts/chart_accessible_text.h"
#include "gui/backend/charts/chart_palette.h"
#include "gui/backend/charts/drawing_range.h"
#include "gui/backend/charts/pixel_column_reduction.h"
#include "gui/backend/charts/tick_label_stride.h"
#include "gui/backend/charts/tooltip_text.h"
#include "gui/screens/charts/chart_axis_ticker.h"
#include "gui/screens/charts/vertical_title.h"
#include "gui/screens/charts/zoomable_chart.h"

namespace vrlgui {

namespace {

// This is the greatest horizontal pixel distance from the pointer at which a point still gets a
// tooltip.
constexpr double touchDistancePx = 10.0;

QColor colorOf(Argb argb) { return QColor::fromRgba(argb); }

// Copies the zoom kind and slot, the full axis ranges and the axis linkage that the zoomable chart
// needs.
ZoomableChartConfig configOf(const ChartView& data) {
    ZoomableChartConfig config;
    config.zoomKind = data.zoomKind;
    config.fullMaxX = data.maxX;
    config.fullMaxY = data.maxY;
    config.fullMinX = data.minX;
    config.fullMinY = data.minY;
    config.twoAxes = data.twoAxes();
    config.zoomSlot = data.zoomSlot;
    config.linkedX = data.linkedX();
    return config;
}

// Index of the point whose x is nearest to `x`; x in increasing order.
std::optional<std::size_t> nearestByX(std::span<const double> xs, std::span<const double> ys, double x) {
    // lower_bound finds the first x not below the target. The loop then scans two places before it
    // and one after, skipping non-finite points, and returns nothing when none of them is finite.
    // Example: xs {0, 1, 2, 3} and x 1.4 land on index 2; the scan covers indices 0 to 3 and picks
    // index 1.
    const auto at = std::lower_bound(xs.begin(), xs.end(), x);
    std::optional<std::size_t> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    const std::size_t centre = static_cast<std::size_t>(at - xs.begin());
    const std::size_t from = centre >= 2 ? centre - 2 : 0;
    for (std::size_t i = from; i < std::min(xs.size(), centre + 2); ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
            continue;
        }
        const double distance = std::abs(xs[i] - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

}  // namespace

// Holds the plot items this view adds to the chart, and buffers that every draw reuses so repeated
// draws during a drag need not reallocate them.
struct ChartViewState::Drawing {
    std::vector<QCPGraph*> graphs;
    QCPItemRect* selectionBand = nullptr;
    QCPItemStraightLine* touchLine = nullptr;
    std::vector<QCPItemText*> tooltips;
    std::vector<QCPItemStraightLine*> bitSeparators;
    ReducedSeries reduced;
    QVector<QCPGraphData> points;
    // The tickers of the value axis and the right code axis, spaced for the plot's height.
    QSharedPointer<ChartAxisTicker> valueTicker;
    QSharedPointer<ChartAxisTicker> codeTicker;
};

ChartViewState::ChartViewState(const ChartContext& context, QWidget* parent)
    : QWidget(parent), context_(context), drawing_(std::make_unique<Drawing>()) {
    yTitle_ = new VerticalTitle(QString(), true, this);
    codesTitle_ = new VerticalTitle("Codes", false, this);
    xTitle_ = new QLabel(this);
    xTitle_->setFixedHeight(20);
    xTitle_->setAlignment(Qt::AlignCenter);
    // draw becomes the chart's painting callback and receives the window the chart is about to
    // show.
    chart_ = new ZoomableChart(
        configOf(data_), context_, [this](QCustomPlot& plot, const ChartWindow& window) { draw(plot, window); }, this);
    // Hover and leave both ask for a queued replot, so several pointer moves handled in one
    // event-loop pass paint once.
    chart_->onHover = [this](QPointF p) {
        touchAt(p);
        chart_->replot(QCustomPlot::rpQueuedReplot);
    };
    chart_->onLeave = [this] {
        clearTouch();
        chart_->replot(QCustomPlot::rpQueuedReplot);
    };

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 8, 8, 0);
    layout->setSpacing(0);
    layout->addWidget(yTitle_, 0, 0);
    layout->addWidget(chart_, 0, 1);
    layout->addWidget(codesTitle_, 0, 2);
    layout->addWidget(xTitle_, 1, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(0, 1);

    auto& plot = *chart_;
    // The band is made once and shown only while a selection is being dragged.
    drawing_->selectionBand = new QCPItemRect(&plot);
    drawing_->selectionBand->setVisible(false);
    drawing_->selectionBand->setLayer(QStringLiteral("grid"));  // under the series
    drawing_->touchLine = new QCPItemStraightLine(&plot);
    drawing_->touchLine->setVisible(false);
    QPen touchPen(QColor(chart_colors::red), 3.0, Qt::CustomDashLine);
    touchPen.setDashPattern({2.0 / 3.0, 4.0 / 3.0});
    drawing_->touchLine->setPen(touchPen);
    setTheme(context_.theme);
    // Stays hidden until setData brings a view with two value axes.
    codesTitle_->setVisible(false);
}

ChartViewState::~ChartViewState() = default;

void ChartViewState::setTheme(const ChartTheme& theme) {
    context_.theme = theme;
    // With autoFillBackground the widget paints its palette's Window colour, so the margins around
    // the plot take the surface colour.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.surfaceColor);
    p.setColor(QPalette::WindowText, theme.textColor);
    setPalette(p);
    yTitle_->setColor(theme.textColor);
    codesTitle_->setColor(theme.textColor);
    xTitle_->setPalette(p);
    chart_->setBackground(QBrush(theme.surfaceColor));
    // The axes are restyled because their pens and tick labels take the theme's text colour.
    styleAxes(*chart_);
}

void ChartViewState::setData(ChartView data) {
    // The spots may view the old lists: let go of them before those lists go.
    spareStorage_ = spots_.spots.releaseStorage();
    data_ = std::move(data);
    yTitle_->setText(QString::fromStdString(data_.yTitle));
    xTitle_->setText(QString::fromStdString(data_.xTitle));
    codesTitle_->setVisible(data_.twoAxes());
    const QString name = QString::fromStdString(chartAccessibleName(data_.analysis));
    if (chart_->accessibleName() != name) chart_->setAccessibleName(name);
    // Forgetting the described window makes the next draw write a fresh accessible description for
    // the new data.
    describedWindow_.reset();
    chart_->setConfig(configOf(data_));
    // Graphs and tickers depend on the series count, the plot kind and the axes, so both are
    // rebuilt before rebuild draws.
    setUpSeries(*chart_);
    styleAxes(*chart_);
    rebuild();
}

void ChartViewState::rebuild() {
    const SlotWindow window = context_.store.windowOf(data_.zoomKind, data_.zoomSlot);
    const SpotLayout layout{isVisible(), static_cast<double>(this->window()->width())};
    // After setData the storage has already been taken back. Otherwise the current spots give
    // theirs up here, so generateSpots can refill it.
    if (spareStorage_.empty()) {
        spareStorage_ = spots_.spots.releaseStorage();
    }
    spots_ = generateSpots(data_, window, layout, lineWidth_, std::move(spareStorage_));
    // Clearing leaves the member empty, so the check above works the same on the next rebuild.
    spareStorage_.clear();
    // The width the spots chose is fed back into the next generation, and draw uses it for value
    // plots.
    lineWidth_ = spots_.lineWidth;
    chart_->rebuild();
}

void ChartViewState::setUpSeries(QCustomPlot& plot) {
    // Graphs and bit separators from the previous data are removed first; then one graph is made
    // per series.
    for (QCPGraph* graph : drawing_->graphs) {
        plot.removeGraph(graph);
    }
    drawing_->graphs.clear();
    for (QCPItemStraightLine* line : drawing_->bitSeparators) {
        plot.removeItem(line);
    }
    drawing_->bitSeparators.clear();

    for (std::size_t i = 0; i < data_.seriesCount(); ++i) {
        QCPGraph* graph = plot.addGraph(plot.xAxis, plot.yAxis);
        graph->setAdaptiveSampling(false);
        graph->setAntialiased(false);
        // A series with no entry in seriesDots is drawn as a line.
        const bool dots = i < data_.seriesDots.size() && data_.seriesDots[i];
        if (dots) {
            graph->setLineStyle(QCPGraph::lsNone);
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, colorOf(chart_colors::pink),
                                                   colorOf(chart_colors::pink), 10));
        } else {
            graph->setLineStyle(data_.stepLine ? QCPGraph::lsStepCenter : QCPGraph::lsLine);
        }
        if (data_.histogramBars) {
            graph->setBrush(QBrush(colorOf(chart_colors::lightBlue)));
        }
        drawing_->graphs.push_back(graph);
    }
    if (data_.isBitPlot()) {
        QPen separator(colorOf(chart_colors::blueGrey), 0.4, Qt::CustomDashLine);
        separator.setDashPattern({8.0 / 0.4, 4.0 / 0.4});
        // One dashed separator per bit sits at k + 0.5, half-way between bit positions. Both
        // points share that x, so the straight line is vertical. Example: 2 bytes give 16 lines,
        // at 0.5 to 15.5.
        for (int k = 0; k < data_.byteCount * 8; ++k) {
            auto* line = new QCPItemStraightLine(&plot);
            line->point1->setCoords(k + 0.5, 0.0);
            line->point2->setCoords(k + 0.5, 1.0);
            line->setPen(separator);
            line->setClipToAxisRect(true);
            drawing_->bitSeparators.push_back(line);
        }
    }
}

std::string ChartViewState::label(double v, double interval, bool valueAxis, bool rightCodeAxis) const {
    AxisLabelContext axis;
    axis.valueAxis = valueAxis;
    axis.rightCodeAxis = rightCodeAxis;
    axis.interval = interval;
    // The value axis is labelled against the y window and the full y range. The x axis uses the x
    // ranges plus the bit label stride that draw computes.
    if (valueAxis) {
        axis.lo = window_.minY;
        axis.hi = window_.maxY;
        axis.fullLo = data_.minY;
        axis.fullHi = data_.maxY;
    } else {
        axis.lo = window_.minX;
        axis.hi = window_.maxX;
        axis.fullLo = data_.minX;
        axis.fullHi = data_.maxX;
        axis.labelStride = bitLabelStride_;
    }
    return axisFormatting(v, data_, axis);
}

void ChartViewState::styleAxes(QCustomPlot& plot) {
    const QColor text = context_.theme.textColor;
    // Bit plots step by one on the x and value axes; a step of zero leaves the choice to the
    // ticker.
    const double step = data_.isBitPlot() ? 1.0 : 0.0;
    plot.xAxis->setTicker(QSharedPointer<ChartAxisTicker>::create(
        [this](double v, double interval) { return label(v, interval, false, false); }, step));
    // The value and code tickers are kept so that draw can give them the plot height for spacing.
    drawing_->valueTicker = QSharedPointer<ChartAxisTicker>::create(
        [this](double v, double interval) { return label(v, interval, true, false); }, step);
    drawing_->codeTicker = QSharedPointer<ChartAxisTicker>::create(
        [this](double v, double interval) { return label(v, interval, true, true); }, 0.0);
    plot.yAxis->setTicker(drawing_->valueTicker);
    plot.yAxis2->setTicker(drawing_->codeTicker);
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis, plot.xAxis2, plot.yAxis2}) {
        axis->setVisible(true);
        axis->setBasePen(QPen(text, 1));
        axis->setTickPen(QPen(text, 1));
        axis->setSubTickPen(Qt::NoPen);
        axis->setTickLabelColor(text);
        axis->setTickLength(0, 4);
        axis->grid()->setVisible(false);
    }
    // The border's top and right lines lie on the plot's own edge, where an axis line at offset
    // 0 falls just outside the widget.
    plot.xAxis2->setOffset(-1);
    // A second value axis sits at offset 0 and carries ticks and labels; otherwise the right axis
    // serves only as a border line.
    plot.yAxis2->setOffset(data_.twoAxes() ? 0 : -1);
    plot.xAxis2->setTicks(false);
    plot.xAxis2->setTickLabels(false);
    plot.yAxis2->setTicks(data_.twoAxes());
    plot.yAxis2->setTickLabels(data_.twoAxes());
    // Only value plots get grid lines, drawn in the text colour.
    if (data_.valuePlot) {
        const QPen grid(text, 1);
        for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
            axis->grid()->setVisible(true);
            axis->grid()->setPen(grid);
            axis->grid()->setZeroLinePen(grid);
        }
    }
}

void ChartViewState::describe(const ChartWindow& window) {
    // Drawn again at every pointer move of a drag: the text is made only when it can differ.
    const auto same = [](const ChartWindow& a, const ChartWindow& b) {
        return a.minX == b.minX && a.maxX == b.maxX && a.minY == b.minY && a.maxY == b.maxY;
    };
    if (describedWindow_ && same(*describedWindow_, window)) return;
    describedWindow_ = window;
    chart_->setAccessibleDescription(QString::fromStdString(chartAccessibleDescription(data_, window)));
}

void ChartViewState::draw(QCustomPlot& plot, const ChartWindow& window) {
    window_ = window;
    describe(window);
    const auto [x0, x1] = drawingRange(window.minX, window.maxX);
    const auto [y0, y1] = drawingRange(window.minY, window.maxY);
    plot.xAxis->setRange(x0, x1);
    plot.xAxis2->setRange(x0, x1);
    plot.yAxis->setRange(y0, y1);
    plot.yAxis2->setRange(y0, y1);

    QCPItemRect* band = drawing_->selectionBand;
    const ChartModel& selection = context_.selection;
    // The band spans the full data range across the zoom direction. A horizontal zoom covers all y
    // between the two selected x values; a vertical zoom covers all x between the two selected y
    // values.
    band->setVisible(selection.selecting);
    if (selection.selecting) {
        QColor fill = context_.theme.textColor;
        fill.setAlphaF(0.5);
        band->setBrush(fill);
        band->setPen(QPen(context_.theme.textColor, 1));
        if (selection.horizontalZoom) {
            band->topLeft->setCoords(selection.selectionX1, data_.maxY);
            band->bottomRight->setCoords(selection.selectionX2, data_.minY);
        } else {
            band->topLeft->setCoords(data_.minX, selection.selectionY1);
            band->bottomRight->setCoords(data_.maxX, selection.selectionY2);
        }
    }

    const double plotWidth = chart_->logic().geometry().plotWidth();
    // Value labels one line of their font and a gap apart, however short the plot.
    const double labelPitch = QFontMetricsF(plot.yAxis->tickLabelFont(), &plot).height() + kTickLabelGapPx;
    const double plotHeight = chart_->logic().geometry().plotHeight();
    drawing_->valueTicker->setSpacing(plotHeight, labelPitch);
    drawing_->codeTicker->setSpacing(plotHeight, labelPitch);
    if (data_.isBitPlot()) {
        // The widest bit number is the highest one; the labels are spaced for it.
        const QFontMetricsF metrics(plot.xAxis->tickLabelFont(), &plot);
        // Resolution 12 gives bits 0 to 11, so the width of "11" is measured; max keeps a zero
        // resolution at "0".
        const double labelWidth = metrics.horizontalAdvance(QString::number(std::max(0, data_.resolution - 1)));
        bitLabelStride_ = tickLabelStride(plotWidth, window.maxX - window.minX, 1.0, labelWidth);
    }
    // The count is at least one column, so a plot of zero width still asks for one.
    const int columns = std::max(1, static_cast<int>(plotWidth));
    // Only series that have both a graph and spots are drawn.
    const std::size_t count = std::min(drawing_->graphs.size(), spots_.spots.seriesCount());
    for (std::size_t i = 0; i < count; ++i) {
        QCPGraph* graph = drawing_->graphs[i];
        const bool dots = i < data_.seriesDots.size() && data_.seriesDots[i];
        const int width = dots ? 10 : (data_.valuePlot ? lineWidth_ : 5);
        graph->setPen(QPen(colorOf(i < data_.seriesColors.size() ? data_.seriesColors[i] : chart_colors::blue), width));
        ReducedSeries& reduced = drawing_->reduced;
        if (data_.histogramBars) {
            // Bars are never thinned: each code keeps its bar.
            reduceToPixelColumns(spots_.spots.x(i), spots_.spots.y(i), x0, x1, 0, reduced);
        } else {
            reduceToPixelColumns(spots_.spots.x(i), spots_.spots.y(i), x0, x1, columns, reduced);
        }
        QVector<QCPGraphData>& points = drawing_->points;
        points.resize(static_cast<qsizetype>(reduced.x.size()));
        for (std::size_t k = 0; k < reduced.x.size(); ++k) {
            points[static_cast<qsizetype>(k)] = QCPGraphData(reduced.x[k], reduced.y[k]);
        }
        // true tells the graph the points already come in x order, so it does not sort them again.
        graph->data()->set(points, true);
    }
}

QStringList ChartViewState::touchAt(QPointF position) {
    // Old tooltips go first, so a move away from all points leaves none showing.
    clearTouch();
    QStringList texts;
    QCustomPlot& plot = *chart_;
    const QRect area = plot.axisRect()->rect();
    // Outside the axis rectangle nothing is touched, and the marker stays hidden.
    if (!area.contains(position.toPoint())) {
        return texts;
    }
    std::optional<double> lineX;
    double lineDistance = std::numeric_limits<double>::infinity();
    const double x = plot.xAxis->pixelToCoord(position.x());
    for (std::size_t i = 0; i < data_.seriesCount() && i < spots_.spots.seriesCount(); ++i) {
        // The bars' own codes are touched, not the corners drawn around them.
        const std::span<const double> xs =
            data_.histogramBars ? std::span<const double>(data_.xValues[i]) : spots_.spots.x(i);
        const std::span<const double> ys =
            data_.histogramBars ? std::span<const double>(data_.yValues[i]) : spots_.spots.y(i);
        const auto nearest = nearestByX(xs, ys, x);
        if (!nearest) {
            continue;
        }
        // The distance is measured in pixels, so the 10-pixel reach stays the same at every zoom.
        const double px = plot.xAxis->coordToPixel(xs[*nearest]);
        const double distance = std::abs(px - position.x());
        if (distance > touchDistancePx) {
            continue;
        }
        // Every series within reach gets a tooltip, but the marker line goes only to the nearest
        // point among them.
        if (distance < lineDistance) {
            lineDistance = distance;
            lineX = xs[*nearest];
        }
        const QString text = QString::fromStdString(tooltipText(data_, xs[*nearest], ys[*nearest]));
        texts << text;
        auto* tip = new QCPItemText(&plot);
        tip->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        tip->position->setType(QCPItemPosition::ptAbsolute);
        // Tooltips stack 22 pixels apart in series order, starting just below the axis rectangle's
        // top and to the right of the point.
        tip->position->setCoords(px + 8, area.top() + 6 + 22 * static_cast<double>(drawing_->tooltips.size()));
        tip->setText(text);
        tip->setColor(i < data_.seriesColors.size() ? colorOf(data_.seriesColors[i]) : Qt::white);
        tip->setBrush(QColor(0x37, 0x47, 0x4F, 0xE0));
        tip->setPadding(QMargins(6, 3, 6, 3));
        drawing_->tooltips.push_back(tip);
    }
    if (lineX) {
        drawing_->touchLine->point1->setCoords(*lineX, 0.0);
        drawing_->touchLine->point2->setCoords(*lineX, 1.0);
        drawing_->touchLine->setVisible(true);
    }
    // The texts are returned as well, in the same order the tooltips stack.
    return texts;
}

void ChartViewState::clearTouch() {
    for (QCPItemText* tip : drawing_->tooltips) {
        chart_->removeItem(tip);
    }
    drawing_->tooltips.clear();
    drawing_->touchLine->setVisible(false);
}

}  // namespace vrlgui
