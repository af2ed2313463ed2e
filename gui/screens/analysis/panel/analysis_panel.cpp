/*
 * Builds the analysis panel as a tab bar over a stacked widget that holds one AnalysisTabBody per
 * tab, all sharing one chart context made of the controller store, pointer throttle, clock,
 * shortcut dispatcher and theme. A tap on the tab bar goes through tapped, which switches the
 * stack page, hands the index to AnalysisPanelState and then refreshes. refresh reads the context
 * again each time: the mode-dependent tab labels, the shown tab, an abandoned recording, a new
 * analysis failure and the chart theme, and only then refreshes the current tab's body. The
 * failure counter lets each failure produce at most one notice.
 */
#include "gui/screens/analysis/panel/analysis_panel.h"

#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "gui/backend/analysis/analysis_controller.h"
#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/screens/analysis/panel/analysis_panel_state.h"
#include "gui/screens/analysis/panel/analysis_tab_body.h"
#include "gui/screens/analysis/panel/panel_plot_inputs.h"
#include "gui/screens/charts/chart_shortcut_dispatcher.h"
#include "gui/screens/controls/notice_bar.h"

namespace vrlgui {

AnalysisPanel::AnalysisPanel(const AnalysisPanelContext& context, std::function<void(int)> onTab, QWidget* parent)
    : QWidget(parent),
      context_(context),
      store_(context.chartController),
      shortcuts_(new ChartShortcutDispatcher(this)) {
    setObjectName(QStringLiteral("analysisPanel"));
    setAccessibleName(QStringLiteral("Analysis"));
    // The panel state reports through a snack bar on this panel; it is a child of the panel, so it
    // lives exactly as long as the panel does.
    actions_ = new AnalysisPanelState(
        context_, std::move(onTab), [this](const QString& text, bool error) { showSnackBar(this, text, error); }, this);

    // The theme's two colours are remembered so that refresh can restyle the charts only when the
    // app colours have changed since the last refresh.
    const ChartTheme theme = ChartTheme::from(context_.appColors);
    themeText_ = theme.textColor;
    themeSurface_ = theme.surfaceColor;
    HomePageController& home = context_.homePageController;
    const ChartContext charts{
        store_, context_.chartModel, throttle_, systemMillisecondClock(), [&home] { home.refreshPlot(); }, shortcuts_,
        theme};

    // Failures before the panel existed were told by the panel that saw them, or by nobody.
    failuresTold_ = context_.analysisController.failureNotices();
    tabBar_ = new QTabBar(this);
    tabBar_->setObjectName(QStringLiteral("analysisTabs"));
    tabBar_->setExpanding(false);
    tabBar_->setDrawBase(true);
    stack_ = new QStackedWidget(this);
    const bool genericSpi = isGenericSpiMode(context_);
    // Tabs are added before the signals are connected below, so the currentChanged that QTabBar
    // emits when its first tab arrives does not reach tapped while the panel is still half built.
    for (int i = 0; i < kAnalysisTabCount; ++i) {
        tabBar_->addTab(analysisTabLabel(i, genericSpi));
        // Tab i, stack page i and tabs_[i] always share one index, which is what currentTab relies
        // on.
        tabs_[static_cast<std::size_t>(i)] = createWidgetforTab(i, charts);
        stack_->addWidget(tabs_[static_cast<std::size_t>(i)]);
    }
    tabBar_->setAccessibleName(QStringLiteral("Analysis tabs"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(tabBar_);
    layout->addWidget(stack_, 1);

    // A tap on the tab already shown is a tap too; a change of tab by other means counts as one.
    connect(tabBar_, &QTabBar::tabBarClicked, this, [this](int index) {
        // Clicking a different tab also emits currentChanged, which the next connection handles,
        // so this one acts only on the tab already shown and tapped runs once per click.
        if (index >= 0 && index == tabBar_->currentIndex()) tapped(index);
    });
    connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
        // An index of -1 means no tab is current, and it is ignored.
        if (index >= 0) tapped(index);
    });
    // The first refresh sets the labels, notices and the current tab's contents from the models.
    refresh();
}

// The controller's error text with a fixed sentence appended after it.
QString analysisFailureText(Analysis analysis) {
    return QString::fromStdString(analysisErrorText(analysis)) + QStringLiteral(" No metrics for this shot.");
}

// Compares the controller's failure count with the last count shown. If several failures happened
// since the last refresh, one notice is shown, with the text of the latest failure.
void AnalysisPanel::tellFailure() {
    const AnalysisController& analysis = context_.analysisController;
    if (analysis.failureNotices() == failuresTold_) return;
    failuresTold_ = analysis.failureNotices();
    showSnackBar(this, analysisFailureText(analysis.lastFailure()), true);
}

// Without this explicit delete, the QObject destructor would delete the children in creation
// order, and the dispatcher was created first, in the initialiser list.
AnalysisPanel::~AnalysisPanel() {
    // The charts leave the key dispatcher as they go, so they go before it.
    delete stack_;
}

AnalysisTabBody* AnalysisPanel::createWidgetforTab(int index, const ChartContext& charts) {
    // Each body is parented to the stack, which also takes it over when addWidget runs.
    return new AnalysisTabBody(index, context_, *actions_, charts, stack_);
}

// The stack's page is the source of truth; refresh makes the tab bar follow it.
int AnalysisPanel::currentIndex() const { return stack_->currentIndex(); }

// The page switches first so the refresh below reads the new current tab. Between the two,
// onTapTab may recompute a result and ask the home page to refresh.
void AnalysisPanel::tapped(int index) {
    stack_->setCurrentIndex(index);
    actions_->onTapTab(index);
    refresh();
}

void AnalysisPanel::refresh() {
    const bool genericSpi = isGenericSpiMode(context_);
    for (int i = 0; i < kAnalysisTabCount; ++i) {
        const QString label = analysisTabLabel(i, genericSpi);
        // Only a label that changed is set, which spares the tab bar a relayout on every refresh.
        if (tabBar_->tabText(i) != label) tabBar_->setTabText(i, label);
    }
    {
        // Blocked, so that syncing the tab bar does not emit currentChanged, which would call
        // tapped and refresh again recursively.
        const QSignalBlocker blocker(tabBar_);
        tabBar_->setCurrentIndex(stack_->currentIndex());
    }
    // An abandoned recording is given up before the failure notice, so both notices can appear in
    // the same refresh.
    actions_->endRecordingWithoutAcquisition();
    tellFailure();
    const ChartTheme theme = ChartTheme::from(context_.appColors);
    if (theme.textColor != themeText_ || theme.surfaceColor != themeSurface_) {
        themeText_ = theme.textColor;
        themeSurface_ = theme.surfaceColor;
        // All tabs are restyled, not only the current one, because hidden tabs are not refreshed
        // until they are shown.
        for (AnalysisTabBody* body : tabs_) body->setChartTheme(theme);
    }
    // Only the shown tab is refreshed; each other tab catches up when it is tapped.
    currentTab()->refresh(context_);
}

}  // namespace vrlgui
