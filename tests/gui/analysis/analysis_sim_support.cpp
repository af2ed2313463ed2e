/*
 * Sets up AnalysisRig: the simulator starts with one --board argument per option, then GenericComm
 * is bound to the rig's models through a recording that is connected later. The model is created
 * on top of comm with a fixed clock, and the controller on top of the model, with hooks that count
 * repaints. Then the release listener must be installed and the host connection made. A failing
 * step stores a message in error and stops there, so ok() reports it. The destructor stops
 * continuous work, releases comm resources, detaches the shared recording and destroys controller,
 * model and comm in that order.
 */
#include "tests/gui/analysis/analysis_sim_support.h"

#include <QMap>

#include "dal/core/qvtr_dal.h"

namespace vrlgui::test {

namespace {

// The code reader's recording goes to the model, which exists only after the facade.
class LateRecording final : public BindingRecording {
public:
    // Null until the rig has created the model. Until then, recorded codes go to spare_, so
    // savedCodes always returns a valid reference.
    AnalysisModel* model = nullptr;
    std::vector<int>& savedCodes() override { return model ? model->savedCodes : spare_; }
    void saveResultCallback(bool complete) override {
        if (model && model->saveResultCallback) model->saveResultCallback(complete);
    }

private:
    std::vector<int> spare_;
};

// One instance for the whole process, shared by every rig. This is why the destructor resets model
// to null, so it never points at a destroyed model.
LateRecording& lateRecording() {
    static LateRecording recording;
    return recording;
}

// Each option becomes a "--board" flag followed by its value; e.g. {"a", "b"} gives --board a
// --board b.
std::vector<std::string> boardArgs(const std::vector<std::string>& boardOptions) {
    std::vector<std::string> args;
    for (const auto& b : boardOptions) {
        args.push_back("--board");
        args.push_back(b);
    }
    return args;
}

}  // namespace

AnalysisRig::AnalysisRig(const std::vector<std::string>& boardOptions) : sim(boardArgs(boardOptions)) {
    if (!sim.ok()) {
        error = sim.error();
        return;
    }
    BindingPaths paths;
    paths.libraryPath = VRL_QVTR_DAL_PATH;
    // comm needs the recording at construction, before the model exists. The model is only
    // attached to lateRecording() once it has been made.
    comm = std::make_unique<GenericComm>(
        BindingModels{settingsAdapter, deviceAdapter, lateRecording(), errors, histogram, inl, dac, [](bool) {}},
        paths);
    // The model's clock always reads 9:05:03, which is why every status text in the tests ends in
    // "9:5:3".
    model = std::make_unique<AnalysisModel>(*comm, [] { return QTime(9, 5, 3); });
    lateRecording().model = model.get();
    // The hooks count connection-bar and main-panel repaints and return constant values. The
    // gap-report test expects an error timestamp of 1000, the value the fourth hook returns.
    AnalysisHooks hooks{[this] { ++connectionBarRepaints; }, [this] { ++mainPanelRepaints; }, [] { return true; },
                        [] { return std::int64_t{1000}; }};
    // The controller's time comes from monotonicMs, which the tests advance by hand.
    controller =
        std::make_unique<AnalysisController>(*model, settings, device, errors, hooks, [this] { return monotonicMs; });
    if (controller->cleanupInstallStatus() != QVTR_API_OK) {
        error = "release listener not installed";
        return;
    }
    // Connects over loopback to the simulator started above.
    if (!comm->initializeConnectionToHost("127.0.0.1")) error = "host connect refused";
}

AnalysisRig::~AnalysisRig() {
    // Continuous acquisition is stopped before comm releases its resources, so no poll runs
    // against a released connection.
    if (controller && controller->continuous) controller->stopAnalysis();
    if (comm) comm->cleanupResources();
    lateRecording().model = nullptr;
    // Torn down in reverse order of construction: the controller refers to the model, and the
    // model refers to comm.
    controller.reset();
    model.reset();
    comm.reset();
}

}  // namespace vrlgui::test
