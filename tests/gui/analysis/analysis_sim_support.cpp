#include "tests/gui/analysis/analysis_sim_support.h"

#include "sim/sim_launch.h"
#include "sim/sim_server.h"
#include "sim/fault_plan.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QThread>

#include <sstream>

namespace vrlgui::test {

namespace {

// The code reader's recording goes to the model, which exists only after the facade.
class LateRecording final : public BindingRecording {
public:
    AnalysisModel* model = nullptr;
    std::vector<int>& savedCodes() override { return model ? model->savedCodes : spare_; }
    void saveResultCallback(bool complete) override {
        if (model && model->saveResultCallback) model->saveResultCallback(complete);
    }

private:
    std::vector<int> spare_;
};

LateRecording& lateRecording() {
    static LateRecording recording;
    return recording;
}

}  // namespace

AnalysisRig::AnalysisRig(const std::vector<std::string>& boardOptions) {
    std::vector<std::string> args{"--control-port", "0", "--http-port", "0"};
    for (const auto& b : boardOptions) {
        args.push_back("--board");
        args.push_back(b);
    }
    server = qvtr::sim::StartSimServer(args, error);
    if (!server) {
        error = "simulator: " + error;
        return;
    }
    // The library reads its ports when it is loaded; no start script is found in this home.
    qputenv("QVTR_DAL_CONTROL_PORT", QByteArray::number(server->ControlPort()));
    qputenv("QVTR_DAL_HTTP_PORT", QByteArray::number(server->HttpPort()));
    qputenv("VARNELLO_HOME", home.path().toUtf8());

    BindingPaths paths;
    paths.libraryPath = VRL_QVTR_DAL_PATH;
    comm = std::make_unique<GenericComm>(
        BindingModels{settingsAdapter, deviceAdapter, lateRecording(), errors, histogram, inl, dac, [](bool) {}},
        paths);
    model = std::make_unique<AnalysisModel>(*comm, [] { return QTime(9, 5, 3); });
    lateRecording().model = model.get();
    AnalysisHooks hooks{[this] { ++connectionBarRepaints; }, [this] { ++mainPanelRepaints; }, [] { return true; },
                        [] { return std::int64_t{1000}; }};
    controller =
        std::make_unique<AnalysisController>(*model, settings, device, errors, hooks, [this] { return monotonicMs; });
    if (controller->cleanupInstallStatus() != 0) {
        error = "release listener not installed";
        return;
    }
    if (!comm->initializeConnectionToHost("127.0.0.1")) error = "host connect refused";
}

AnalysisRig::~AnalysisRig() {
    if (controller && controller->continuous) controller->stopAnalysis();
    if (comm) comm->cleanupResources();
    lateRecording().model = nullptr;
    controller.reset();
    model.reset();
    comm.reset();
    if (server) server->Stop();
}

bool AnalysisRig::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

bool AnalysisRig::armFault(const std::string& words) {
    std::istringstream in(words);
    std::vector<std::string> parts;
    for (std::string w; in >> w;) parts.push_back(w);
    std::string err;
    auto fault = qvtr::sim::ParseFault(parts, err);
    if (!fault) return false;
    server->Service().Faults().Arm(*fault);
    return true;
}

}  // namespace vrlgui::test
