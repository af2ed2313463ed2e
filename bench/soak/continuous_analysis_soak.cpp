// Memory of the desktop program over a long continuous analysis. The program's context and its
// window run head-less (offscreen platform) against a simulator started as its own program on
// free ports, so that the figures are the desktop program's and its library's alone. The user's
// steps are taken through the window: connect to the service, pick the board, family and part,
// set the rate, open the analysis's tab and press the continuous button; at the end the stop
// button.
//
//   continuous_analysis_soak --kind codes|fft|inl|byte|histogram [--seconds N | --minutes N]
//                            [--first SECONDS] [--part P] [--rate R] [--progress SECONDS]
//                            [--max-growth-mb MB] [--library PATH]
//
// Prints the resident memory after the first minute (--first) and at the end, the growth
// between them and how much of it the library's ring buffer took as it was first written, and the
// memory after the stop. Exit 0 when the analysis ran throughout (and the growth beyond the ring's
// first fill stayed under --max-growth-mb when given), 1 when it did not run, 2 on bad options or
// a failed set-up, 3 when that growth was over the limit.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "dal/link/device_comm.h"
#include "gui/backend/app/app_context.h"
#include "gui/backend/device/device_info.h"
#include "gui/screens/analysis/panel/analysis_panel.h"
#include "gui/screens/analysis/panel/analysis_tab_body.h"
#include "gui/screens/analysis/panel/analysis_toolbar.h"
#include "gui/screens/connection/connection_view.h"
#include "gui/screens/mainwindow/main_window.h"
#include "gui/screens/mainwindow/my_home_page.h"
#include "platform/memory.h"
#include "platform/threads.h"
#include "tests/support/sim_process.h"

namespace {

using vrlgui::Analysis;

struct Options {
    std::optional<Analysis> kind;
    long long seconds = 20 * 60;
    long long firstSeconds = 60;
    std::string part = "TQS7410D-10";
    int rate = 1000;  // as the rate setting takes it: ksps, samples per second in generic-SPI mode
    long long progressSeconds = 60;
    std::optional<double> maxGrowthMb;
    std::string library = VRL_QVTR_DAL_PATH;
};

std::optional<Analysis> kindNamed(const std::string& name) {
    if (name == "codes") return Analysis::codes;
    if (name == "fft") return Analysis::fft;
    if (name == "inl") return Analysis::inl;
    if (name == "byte") return Analysis::byte;
    if (name == "histogram") return Analysis::histogram;
    return std::nullopt;
}

int tabOf(Analysis kind) {
    switch (kind) {
        case Analysis::codes: return 0;
        case Analysis::fft: return 1;
        case Analysis::inl:
        case Analysis::histogram: return 2;
        case Analysis::byte: return 3;
    }
    return 0;
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", name.c_str());
            return false;
        }
        const std::string value = argv[++i];
        try {
            if (name == "--kind") {
                o.kind = kindNamed(value);
                if (!o.kind) {
                    std::fprintf(stderr, "unknown kind %s (codes, fft, inl, byte, histogram)\n", value.c_str());
                    return false;
                }
            } else if (name == "--seconds") {
                o.seconds = std::stoll(value);
            } else if (name == "--minutes") {
                o.seconds = std::stoll(value) * 60;
            } else if (name == "--first") {
                o.firstSeconds = std::stoll(value);
            } else if (name == "--part") {
                o.part = value;
            } else if (name == "--rate") {
                o.rate = std::stoi(value);
            } else if (name == "--progress") {
                o.progressSeconds = std::stoll(value);
            } else if (name == "--max-growth-mb") {
                o.maxGrowthMb = std::stod(value);
            } else if (name == "--library") {
                o.library = value;
            } else {
                std::fprintf(stderr, "unknown option %s\n", name.c_str());
                return false;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "bad value for %s: %s\n", name.c_str(), value.c_str());
            return false;
        }
    }
    if (!o.kind) {
        std::fprintf(stderr, "--kind is needed\n");
        return false;
    }
    if (o.seconds <= 0 || o.firstSeconds <= 0 || o.firstSeconds >= o.seconds || o.rate <= 0 || o.progressSeconds <= 0) {
        std::fprintf(stderr, "times and rate must be positive, and --first shorter than the run\n");
        return false;
    }
    return true;
}

double residentMb() {
    const std::optional<uint64_t> bytes = vrl::platform::ResidentMemoryBytes();
    return bytes ? static_cast<double>(*bytes) / (1024.0 * 1024.0) : -1.0;
}

// The library's ring buffer of continuous data takes its memory pages as the acquisition first
// writes them. At a low data rate (a few ksps of a 24-bit part) that first fill goes on for hours,
// so the resident memory grows by the data rate until the ring has wrapped: the pages the ring
// took between the two measurements, in MB.
double ringFirstFillMb(const vrlgui::DeviceInfo& info, long long firstSeconds, long long seconds) {
    constexpr double kRingBytes = qvtr::kRingBufferCapacity;
    const double bytesPerSecond = info.getSampleRateForMath() * 1000.0 * vrlgui::bytesPerSample(info.resolution);
    const double before = std::min(kRingBytes, bytesPerSecond * static_cast<double>(firstSeconds));
    const double after = std::min(kRingBytes, bytesPerSecond * static_cast<double>(seconds));
    return (after - before) / (1024.0 * 1024.0);
}

// Runs the event loop until the condition holds or the time is up.
bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void runFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The family that lists the part, as the connection bar offers them.
QString familyOf(vrlgui::AppContext& context, const QString& part) {
    for (const QString& family : context.genericComm.getDeviceFamilies()) {
        if (context.genericComm.getSupportedDevices(family).contains(part)) return family;
    }
    return {};
}

bool fail(const char* what) {
    std::fprintf(stderr, "set-up failed: %s\n", what);
    return false;
}

// Connects, picks board, family and part, sets the rate and opens the kind's tab.
bool setUp(vrlgui::AppContext& context, vrlgui::MainWindow& window, const Options& o) {
    vrlgui::ConnectionView* view = window.homePage()->connectionView();
    view->hostController()->setText(QStringLiteral("127.0.0.1"));
    view->onConnectPressed();
    if (!context.connectionModel.hostConnected) return fail("no connection to the service");
    QString board;
    for (const QString& entry : context.connectionController.deviceList) {
        if (entry != QStringLiteral("Offline")) board = entry;
    }
    if (board.isEmpty()) return fail("the service lists no board");
    view->onBoardSelected(board);
    if (!context.connectionModel.mcuConnected) return fail("the board did not connect");
    const QString part = QString::fromStdString(o.part);
    const QString family = familyOf(context, part);
    if (family.isEmpty()) return fail("no family lists the part");
    view->onFamilySelected(family);
    view->onPartSelected(part);
    if (context.device.info.partNumber != part) return fail("the part was not selected");
    if (!context.settingsController.setSampleRate(o.rate)) return fail("the rate was refused");
    runFor(1000);  // the settings poll reads the board's rate back

    auto* panel = qobject_cast<vrlgui::AnalysisPanel*>(window.mainPanel());
    if (panel == nullptr) return fail("no analysis panel");
    panel->tabBar()->setCurrentIndex(tabOf(*o.kind));
    if (panel->currentIndex() != tabOf(*o.kind)) return fail("the tab did not open");
    if (context.analysisController.analysis != *o.kind) return fail("the part's tab offers another analysis");
    return true;
}

QToolButton* continuousButton(vrlgui::MainWindow& window) {
    auto* panel = qobject_cast<vrlgui::AnalysisPanel*>(window.mainPanel());
    return panel != nullptr ? panel->currentTab()->toolbar()->continuousButton() : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) return 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    // The service with one board, as the start script starts it for the program.
    qvtr::test::SimProcess::Settings simSettings;
    simSettings.lifetime = std::chrono::seconds(o.seconds + 600);
    qvtr::test::SimProcess sim(
        {"--board", "id=1,part=" + o.part + ",serial=SOAK1,tone_rel=0.0731023,amp_dbfs=-1,noise_dbfs=-110"},
        simSettings);
    if (!sim.Started()) {
        std::fprintf(stderr, "the simulator did not start: %s\n", sim.Error().c_str());
        return 2;
    }
    // An install folder without a start script, and a home whose Downloads are its own.
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("VARNELLO_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("QVTR_DAL_CONTROL_PORT", QByteArray::number(sim.ControlPort()));
    qputenv("QVTR_DAL_HTTP_PORT", QByteArray::number(sim.HttpPort()));

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    int rc = 0;
    {
        vrlgui::AppContextSetup setup;
        setup.paths = vrlgui::BindingPaths{o.library, {}};
        vrlgui::AppContext context(std::move(setup));
        if (!context.checkApiVersion()) {
            std::fprintf(stderr, "the library at %s does not speak this program's API\n", o.library.c_str());
            return 2;
        }
        vrlgui::MainWindow window(context);
        context.appState.start();
        window.show();
        if (!setUp(context, window, o)) return 2;

        std::printf("continuous %s of %s at %d %s, %d samples, for %lld s\n",
                    vrlgui::analysisStatusName(*o.kind).c_str(), o.part.c_str(), context.device.info.sampleRate,
                    context.device.info.family.isGenericSpi() ? "sps" : "ksps", context.settingsModel.sampleCount,
                    o.seconds);
        const double atStart = residentMb();
        QToolButton* button = continuousButton(window);
        if (button == nullptr) return 2;
        button->click();
        if (!context.analysisController.continuous) {
            std::fprintf(stderr, "the continuous analysis did not start\n");
            return 1;
        }

        const vrlgui::DllComm& binding = context.genericComm.dllComm;
        QElapsedTimer clock;
        clock.start();
        double afterFirst = -1.0;
        long long nextProgress = o.progressSeconds;
        int sequenceAtFirst = 0;
        bool ran = true;
        while (clock.elapsed() < o.seconds * 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const long long elapsed = clock.elapsed() / 1000;
            if (afterFirst < 0 && elapsed >= o.firstSeconds) {
                afterFirst = residentMb();
                sequenceAtFirst = binding.sequenceNumber();
            }
            if (elapsed >= nextProgress) {
                nextProgress += o.progressSeconds;
                std::printf("  %5lld s: RSS %.1f MB, threads %d, requests %d, listeners %d\n", elapsed, residentMb(),
                            vrl::platform::CountProcessThreads(), binding.sequenceNumber(),
                            binding.listeners().pendingRequestCount());
                std::fflush(stdout);
            }
            if (!context.analysisController.continuous) {
                std::fprintf(stderr, "the continuous analysis ended by itself after %lld s\n", elapsed);
                ran = false;
                break;
            }
        }
        const double atEnd = residentMb();
        const int requests = binding.sequenceNumber() - sequenceAtFirst;
        button = continuousButton(window);
        if (button != nullptr && context.analysisController.continuous) button->click();
        runUntil([&] { return binding.listeners().pendingRequestCount() == 0; }, 10000);
        runFor(2000);
        const double afterStop = residentMb();

        std::printf("RSS at the start: %.1f MB\n", atStart);
        std::printf("RSS after %lld s: %.1f MB\n", o.firstSeconds, afterFirst);
        std::printf("RSS at the end (%lld s): %.1f MB\n", o.seconds, atEnd);
        const double growth = atEnd - afterFirst;
        const double ringFill = ringFirstFillMb(context.device.info, o.firstSeconds, o.seconds);
        std::printf("growth after the first %lld s: %.2f MB\n", o.firstSeconds, growth);
        std::printf("  of which the ring buffer's first fill: %.2f MB, the rest: %.2f MB\n", ringFill,
                    growth - ringFill);
        std::printf("RSS after the stop: %.1f MB\n", afterStop);
        std::printf("requests after the first %lld s: %d\n", o.firstSeconds, requests);
        if (!ran || requests <= 0) {
            rc = 1;
        } else if (o.maxGrowthMb && growth - ringFill > *o.maxGrowthMb) {
            std::printf("growth beyond the ring buffer's first fill over the limit of %.2f MB\n", *o.maxGrowthMb);
            rc = 3;
        }
        window.close();
    }
    sim.Stop();
    return rc;
}
