/*
 * Implements the facade operations that add logic of their own over the binding. The analysis
 * requests hand the library lambdas that forward each completion to the controller set by
 * setCompletions. The remaining operations pick a default, pair two calls or read the DAC model
 * first.
 */
#include "gui/backend/facade/generic_comm.h"

#include "gui/backend/binding/dll_comm_internal.h"

namespace vrlgui {

OperationMode GenericComm::getDefaultOpMode(const QString& family) {
    QList<OperationMode> modes = dllComm.getOpModesOptions(family);
    // An empty mode list gives dop_unknown instead of touching first().
    return modes.isEmpty() ? OperationMode::dop_unknown : modes.first();
}

int GenericComm::installCallbackCleanup() {
    if (completions_ == nullptr) return kNoLibraryStatus;
    // The lambda captures the raw completions pointer, so that object must still exist whenever
    // the library calls back.
    BindingCompletions* completions = completions_;
    return dllComm.installCallbackCleanup(
        [completions](int sequence, int stage) { completions->callbackCleanup(sequence, stage); });
}

int GenericComm::doFFT(bool continuous) {
    if (completions_ == nullptr) return kNoLibraryStatus;
    BindingCompletions* completions = completions_;
    return dllComm.doFFT(continuous,
                         [completions](int sequence, int status) { completions->callbackFFT(sequence, status); });
}

int GenericComm::doINL(bool continuous) {
    if (completions_ == nullptr) return kNoLibraryStatus;
    BindingCompletions* completions = completions_;
    return dllComm.doINL(continuous,
                         [completions](int sequence, int status) { completions->callbackINL(sequence, status); });
}

int GenericComm::doHistogram(bool continuous) {
    if (completions_ == nullptr) return kNoLibraryStatus;
    BindingCompletions* completions = completions_;
    return dllComm.doHistogram(
        continuous, [completions](int sequence, int status) { completions->callbackHistogram(sequence, status); });
}

bool GenericComm::stopContinuousAquisition() {
    bool stopped = dllComm.stopContinuousAquisition();
    // The throughput log runs whether or not the stop succeeded.
    dllComm.showBenchmarkResults();
    return stopped;
}

const FFTResult& GenericComm::getFFT() const {
    return dllComm.fftReady() ? dllComm.workingFft() : dllComm.publishedFft();
}

void GenericComm::setSignal(int channel) {
    // The channel's signal settings are looked up by channel number in the DAC model.
    const auto& channels = dllComm.models().dac.channels;
    auto it = channels.find(channel);
    if (it == channels.end()) {
        dllComm.setSignalInCodes(channel, static_cast<int>(Signal::DC), 10, 0, 0, 0);
        return;
    }
    const DACChannel& c = it->second;
    dllComm.setSignalInCodes(channel, static_cast<int>(c.signal), c.frequency, c.minCode, c.maxCode, c.dcCode);
}

}  // namespace vrlgui
