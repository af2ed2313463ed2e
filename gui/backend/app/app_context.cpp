/*
 * Builds the program's context. The constructor wires each controller to the models it reads
 * through lambdas that capture this and read members when called. It then attaches the analysis
 * model to the binding's recording adapter once both exist. The destructor detaches it first, so
 * the binding falls back to the adapter's spare list during teardown. partFiguresOf gathers the
 * selected part's figures for the formulas and the metrics.
 */
#include "gui/backend/app/app_context.h"

#include <QDateTime>
#include <QTime>

#include <chrono>

#include "gui/backend/app/api_version_gate.h"

namespace vrlgui {

// Resolution, coding and both rates come from the device; reference voltage, sample count and
// bytes per sample come from the settings.
PartFigures partFiguresOf(const Device& device, const SettingsModel& settings) {
    PartFigures figures;
    figures.resolution = device.info.resolution;
    figures.twosComplement = device.info.twosComplement;
    figures.vref = settings.vref;
    figures.sampleCount = settings.sampleCount;
    figures.rateKsps = device.info.getSampleRateForMath();
    figures.sampleRate = device.info.sampleRate;
    figures.bytesPerSample = settings.getNoBytes();
    return figures;
}

// clock refers to the injected clock when there is one, else to steadyClock, which is declared
// earlier and so already exists here. Each empty file service falls back to its default.
AppContext::AppContext(AppContextSetup setup)
    : clock(setup.clock != nullptr ? *setup.clock : steadyClock),
      homePageController(refreshStateController, clock),
      // The binding raises the flag while a rate change runs; the controller is built later, but
      // the binding calls this only once the context is complete.
      genericComm(BindingModels{bindingSettings, bindingDevice, bindingRecording, errors, histogram, inl, dacModel,
                                [this](bool on) { connectionController.configChangeRunning = on; }},
                  setup.paths),
      analysisModel(genericComm, [] { return QTime::currentTime(); }),
      analysisController(
          analysisModel, settingsModel, device, errors,
          AnalysisHooks{[this] { refreshStateController.onRefreshConnection(); },
                        [this] { refreshStateController.onRefreshMainPanel(); },
                        // Connected, not only online: a board that stopped answering may still
                        // run a continuous acquisition in the library, which the stop must end.
                        [this] { return connectionModel.mcuConnected; },
                        [] { return QDateTime::currentMSecsSinceEpoch(); }},
          [this] {
              // The analysis controller's milliseconds come from the same clock as the repaint
              // throttle, so a test that injects a clock controls both.
              return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
          }),
      settingsController(settingsModel, device, connectionModel, genericComm,
                         [this] { refreshStateController.onRefreshMainPanel(); }),
      formulas([this] { return partFiguresOf(device, settingsModel); }),
      metricsModel(MetricsSources{[this] { return analysisController.displayedCodes; },
                                  [this]() -> const FFTResult& { return analysisController.getFFT(); },
                                  [this] { return analysisController.sampleBytes; },
                                  [this](std::int64_t raw) { return device.info.codeOf(raw); },
                                  [this](Analysis which) { return analysisController.resultFailed(which); }},
                   formulas, inl, histogram),
      registerController(
          device, registerAccess, errors,
          RegisterHooks{[this] { refreshStateController.onRefreshRegisters(); },
                        [this] { refreshStateController.onRefreshMainPanel(); }},
          setup.saveToDownloads ? std::move(setup.saveToDownloads) : SaveToDownloads(saveToDownloadsFolder),
          std::move(setup.pickFileToOpen),
          setup.utcClock ? std::move(setup.utcClock) : UtcClock([] { return std::chrono::system_clock::now(); })),
      appState(homePageController, AppLibraryHooks::of(genericComm)) {
    // Attached only here, because analysisModel is declared after the adapter that the facade
    // already holds.
    bindingRecording.attach(&analysisModel);
}

// Detached before the members go, so the adapter never points at a destroyed analysis model.
AppContext::~AppContext() { bindingRecording.attach(nullptr); }

bool AppContext::checkApiVersion() { return passApiVersionGate(genericComm.getAPIVersion(), version, errors); }

}  // namespace vrlgui
