// Small worlds for the metrics card and the analysis settings views: the connection objects over
// a binding (to the real library or to none), the repaint and zoom state, and a shown window whose
// notice bar the tests read.
#pragma once

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>
#include <string>
#include <set>
#include <vector>

#include "connection_fixture.h"
#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/chart_controller.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/app/monotonic_clock.h"
#include "gui/backend/app/refresh_state_controller.h"
#include "gui/backend/metrics/formulas.h"
#include "gui/backend/metrics/metrics_controller.h"
#include "gui/backend/metrics/metrics_model.h"
#include "gui/backend/results/fft_result.h"
#include "gui/screens/analysis/settings/analysis_settings_context.h"
#include "gui/screens/controls/notice_bar.h"

namespace vrlgui::test {

// A window that shows one widget above a spare field to move the focus to; notices go to its bar.
struct ShownWindow {
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QLineEdit* other = new QLineEdit(&window);

    // True once the window is on screen.
    bool show(QWidget* widget, QSize size = QSize(450, 400));
    NoticeBar* bar() const;
    QString lastNotice() const;
    bool lastWasError() const;
    int noticeCount() const;
};

// The settings views' context over a binding to `libraryPath` (empty: no library).
struct ViewsWorld {
    explicit ViewsWorld(const std::string& libraryPath = {}, const QString& installPrefix = {});

    ConnectionFixture connection;
    SteadyMonotonicClock clock;
    RefreshStateController refreshState;
    HomePageController homePage{refreshState, clock};
    ChartController charts;
    AppColors colors;
    AnalysisSettingsContext context;
    ShownWindow shown;

    // Zooms every chart kind, so a reset is seen.
    void zoomEveryKind();
    bool zoomed(int kind) const;
    void setGenericSpi(bool on);
};

// The metrics card's sources set by hand: the part, codes, an FFT result and sample bytes.
struct MetricsWorld {
    MetricsWorld();

    Device device;
    SettingsModel settings{device};
    std::vector<int> codes;
    std::vector<int> bytes;
    FFTResult fft;
    std::set<Analysis> failed;  // the analyses whose last shot failed
    INL inl{16};
    Histogram histogram;
    Formulas formulas;
    MetricsModel model;
    MetricsController controller{model};
    SteadyMonotonicClock clock;
    RefreshStateController refreshState;
    HomePageController homePage{refreshState, clock};
    AppColors colors;
    ShownWindow shown;

    // Values of a full single-tone result, a codes record and a 12-bit sample.
    void fillTypicalResults();
};

}  // namespace vrlgui::test
