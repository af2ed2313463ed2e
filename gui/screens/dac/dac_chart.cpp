/*
 * Wraps a QCustomPlot with a single graph. The constructor fixes the layout, margins and tickers,
 * applies the dark theme and draws an empty chart. setState compares the three theme colours and
 * the data with what is shown, restyles through applyTheme when a colour differs, and calls redraw
 * only when something shown changed. redraw converts the outputs with dacChartPoints, switches the
 * axis title, sets both ranges and queues a replot.
 */
#include "gui/screens/dac/dac_chart.h"

#include <qcustomplot.h>

#include <QLabel>
#include <QVBoxLayout>

#include "gui/screens/charts/chart_axis_ticker.h"

namespace vrlgui {

namespace {

const QString kTimeTitle = QStringLiteral("Time (msec)");
const QString kIndexTitle = QStringLiteral("Sample Index");

}  // namespace

DACChart::DACChart(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(QStringLiteral("Codes"), this)),
      timeTitle_(new QLabel(kTimeTitle, this)),
      plot_(new QCustomPlot(this)) {
    setObjectName(QStringLiteral("dacChart"));
    setAccessibleName(QStringLiteral("Codes"));
    title_->setAlignment(Qt::AlignCenter);
    timeTitle_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 8, 4);
    layout->setSpacing(2);
    layout->addWidget(title_);
    layout->addWidget(plot_, 1);
    layout->addWidget(timeTitle_);

    plot_->setInteractions(QCP::iNone);
    plot_->setNoAntialiasingOnDrag(true);
    // Automatic margins are off, so the plot area does not move as the width of the tick labels
    // changes.
    plot_->axisRect()->setAutoMargins(QCP::msNone);
    // Room above and right for the labels at the axes' ends.
    plot_->axisRect()->setMargins(QMargins(kLeftAxisWidth, 10, 14, kBottomAxisHeight));
    plot_->yAxis->setTicker(QSharedPointer<ChartAxisTicker>::create(
        [this](double v, double) { return dacCodeAxisLabel(v, maxCode_); }, 0.0));
    plot_->xAxis->setTicker(
        QSharedPointer<ChartAxisTicker>::create([](double v, double) { return dacTimeAxisLabel(v); }, 0.0));
    QCPGraph* graph = plot_->addGraph();
    graph->setLineStyle(QCPGraph::lsLine);
    graph->setAdaptiveSampling(true);
    // The dark theme applies until setState passes different colours.
    theme_ = ChartTheme::dark();
    applyTheme();
    redraw();
}

QString DACChart::timeTitle() const { return timeTitle_->text(); }

void DACChart::setState(const std::vector<int>& outputs, int sampleRate, double maxCode, const ChartTheme& theme) {
    // Only these three colours are compared; a theme differing in anything else is not applied.
    const bool themeChanged = theme.textColor != theme_.textColor || theme.seriesColor != theme_.seriesColor ||
                              theme.surfaceColor != theme_.surfaceColor;
    if (themeChanged) {
        theme_ = theme;
        applyTheme();
    }
    // A theme change also forces a redraw, even when the data is the same.
    if (drawn_ && !themeChanged && outputs == outputs_ && sampleRate == sampleRate_ && maxCode == maxCode_) {
        return;
    }
    outputs_ = outputs;
    sampleRate_ = sampleRate;
    maxCode_ = maxCode;
    redraw();
}

void DACChart::applyTheme() {
    const QColor text = theme_.textColor;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme_.surfaceColor);
    palette.setColor(QPalette::WindowText, text);
    setPalette(palette);
    setAutoFillBackground(true);
    plot_->setBackground(QBrush(theme_.surfaceColor));
    // Grid lines use the text colour at alpha 70 of 255, so they stay fainter than the axes.
    const QColor gridColor = QColor(text.red(), text.green(), text.blue(), 70);
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
        axis->setBasePen(QPen(text, 1));
        axis->setTickPen(QPen(text, 1));
        axis->setSubTickPen(Qt::NoPen);
        axis->setTickLabelColor(text);
        axis->grid()->setVisible(true);
        axis->grid()->setPen(QPen(gridColor, 1));
        axis->grid()->setZeroLinePen(QPen(gridColor, 1));
    }
    QCPGraph* graph = plot_->graph(0);
    QPen line(theme_.seriesColor);
    line.setWidthF(1.5);
    graph->setPen(line);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, theme_.seriesColor, theme_.seriesColor, 4));
}

void DACChart::redraw() {
    drawn_ = true;
    points_ = dacChartPoints(outputs_, sampleRate_);
    // A sample rate of zero or less plots against the sample index, so the axis title switches to
    // match.
    timeTitle_->setText(points_.byIndex ? kIndexTitle : kTimeTitle);
    QVector<QCPGraphData> data;
    data.reserve(static_cast<qsizetype>(points_.x.size()));
    for (std::size_t i = 0; i < points_.x.size(); ++i) {
        data.append(QCPGraphData(points_.x[i], points_.y[i]));
    }
    // true marks the data as sorted, which holds because dacChartPoints makes x strictly
    // ascending.
    plot_->graph(0)->data()->set(data, true);
    // A zero-width span, such as no points, is widened to one unit so the range is valid.
    const double maxX = points_.maxX > points_.minX ? points_.maxX : points_.minX + 1.0;
    plot_->xAxis->setRange(points_.minX, maxX);
    // The code axis always starts at 0 and falls back to 0 to 1 when the max code is not positive.
    plot_->yAxis->setRange(0.0, maxCode_ > 0.0 ? maxCode_ : 1.0);
    // A queued replot runs once on the next event loop pass, however many redraws come before it.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace vrlgui
