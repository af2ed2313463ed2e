/*
 * Lays out one analysis tab: a fixed-width left column with a settings view over a metrics card,
 * and on the right a toolbar, a zoom-mode row and the plot. The third tab builds two variants of
 * the column, linearity and histogram, plus separate INL, DNL and histogram charts, and shows one
 * variant or the other as generic-SPI mode changes. Settings views and metrics cards are built
 * only when the context supplies their controllers, and every use of them checks for null. refresh
 * reads the context into the column, the toolbar, the zoom row and then the plots.
 */
#include "gui/screens/analysis/panel/analysis_tab_body.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "gui/backend/analysis/analysis_controller.h"
#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/chart_model.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/charts/chart_view_builders.h"
#include "gui/backend/connection/connection_controller.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/analysis/metrics_card.h"
#include "gui/screens/analysis/panel/analysis_toolbar.h"
#include "gui/screens/analysis/panel/panel_plot_inputs.h"
#include "gui/screens/analysis/panel/panel_texts.h"
#include "gui/screens/analysis/panel/zoom_mode_row.h"
#include "gui/screens/analysis/settings/settings_byte_view.h"
#include "gui/screens/analysis/settings/settings_codes_view.h"
#include "gui/screens/analysis/settings/settings_fft_view.h"
#include "gui/screens/analysis/settings/settings_histogram_view.h"
#include "gui/screens/analysis/settings/settings_inl_view.h"
#include "gui/screens/charts/chart_view_state.h"

namespace vrlgui {

namespace {

// Height of a settings row and of the table's frame and padding, so the settings show whole.
constexpr int kSettingsRowHeight = 38;
constexpr int kSettingsFrameHeight = 24;

}  // namespace

AnalysisTabBody::AnalysisTabBody(int index, const AnalysisPanelContext& context, AnalysisPanelState& actions,
                                 const ChartContext& charts, QWidget* parent)
    : QWidget(parent), index_(index) {
    setObjectName(QStringLiteral("analysisTab%1").arg(index));

    // The settings view above the metrics card; each scrolls by itself.
    leftColumn_ = new QWidget(this);
    leftColumn_->setObjectName(QStringLiteral("analysisLeftColumn"));
    leftColumn_->setFixedWidth(kLeftColumnWidth);
    leftColumn_->setMaximumHeight(kLeftColumnHeight);
    auto* columnLayout = new QVBoxLayout(leftColumn_);
    columnLayout->setContentsMargins(0, 4, 0, 4);
    // Only the third tab has a second variant, v = 1, which is analysisOfTab's histogram choice.
    // The other tabs build only v = 0.
    const int variants = index == 2 ? 2 : 1;
    for (int v = 0; v < variants; ++v) {
        const Analysis analysis = analysisOfTab(index, v == 1);
        // Settings views need both optional pointers; without them the slot is left unset.
        if (context.settingsController != nullptr && context.connectionPeers != nullptr) {
            const AnalysisSettingsContext settings{
                context.settingsModel,   *context.settingsController,  context.device,
                context.connectionModel, context.connectionController, *context.connectionPeers,
                context.genericComm,     context.chartController,      context.homePageController,
                context.appColors};
            SettingsTable* view = nullptr;
            switch (analysis) {
                case Analysis::codes: view = new SettingsCodesView(settings, leftColumn_); break;
                case Analysis::fft: view = new SettingsFFTView(settings, leftColumn_); break;
                case Analysis::inl: view = new SettingsINLView(settings, leftColumn_); break;
                case Analysis::histogram: view = new SettingsHistogramView(settings, leftColumn_); break;
                case Analysis::byte: view = new SettingsByteView(settings, leftColumn_); break;
            }
            // The settings are short: shown whole, the card below takes the rest of the height.
            view->setMinimumHeight(view->rowCount() * kSettingsRowHeight + kSettingsFrameHeight);
            settingsViews_[v] = view;
            columnLayout->addWidget(view, 0);
        }
        if (context.metricsModel != nullptr && context.metricsController != nullptr) {
            // The card gets stretch 1, so it takes whatever height the settings leave in the
            // column.
            metricsCards_[v] =
                new MetricsCard(analysis, *context.metricsModel, *context.metricsController, context.device,
                                context.appColors, context.homePageController, leftColumn_);
            columnLayout->addWidget(metricsCards_[v], 1);
        }
    }
    columnLayout->addStretch(0);
    // At start the first variant is the one shown, in line with histogramShown_ being false;
    // refresh swaps them when the mode says so.
    for (int v = 1; v < variants; ++v) {
        if (settingsViews_[v] != nullptr) settingsViews_[v]->hide();
        if (metricsCards_[v] != nullptr) metricsCards_[v]->hide();
    }

    toolbar_ = new AnalysisToolbar(actions, this);
    zoomRow_ = new ZoomModeRow(actions, zoomHelpText(), this);
    plot_ = new ChartViewState(charts, this);
    plot_->setObjectName(QStringLiteral("plot"));
    plot_->setMinimumWidth(kMinPlotWidth);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    right->addWidget(toolbar_);
    right->addWidget(zoomRow_);
    right->addWidget(plot_, 1);
    // The histogram chart starts hidden; refreshPlots sets which of the three charts show on every
    // refresh.
    if (index == 2) {
        // INL above DNL, sharing the height equally; the histogram in their place in generic-SPI mode.
        dnlPlot_ = new ChartViewState(charts, this);
        dnlPlot_->setObjectName(QStringLiteral("dnlPlot"));
        histogramPlot_ = new ChartViewState(charts, this);
        histogramPlot_->setObjectName(QStringLiteral("histogramPlot"));
        dnlPlot_->setMinimumWidth(kMinPlotWidth);
        histogramPlot_->setMinimumWidth(kMinPlotWidth);
        right->addWidget(dnlPlot_, 1);
        right->addWidget(histogramPlot_, 1);
        histogramPlot_->hide();
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The left column has a fixed width and no stretch, so all extra width goes to the plots.
    layout->addWidget(leftColumn_, 0);
    layout->addLayout(right, 1);
}

// Outside the third tab histogramShown_ never changes, so these always pick the first variant.
SettingsTable* AnalysisTabBody::settingsView() const { return settingsViews_[histogramShown_ ? 1 : 0]; }

MetricsCard* AnalysisTabBody::metricsCard() const { return metricsCards_[histogramShown_ ? 1 : 0]; }

void AnalysisTabBody::setChartTheme(const ChartTheme& theme) {
    // Charts that this tab never built are null and are skipped.
    for (ChartViewState* chart : {plot_, dnlPlot_, histogramPlot_}) {
        if (chart != nullptr) chart->setTheme(theme);
    }
}

void AnalysisTabBody::refresh(const AnalysisPanelContext& context) {
    const ConnectionController& connection = context.connectionController;
    const AnalysisController& analysis = context.analysisController;
    const bool exchange = connection.isDataExchGoingOn();

    const bool metricsVisible = context.homePageController.metricsVisible;
    // When metrics are hidden, the whole column goes and its views are not refreshed below.
    leftColumn_->setVisible(metricsVisible);
    // During a data exchange the column takes no pointer input.
    leftColumn_->setAttribute(Qt::WA_TransparentForMouseEvents, exchange);
    if (index_ == 2) {
        // The linearity tab's settings and card follow the mode.
        const bool histogram = isGenericSpiMode(context);
        // Visibility changes only when the mode flips. Example: entering generic-SPI mode shows v
        // = 1 and hides v = 0.
        if (histogram != histogramShown_) {
            histogramShown_ = histogram;
            for (int v = 0; v < 2; ++v) {
                const bool shown = (v == 1) == histogram;
                if (settingsViews_[v] != nullptr) settingsViews_[v]->setVisible(shown);
                if (metricsCards_[v] != nullptr) metricsCards_[v]->setVisible(shown);
            }
        }
    }
    if (metricsVisible) {
        if (SettingsTable* view = settingsView()) view->refresh();
        // Only the shown variant is refreshed, and only while the column is visible.
        if (MetricsCard* card = metricsCard()) card->refresh();
    }

    AnalysisToolbarState state;
    state.continuous = analysis.continuous;
    state.exchangeWithoutContinuous = connection.isDataExchGoingOnWithoutContAcq();
    state.exchange = exchange;
    state.recording = context.settingsModel.savingCodes;
    // The tooltip depends on continuous mode, the current analysis and the recording length.
    state.saveTooltip = saveButtonTooltip(analysis.continuous, analysis.analysis, context.settingsModel.secondsToSave);
    toolbar_->refresh(state);
    // The app colours are ARGB values, turned into QColor for the zoom row.
    QColor highlight = QColor::fromRgba(context.appColors.accentColor);
    zoomRow_->refresh(context.chartModel.autoscale, context.chartModel.horizontalZoom,
                      QColor::fromRgba(context.appColors.textColor), highlight);
    // Plots are refreshed whether or not the left column is visible.
    refreshPlots(context);
}

void AnalysisTabBody::refreshPlots(const AnalysisPanelContext& context) {
    switch (index_) {
        // Each tab's plot input is built from the context and turned into a chart view by its
        // builder.
        case 0: plot_->setData(makeCodesChartView(codesPlotInput(context))); break;
        case 1: plot_->setData(makeFFTChartView(fftPlotInput(context))); break;
        case 2: {
            const bool histogram = isGenericSpiMode(context);
            // In generic-SPI mode the histogram chart takes the place of both the INL and DNL
            // charts.
            plot_->setVisible(!histogram);
            dnlPlot_->setVisible(!histogram);
            histogramPlot_->setVisible(histogram);
            if (histogram) {
                histogramPlot_->setData(makeHistogramChartView(histogramPlotInput(context)));
            } else {
                // INL and DNL are drawn from the same input, computed once.
                const LinearityPlotInput input = linearityPlotInput(context);
                plot_->setData(makeINLChartView(input));
                dnlPlot_->setData(makeDNLChartView(input));
            }
            break;
        }
        // Every other index, meaning the fourth tab, shows the byte chart.
        default: plot_->setData(makeByteChartView(bytePlotInput(context))); break;
    }
}

}  // namespace vrlgui
