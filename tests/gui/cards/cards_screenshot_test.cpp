// Screenshots of the left column of each analysis tab, its settings view above its metrics card,
// in the dark and the light theme, written to the build folder to be looked at.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "cards_fixture.h"
#include "gui/screens/analysis/metrics_card.h"
#include "gui/screens/analysis/settings/settings_byte_view.h"
#include "gui/screens/analysis/settings/settings_codes_view.h"
#include "gui/screens/analysis/settings/settings_fft_view.h"
#include "gui/screens/analysis/settings/settings_histogram_view.h"
#include "gui/screens/analysis/settings/settings_inl_view.h"
#include "gui/screens/mainwindow/app_theme.h"

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

std::unique_ptr<SettingsTable> makeView(Analysis analysis, ViewsWorld& w) {
    switch (analysis) {
        case Analysis::codes: return std::make_unique<SettingsCodesView>(w.context);
        case Analysis::fft: return std::make_unique<SettingsFFTView>(w.context);
        case Analysis::inl: return std::make_unique<SettingsINLView>(w.context);
        case Analysis::histogram: return std::make_unique<SettingsHistogramView>(w.context);
        case Analysis::byte: break;
    }
    return std::make_unique<SettingsByteView>(w.context);
}

}  // namespace

class CardsScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void leftColumnOfEachTab_data() {
        QTest::addColumn<int>("analysis");
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("genericSpi");
        const struct {
            Analysis analysis;
            const char* name;
        } tabs[] = {{Analysis::codes, "codes"},
                    {Analysis::fft, "fft"},
                    {Analysis::inl, "inl"},
                    {Analysis::histogram, "histogram"},
                    {Analysis::byte, "byte"}};
        for (const bool light : {false, true}) {
            for (const auto& tab : tabs) {
                const bool spi = tab.analysis == Analysis::histogram;
                QTest::addRow("%s_%s", tab.name, light ? "light" : "dark") << int(tab.analysis) << light << spi;
            }
            QTest::addRow("codes_generic_spi_%s", light ? "light" : "dark") << int(Analysis::codes) << light << true;
        }
    }
    void leftColumnOfEachTab() {
        QFETCH(int, analysis);
        QFETCH(bool, light);
        QFETCH(bool, genericSpi);
        const auto tab = static_cast<Analysis>(analysis);
        ViewsWorld views;
        MetricsWorld metrics;
        const int theme = light ? AppColors::kLightTheme : 0;
        views.colors.setTheme(theme);
        metrics.colors.setTheme(theme);
        applyTheme(views.colors, light ? argb::white : argb::grey800);
        views.setGenericSpi(genericSpi);
        views.connection.device.info.sampleRateOptions = {50, 100, 250, 500, 1000};
        metrics.device.info.resolution = tab == Analysis::byte ? 12 : 16;
        metrics.fillTypicalResults();
        metrics.inl.range = 65000;
        metrics.inl.maxCode = 32700;
        metrics.inl.minCode = -32300;
        metrics.inl.maxInl = 0.75;
        metrics.inl.maxDnl = -0.41;
        metrics.controller.selectCard(tab);

        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto view = makeView(tab, views);
        auto card = std::make_unique<MetricsCard>(tab, metrics.model, metrics.controller, metrics.device,
                                                  metrics.colors, metrics.homePage);
        layout->addWidget(view.get(), 0);
        layout->addWidget(card.get(), 1);
        column.resize(450, 760);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        view->refresh();
        card->refresh();
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(column.grab().save(QStringLiteral(VRL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
    }
};

QTEST_MAIN(CardsScreenshotTest)
#include "cards_screenshot_test.moc"
