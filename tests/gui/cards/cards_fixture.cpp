/*
 * Builds the test worlds declared in the header. The shown window lays a widget above a spare
 * field and finds the notice bar by its object name. The views world hands its settings context
 * references into the connection fixture and into its own charts, home page and colors. The
 * metrics world's model reads the world's own fields through lambdas that capture this, so codes,
 * fft, bytes, failed or device changed after construction are seen on the model's next read.
 */
#include "cards_fixture.h"

#include <QTest>

namespace vrlgui::test {

// Adds the widget first and then the spare field, so the field sits below it. Returns whether the
// window was exposed.
bool ShownWindow::show(QWidget* widget, QSize size) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    layout->addWidget(other);
    // A window shown before shows a new child only from the event loop; notices need it now.
    widget->show();
    other->show();
    window.resize(size);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Looks the bar up on each call instead of keeping a pointer, so this is null until a widget
// holding a bar named noticeBar is shown; the three readers below turn that null into an empty
// text, false or zero.
NoticeBar* ShownWindow::bar() const { return window.findChild<NoticeBar*>(QStringLiteral("noticeBar")); }

QString ShownWindow::lastNotice() const { return bar() ? bar()->lastText() : QString(); }

bool ShownWindow::lastWasError() const { return bar() && bar()->lastWasError(); }

int ShownWindow::noticeCount() const { return bar() ? bar()->noticeCount() : 0; }

// An empty path is replaced with one to a library that is not there, so the connection runs with
// no library behind it.
ViewsWorld::ViewsWorld(const std::string& libraryPath, const QString& installPrefix)
    : connection(libraryPath.empty() ? std::string("/nonexistent/libqvtr_dal.so") : libraryPath, installPrefix),
      context{connection.settings,
              *connection.settingsController,
              connection.device,
              *connection.model,
              *connection.controller,
              connection.peers,
              *connection.comm,
              charts,
              homePage,
              colors} {}

void ViewsWorld::zoomEveryKind() {
    // zoomed reads savedMaxY of series 0 only, so after this every kind reads as zoomed until
    // something clears it.
    for (int kind = 0; kind < ChartController::kKinds; ++kind) {
        charts.set(kind, 0, 10.0, 0.0, 10.0, 0.0);
    }
}

bool ViewsWorld::zoomed(int kind) const { return charts.savedMaxY[kind][0].has_value(); }

void ViewsWorld::setGenericSpi(bool on) {
    connection.device.info.family.opMode = on ? OperationMode::dop_gen_spi : OperationMode::dop_fw_acq_spi;
}

namespace {

// Reads device at call time, so a resolution set after construction is used for codes.
std::int64_t codeOfRaw(const Device& device, std::int64_t raw) { return device.info.codeOf(raw); }

}  // namespace

MetricsWorld::MetricsWorld()
    : formulas([this] {
          PartFigures part;
          part.resolution = device.info.resolution;
          part.twosComplement = device.info.twosComplement;
          part.vref = settings.vref;
          part.sampleCount = settings.sampleCount;
          part.rateKsps = device.info.getSampleRateForMath();
          part.sampleRate = device.info.sampleRate;
          part.bytesPerSample = settings.getNoBytes();
          return part;
      }),
      model(MetricsSources{[this] { return codes; }, [this]() -> const FFTResult& { return fft; },
                           [this] { return bytes; }, [this](std::int64_t raw) { return codeOfRaw(device, raw); },
                           [this](Analysis which) { return failed.count(which) != 0; }},
            formulas, inl, histogram) {
    fft.clear(16, 1000);
}

void MetricsWorld::fillTypicalResults() {
    fft.offset = -0.25;
    fft.noiseFloor = -118.42;
    fft.fundFreq = 10.0098;
    fft.fundPower = -1.5;
    fft.snr = 70.1234;
    fft.sinad = 69.87;
    fft.sfdr = 84.2;
    fft.enob = 11.31;
    fft.thd = -82.6;
    fft.hdn = {-90, -95.5, -101.25, -104, -110.75, -120};
    // Maximum 2234 and minimum 1000, a data range of 1234.
    codes = {1000, 2234, 1500, 1502};
    bytes = {0xFF, 0xFE};
}

}  // namespace vrlgui::test
