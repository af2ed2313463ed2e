/*
 * Forwards the analysis controller's requests to the GenericComm facade, and almost every member
 * passes its arguments and result straight through. Beyond forwarding, it stamps status texts with
 * the local time and installs the completion object together with the clean-up callback. It also
 * chains the offline FFT and histogram steps, so results are filled only after a computation that
 * succeeded.
 */
#include "gui/backend/analysis/analysis_model.h"

#include "gui/backend/facade/generic_comm.h"

namespace vrlgui {

AnalysisModel::AnalysisModel(GenericComm& comm, LocalTimeSource localTime)
    : comm_(comm), localTime_(std::move(localTime)) {}

// Example: "Started analysis: FFT" at 9:05:07 becomes "Started analysis: FFT 9:5:7", because the
// fields are not zero-padded. An injected clock replaces QTime::currentTime.
void AnalysisModel::setStatusText(const std::string& text) {
    const QTime now = localTime_ ? localTime_() : QTime::currentTime();
    statusText = text + " " + std::to_string(now.hour()) + ":" + std::to_string(now.minute()) + ":" +
                 std::to_string(now.second());
}

int AnalysisModel::getData(bool continuous, AnalysisCallback callback) {
    return comm_.getData(continuous, std::move(callback));
}
int AnalysisModel::doFFT(bool continuous) { return comm_.doFFT(continuous); }
int AnalysisModel::doINL(bool continuous) { return comm_.doINL(continuous); }
int AnalysisModel::doHistogram(bool continuous) { return comm_.doHistogram(continuous); }
bool AnalysisModel::startContinuousAquisition() { return comm_.startContinuousAquisition(); }
bool AnalysisModel::stopContinuousAquisition() { return comm_.stopContinuousAquisition(); }
bool AnalysisModel::isContAcq() { return comm_.isContAcq(); }
int AnalysisModel::addExternalTimer(AnalysisCallback callback, int periodMs) {
    return comm_.addExternalTimer(std::move(callback), periodMs);
}
void AnalysisModel::removeExternalTimer(int id) { comm_.removeExternalTimer(id); }
bool AnalysisModel::getExistGaps(bool continuous, GapReportStatus& status) {
    return comm_.getExistGaps(continuous, status);
}
void AnalysisModel::resetGapReport() { comm_.resetGapReport(); }
void AnalysisModel::deleteListener(int sequenceNumber) { comm_.deleteListener(sequenceNumber); }
void AnalysisModel::fillCodes(std::vector<int>& list) { comm_.fillCodes(list); }
std::vector<int> AnalysisModel::fillBytes() { return comm_.fillBytes(); }
bool AnalysisModel::fillFFT() { return comm_.fillFFT(); }
void AnalysisModel::fillINL() { comm_.fillINL(); }
void AnalysisModel::fillDNL() { comm_.fillDNL(); }
void AnalysisModel::getINLMetrics() { comm_.getINLMetrics(); }
void AnalysisModel::fillHistogram() { comm_.fillHistogram(); }
void AnalysisModel::getHistogramMetrics() { comm_.getHistogramMetrics(); }
const FFTResult& AnalysisModel::getFFT() { return comm_.getFFT(); }
void AnalysisModel::clearFFT(int sampleCount, double rateKsps) { comm_.clearFFT(sampleCount, rateKsps); }
void AnalysisModel::discardStaleData() { comm_.discardStaleData(); }
void AnalysisModel::setBackendReport(bool on) { comm_.setBackendReport(on); }
bool AnalysisModel::setSampleRate(int rate) { return comm_.setSampleRate(rate); }
int AnalysisModel::getCodesForFFT() { return comm_.getCodesForFFT(); }
int AnalysisModel::getCodesForHistogram() { return comm_.getCodesForHistogram(); }

// The completions pointer is handed to the facade before the clean-up callback is installed. The
// returned status becomes the controller's cleanupInstallStatus, where 0 means installed.
int AnalysisModel::installCompletions(BindingCompletions& completions) {
    comm_.setCompletions(&completions);
    return comm_.installCallbackCleanup();
}

// When performFFT fails, fillFFT is never called. Otherwise the result is true, whatever fillFFT
// answers.
bool AnalysisModel::doFFTonOfflineData() {
    if (!comm_.performFFT()) return false;
    comm_.fillFFT();
    return true;
}

// Same pattern for the histogram, which also refreshes the histogram metrics.
bool AnalysisModel::doHistogramonOfflineData() {
    if (!comm_.performHistogram()) return false;
    comm_.fillHistogram();
    comm_.getHistogramMetrics();
    return true;
}

}  // namespace vrlgui
