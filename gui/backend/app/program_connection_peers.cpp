/*
 * Adapts the connection flow's ConnectionPeers interface to the program's models. Each call
 * forwards to exactly one model, except the two compound actions: clearing results and ending a
 * lost board's exchanges. The class stores references only, so every model passed to the
 * constructor must outlive it. Repaint requests go through the shared RefreshStateController and
 * do nothing while no home page controller answers them.
 */
#include "gui/backend/app/program_connection_peers.h"

#include "gui/backend/analysis/analysis_controller.h"
#include "gui/backend/app/refresh_state_controller.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"
#include "gui/backend/settings/settings_model.h"

namespace vrlgui {

ProgramConnectionPeers::ProgramConnectionPeers(AnalysisController& analysis, GenericComm& comm, Device& device,
                                               SettingsModel& settings, INL& inl, Histogram& histogram, DACModel& dac,
                                               RefreshStateController& refresh)
    : analysis_(analysis),
      comm_(comm),
      device_(device),
      settings_(settings),
      inl_(inl),
      histogram_(histogram),
      dac_(dac),
      refresh_(refresh) {}

bool ProgramConnectionPeers::continuous() const { return analysis_.continuous; }
bool ProgramConnectionPeers::singleShot() const { return analysis_.singleShot; }
bool ProgramConnectionPeers::acquisitionBusy() const { return analysis_.acquisitionBusy; }

// The analysis controller stops its poll timer itself when the library's flag falls.
void ProgramConnectionPeers::setContinuousFromLibrary(bool running) { analysis_.continuousFlagFromLibrary(running); }

void ProgramConnectionPeers::endExchangesOfLostBoard() {
    analysis_.endWithLostBoard();
    // The library stopped the injection with the board; one it still holds is stopped here.
    if (comm_.isInj()) comm_.stopSignalInjection();
    // The DAC model's flag is cleared whatever the stop call returned, so the view never keeps
    // showing an injection for a board that is gone.
    dac_.injectionRunning = false;
}

Analysis ProgramConnectionPeers::analysis() const { return analysis_.analysis; }
void ProgramConnectionPeers::setAnalysis(Analysis analysis) { analysis_.setAnalysis(analysis); }
void ProgramConnectionPeers::resetBitAnalysis() { analysis_.resetBitAnalysis(); }

void ProgramConnectionPeers::clearResults() {
    // The FFT is cleared with the current sample count and the device's math sample rate, so it is
    // rebuilt in the geometry that the next acquisition uses.
    comm_.clearFFT(settings_.sampleCount, device_.info.getSampleRateForMath());
    // The INL is reset to the device's current resolution, and not only when that resolution
    // changed, unlike deviceRebuilt.
    inl_.reset(device_.info.resolution);
    histogram_.clear();
    analysis_.clearCodes();
    analysis_.forgetResults();
}

void ProgramConnectionPeers::deviceRebuilt(int resolution) {
    // The INL data survives a rebuild that keeps the same resolution; the analysis results are
    // forgotten in both cases.
    inl_.resetIfResolutionChanged(resolution);
    analysis_.forgetResults();
}

bool ProgramConnectionPeers::injectionRunning() const { return dac_.injectionRunning; }
void ProgramConnectionPeers::setInjectionRunning(bool running) { dac_.injectionRunning = running; }
void ProgramConnectionPeers::updateDACModelFromDevice(int channelCount) { dac_.updateDACModelFromDevice(channelCount); }

// Both requests are no-ops until the home page controller has set their handlers.
void ProgramConnectionPeers::refreshConnection() { refresh_.onRefreshConnection(); }
void ProgramConnectionPeers::refreshMainPanel() { refresh_.onRefreshMainPanel(); }

}  // namespace vrlgui
