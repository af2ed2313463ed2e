// Screenshots of the left column of each analysis tab, its settings view above its metrics card,
// in the dark and the light theme, written to the build folder to be looked at.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "cards_fixture.h"
#include "gui/screens/analysis/metrics_card.h"
#include "gui/screens/analysis/settings/decimal_field.h"
#include "gui/screens/analysis/settings/settings_byte_view.h"
#include "gui/screens/analysis/settings/settings_codes_view.h"
#include "gui/screens/analysis/settings/settings_fft_view.h"
#include "gui/screens/analysis/settings/settings_histogram_view.h"
#include "gui/screens/analysis/settings/settings_inl_view.h"
#include "gui/screens/mainwindow/app_theme.h"

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

// Any analysis not matched above, byte included, falls through to the byte view, so a view is
// always returned.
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

// Each row builds fresh views and metrics worlds, lays a settings view above a metrics card, and
// saves a grab as a PNG named after the data tag; only the exposure, the notice and the saves are
// checked.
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
                // Only histogram rows run in generic-SPI mode, plus one extra codes row per theme
                // with it on: six rows per theme, twelve in all.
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
        // Theme 0 is the dark one here; each world has its own colors, so both are set, and
        // applyTheme takes the views' colors with a white or grey800 background.
        const int theme = light ? AppColors::kLightTheme : 0;
        views.colors.setTheme(theme);
        metrics.colors.setTheme(theme);
        applyTheme(views.colors, light ? argb::white : argb::grey800);
        views.setGenericSpi(genericSpi);
        // The views world has no library behind it, so the rate drop-down's options are given by
        // hand.
        views.connection.device.info.sampleRateOptions = {50, 100, 250, 500, 1000};
        // A 12-bit part on the byte tab makes the typical bytes 0xFF 0xFE show four bits beyond
        // the resolution apart; other tabs use 16 bits.
        metrics.device.info.resolution = tab == Analysis::byte ? 12 : 16;
        metrics.fillTypicalResults();
        // fillTypicalResults leaves inl alone, so its figures are set here.
        metrics.inl.range = 65000;
        metrics.inl.maxCode = 32700;
        metrics.inl.minCode = -32300;
        metrics.inl.maxInl = 0.75;
        metrics.inl.maxDnl = -0.41;
        // Selected before the card is built, as cardOf does in the card tests.
        metrics.controller.selectCard(tab);

        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto view = makeView(tab, views);
        auto card = std::make_unique<MetricsCard>(tab, metrics.model, metrics.controller, metrics.device,
                                                  metrics.colors, metrics.homePage);
        // Stretch 0 for the view and 1 for the card, so the card takes the spare height of the
        // 760-pixel column.
        layout->addWidget(view.get(), 0);
        layout->addWidget(card.get(), 1);
        column.resize(450, 760);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        // Refreshed after exposure, and events are processed, so the grab shows the filled values.
        view->refresh();
        card->refresh();
        QApplication::processEvents();
        // The folder may not exist yet; without it save would fail.
        QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
        // The data tag names the file, as in codes_generic_spi_dark.png.
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(column.grab().save(QStringLiteral(VRL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
    }

    // A refused Vref and a refused leakage with their notices, and the card of a failed spectral
    // analysis, in both themes.
    void refusalsAndAFailedCard_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("light");
        for (const bool light : {false, true}) {
            // Four states in two themes, eight rows.
            for (const char* state : {"vref_refused", "leakage_refused", "negative_leakage_refused", "fft_failed"}) {
                QTest::addRow("%s_%s", state, light ? "light" : "dark") << QString::fromLatin1(state) << light;
            }
        }
    }
    void refusalsAndAFailedCard() {
        QFETCH(QString, state);
        QFETCH(bool, light);
        ViewsWorld views;
        MetricsWorld metrics;
        const int theme = light ? AppColors::kLightTheme : 0;
        views.colors.setTheme(theme);
        metrics.colors.setTheme(theme);
        applyTheme(views.colors, light ? argb::white : argb::grey800);
        metrics.device.info.resolution = 16;
        metrics.fillTypicalResults();
        // Only the Vref refusal is on the codes tab; the leakage and failure states use the FFT
        // tab.
        const Analysis tab = state == "vref_refused" ? Analysis::codes : Analysis::fft;
        if (state == "leakage_refused") {
            views.setGenericSpi(true);
            // Both leakages start at 0.01, the rate × 0.01 / 1000 the simulator test expects for a
            // rate of 1000, so the typed 0.5 is a change.
            views.connection.device.info.sampleRate = 1000;
            views.connection.settings.dcLeakage = views.connection.settings.spectralLeakage = 0.01;
        }
        // The model's failed source then reports the FFT analysis.
        if (state == "fft_failed") metrics.failed.insert(Analysis::fft);
        metrics.controller.selectCard(tab);

        // Column and card are left unowned here; the window's layout takes the column when it is
        // shown, and the card becomes the column's child.
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        std::unique_ptr<SettingsTable> view = makeView(tab, views);
        auto* card =
            new MetricsCard(tab, metrics.model, metrics.controller, metrics.device, metrics.colors, metrics.homePage);
        layout->addWidget(view.get(), 0);
        layout->addWidget(card, 1);
        // Shown through ShownWindow so its notice bar can be read after the field is entered.
        QVERIFY(views.shown.show(column, QSize(450, 820)));
        view->refresh();
        card->refresh();
        if (state != "fft_failed") {
            auto* fft = qobject_cast<SettingsFFTView*>(view.get());
            // A view that is not the FFT one takes its first DecimalField, the Vref field; the FFT
            // view takes the DC leakage field for the negative state and the spectral one
            // otherwise.
            DecimalField* field = !fft                                  ? view->findChild<DecimalField*>()
                                  : state == "negative_leakage_refused" ? fft->dcLeakageField()
                                                                        : fft->spectralLeakageField();
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            // A 20-digit Vref, a DC leakage of -2 or a spectral leakage of 0.5, each expected to
            // be refused with an error notice.
            QTest::keyClicks(field, state == "vref_refused"               ? QStringLiteral("99999999999999999999")
                                    : state == "negative_leakage_refused" ? QStringLiteral("-2")
                                                                          : QStringLiteral("0.5"));
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY(views.shown.lastWasError());
        } else {
            // The failed state changes no field; the card's failed mark must be shown.
            QVERIFY(!card->failedMark()->isHidden());
        }
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral(VRL_SCREENSHOT_DIR));
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        // The whole window is grabbed, so the notice bar is in the picture, unlike the column grab
        // of the first test.
        QVERIFY(views.shown.window.grab().save(QStringLiteral(VRL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
        // The view was given a parent by the layout; taking it out means only its unique_ptr
        // deletes it, not the window along with the column.
        layout->removeWidget(view.get());
        view->setParent(nullptr);
    }
};

// Creates the QApplication that the widgets and the grabs need.
QTEST_MAIN(CardsScreenshotTest)
#include "cards_screenshot_test.moc"
