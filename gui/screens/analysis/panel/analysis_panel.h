#pragma once
// The main panel of an analogue-to-digital part: four tabs (time domain, spectrum, linearity or
// histogram, bits), each with its settings and metrics on the left and its toolbar, zoom-mode
// row and plot on the right. It keeps no application state: every refresh reads the models.

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "gui/backend/charts/chart_controller_window_store.h"
#include "gui/backend/charts/pointer_move_throttle.h"
#include "gui/screens/analysis/panel/analysis_panel_context.h"
#include "gui/screens/analysis/panel/panel_texts.h"
#include "gui/screens/charts/chart_context.h"

class QStackedWidget;
class QTabBar;

namespace vrlgui {

class AnalysisPanelState;
class AnalysisTabBody;
class ChartShortcutDispatcher;

// The error notice of a failed analysis: "Error on FFT Analysis. No metrics for this shot."
QString analysisFailureText(Analysis analysis);

class AnalysisPanel : public QWidget {
    Q_OBJECT

public:
    // `onTab` is the window's handler of a tab change.
    AnalysisPanel(const AnalysisPanelContext& context, std::function<void(int)> onTab, QWidget* parent = nullptr);
    ~AnalysisPanel() override;

    void refresh();

    const QString& zoomHelpText() const { return zoomHelpText_; }
    QTabBar* tabBar() const { return tabBar_; }
    int currentIndex() const;
    AnalysisTabBody* tab(int index) const { return tabs_.at(static_cast<std::size_t>(index)); }
    AnalysisTabBody* currentTab() const { return tab(currentIndex()); }
    AnalysisPanelState& actions() const { return *actions_; }

private:
    void tapped(int index);
    // An error notice for each analysis failure not told yet.
    void tellFailure();
    // The body of one tab: its settings, metrics, toolbar, zoom-mode row and plot.
    AnalysisTabBody* createWidgetforTab(int index, const ChartContext& charts);

    AnalysisPanelContext context_;
    const QString zoomHelpText_ = vrlgui::zoomHelpText();
    ChartControllerWindowStore store_;
    PointerMoveThrottle throttle_;
    ChartShortcutDispatcher* shortcuts_;
    AnalysisPanelState* actions_;
    QTabBar* tabBar_;
    QStackedWidget* stack_;
    std::array<AnalysisTabBody*, kAnalysisTabCount> tabs_{};
    QColor themeText_;
    std::uint64_t failuresTold_ = 0;  // the analysis failures already shown as a notice
    QColor themeSurface_;
};

}  // namespace vrlgui
