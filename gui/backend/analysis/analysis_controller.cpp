/*
 * Drives the analysis panel's runs through the model. startAnalysis either posts one request
 * through getData, or starts the library's continuous acquisition with a poll timer whose ticks
 * call getData. The library reports each result through the callback completions. These record
 * each analysis's outcome in measured_ and failed_, which decide whether a result counts as
 * measured, and then call refresh, which reports data gaps and repaints. stopAnalysis,
 * endWithLostBoard and continuousFlagFromLibrary drop the timer id so that no tick posts after a
 * run ends.
 */
#include "gui/backend/analysis/analysis_controller.h"

#include "gui/backend/analysis/errors.h"
#include "gui/backend/device/device.h"
#include "gui/backend/results/fft_result.h"
#include "gui/backend/settings/settings_model.h"

#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace vrlgui {

namespace {

// Statuses handled specially. A superseded completion always ends silently. A stopped one ends
// silently only after a stop the user asked for. The two FFT warnings still let callbackFFT copy a
// result out.
constexpr int kSuperseded = -110;
constexpr int kStopped = -330;
constexpr int kUndetectableFrequency = -25;
constexpr int kNoiseFloorTooLow = -26;
constexpr std::int64_t kGapReportPeriodMs = 1000;

// True for success and the two FFT warnings: the statuses after which callbackFFT tries fillFFT
// and reads back the shot's codes.
bool fftResultStatus(int status) {
    return status == 0 || status == kUndetectableFrequency || status == kNoiseFloorTooLow;
}

}  // namespace

std::string analysisErrorText(Analysis analysis) {
    switch (analysis) {
        case Analysis::codes: return "Error on Codes ACq.";
        case Analysis::fft: return "Error on FFT Analysis.";
        case Analysis::inl: return "Error on INL Analysis.";
        case Analysis::byte: return "Error on Bit Analysis.";
        case Analysis::histogram: return "Error on Histogram.";
    }
    return "";
}

// When the caller injects no clocks, the constructor falls back to steady_clock for the gap
// throttle and to the Qt wall clock for loss time stamps.
AnalysisController::AnalysisController(AnalysisModel& model, SettingsModel& settings, Device& device, Errors& errors,
                                       AnalysisHooks hooks, MonotonicMsSource monotonicMs)
    : model_(model),
      settings_(settings),
      device_(device),
      errors_(errors),
      hooks_(std::move(hooks)),
      monotonicMs_(std::move(monotonicMs)) {
    if (!monotonicMs_) {
        monotonicMs_ = [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        };
    }
    if (!hooks_.wallClockMs) hooks_.wallClockMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    cleanupInstallStatus_ = model_.installCompletions(*this);
}

void AnalysisController::repaint(bool mainPanel) {
    if (hooks_.repaintConnectionBar) hooks_.repaintConnectionBar();
    if (mainPanel && hooks_.repaintMainPanel) hooks_.repaintMainPanel();
}

void AnalysisController::setErrorStatus() { model_.setStatusText(analysisErrorText(analysis)); }

// Example: in a continuous FFT run, three failing chunks in a row raise failureNotices_ once,
// while a single-shot run raises it at every failure.
void AnalysisController::markFailed(Analysis which) {
    // A continuous run that keeps failing is told once, not at every chunk.
    if (!continuous || failed_.count(which) == 0) {
        ++failureNotices_;
        lastFailure_ = which;
    }
    failed_.insert(which);
    // An earlier spectrum left drawn, with its fundamental and harmonics marked, would read as
    // this shot's; a lost link shows the empty trace too.
    if (which == Analysis::fft) model_.clearFFT(settings_.sampleCount, device_.info.getSampleRateForMath());
}

// addExternalTimer answers -1 when it fails, which startPollTimer turns into false. The period
// follows the current analysis.
bool AnalysisController::startPollTimer() {
    timerId = model_.addExternalTimer([this](int id, int value) { callbackContAcq(id, value); },
                                      analysisPollPeriodMs(analysis));
    return timerId != -1;
}

void AnalysisController::stopPollTimer() {
    // The library reuses ids, so a stopped timer's id is never kept.
    if (timerId != -1) model_.removeExternalTimer(timerId);
    timerId = -1;
}

// In continuous mode, success means the acquisition started and its poll runs; data then comes
// through callbackContAcq. A single shot posts one request and waits for its completion. The bit
// analysis is never marked failed here; its failure shows only in the status text.
bool AnalysisController::startAnalysis() {
    repaint(true);
    model_.setStatusText("Started analysis: " + analysisStatusName(analysis));
    if (continuous) {
        model_.resetGapReport();
        if (!model_.startContinuousAquisition()) {
            continuous = false;
            if (analysis != Analysis::byte) markFailed(analysis);
            setErrorStatus();
            repaint(true);
            return false;
        }
        stopPollTimer();
        if (!startPollTimer()) {
            // Without its poll the acquisition would run unread.
            model_.stopContinuousAquisition();
            continuous = false;
            if (analysis != Analysis::byte) markFailed(analysis);
            setErrorStatus();
            repaint(true);
            return false;
        }
        return true;
    }
    const int status = getData();
    if (status != 0) {
        if (analysis != Analysis::byte) markFailed(analysis);
        refresh();
        setErrorStatus();
        repaint(true);
        return false;
    }
    repaint(true);
    return true;
}

// stopRequested lets the kStopped completion that follows be swallowed once. The library is told
// to stop only when there is no connection hook or a board is connected.
void AnalysisController::stopAnalysis() {
    stopPollTimer();
    stopRequested = true;
    continuous = false;
    if (!hooks_.boardConnected || hooks_.boardConnected()) model_.stopContinuousAquisition();
    repaint(false);
}

// A running poll is restarted so its period matches the new analysis, while the acquisition keeps
// running.
void AnalysisController::setAnalysis(Analysis next) {
    analysis = next;
    if (continuous) {
        stopPollTimer();
        startPollTimer();
    }
}

// Codes and bit analysis share the library's getData, each with its own completion; the other
// analyses complete through the installed BindingCompletions. A value outside the enumeration
// gives -1.
int AnalysisController::getData() {
    switch (analysis) {
        case Analysis::codes:
            return model_.getData(continuous, [this](int seq, int status) { callbackCodes(seq, status); });
        case Analysis::fft: return model_.doFFT(continuous);
        case Analysis::inl: return model_.doINL(continuous);
        case Analysis::byte:
            return model_.getData(continuous, [this](int seq, int status) { callbackByte(seq, status); });
        case Analysis::histogram: return model_.doHistogram(continuous);
    }
    return -1;
}

// Arms a recording in a continuous run only. Example: at rate 1.0, 1.0 times 1000 is truncated to
// 1000 per second, so 2.5 s gives 2500 codes. A total at or above INT_MAX is clamped to INT_MAX,
// and a negative one becomes 0.
void AnalysisController::saveData(std::function<void(bool)> callback) {
    if (!continuous) return;
    model_.saveResultCallback = std::move(callback);
    model_.savedCodes.clear();
    const double perSecond = std::trunc(device_.info.getSampleRateForMath() * 1000);
    const double total = settings_.secondsToSave * perSecond;
    settings_.codesToSave = total >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                     : std::max(0, static_cast<int>(total));
    settings_.savingCodes = true;
}

const FFTResult& AnalysisController::getFFT() { return model_.getFFT(); }

// displayedCodes keeps the last non-empty read, so an empty buffer does not blank the plot.
void AnalysisController::getCodesFromDllCommBuffer() {
    codes.clear();
    model_.fillCodes(codes);
    if (!codes.empty()) displayedCodes = codes;
}

void AnalysisController::takeShotCodes() {
    getCodesFromDllCommBuffer();
    // The shot's own samples: the time-domain tab shows (and saves) them as measured.
    if (!codes.empty()) markSucceeded(Analysis::codes);
}

void AnalysisController::takeImportedCodes() {
    getCodesFromDllCommBuffer();
    markSucceeded(Analysis::codes);
}

void AnalysisController::forgetResults() {
    measured_.clear();
    failed_.clear();
}

void AnalysisController::takeRecomputedResult(Analysis which) {
    if (holdsMeasuredSamples()) markSucceeded(which);
}

void AnalysisController::clearCodes() {
    codes.clear();
    // The shown result goes; the samples stay for the export, whichever screen comes next.
    if (!displayedCodes.empty()) clearedCodes_ = std::move(displayedCodes);
    displayedCodes.clear();
}

void AnalysisController::resetBitAnalysis() {
    // One sample of zeros: the bit view and its raw output show a single sample, as after a read.
    sampleBytes.assign(static_cast<size_t>(std::max(0, settings_.getNoBytes())), 0);
}

// The listener is deleted before the status is checked, so a superseded or stopped completion
// still frees it.
bool AnalysisController::commonCompletionSteps(int sequenceNumber, int status) {
    model_.deleteListener(sequenceNumber);
    if (status == kSuperseded) return false;
    if (status == kStopped && stopRequested) {
        stopRequested = false;
        return false;
    }
    return true;
}

// In a continuous run only every slowdown-th success refreshes the plot. With slowdownFactor 3,
// successes 0, 3 and 6 read and refresh; the others are read only while recording. A failed chunk
// is dropped without a notice and does not advance the count.
void AnalysisController::callbackCodes(int sequenceNumber, int status) {
    if (!commonCompletionSteps(sequenceNumber, status)) return;
    if (continuous) {
        if (status != 0) return;
        markSucceeded(Analysis::codes);
        const int slowdown = std::max(1, settings_.slowdownFactor);
        if (codesCompletions_ % static_cast<std::uint64_t>(slowdown) == 0) {
            getCodesFromDllCommBuffer();
            refresh();
        } else if (settings_.savingCodes) {
            // A recording takes every chunk, not only the ones the plot shows.
            std::vector<int> chunk;
            model_.fillCodes(chunk);
        }
        ++codesCompletions_;
        return;
    }
    getCodesFromDllCommBuffer();
    // kStopped reaches this point only when the user did not ask for the stop, and it counts as a
    // success.
    if (status == 0 || status == kStopped) {
        markSucceeded(Analysis::codes);
    } else {
        markFailed(Analysis::codes);
    }
    model_.setStatusText(status == 0 || status == kStopped ? "Sucessfully completed Code Acq." : "Error on Codes ACq.");
    refresh();
}

// Each warning status is added to the error list once, and a clean result removes both. Only a
// fillFFT that succeeds marks the FFT as measured.
void AnalysisController::callbackFFT(int sequenceNumber, int status) {
    if (!commonCompletionSteps(sequenceNumber, status)) return;
    if (status == kUndetectableFrequency) {
        errors_.appendOnce(Errors::kFftUndetectableFrequency);
    } else if (status == kNoiseFloorTooLow) {
        errors_.appendOnce(Errors::kNoiseFloorTooLow);
    } else if (status == 0) {
        errors_.removeFirst(Errors::kFftUndetectableFrequency);
        errors_.removeFirst(Errors::kNoiseFloorTooLow);
        errors_.clearFlagWhenEmpty();
    }
    // A result that could not be copied out is no result either.
    const bool filled = fftResultStatus(status) && model_.fillFFT();
    if (filled) {
        markSucceeded(Analysis::fft);
    } else {
        markFailed(Analysis::fft);
    }
    if (!continuous) {
        model_.setStatusText(filled ? "Sucessfully completed FFT Analysis." : "Error on FFT Analysis.");
    }
    if (fftResultStatus(status)) {
        model_.getCodesForFFT();
        takeShotCodes();
    }
    refresh();
}

// The INL and DNL curves and the INL metrics are filled only on success; a failure marks the card
// instead.
void AnalysisController::callbackINL(int sequenceNumber, int status) {
    if (!commonCompletionSteps(sequenceNumber, status)) return;
    if (status == 0) {
        model_.fillINL();
        model_.fillDNL();
        model_.getINLMetrics();
        markSucceeded(Analysis::inl);
    } else {
        markFailed(Analysis::inl);
    }
    if (!continuous) {
        model_.setStatusText(status == 0 ? "Sucessfully completed INL Analysis." : "Error on INL Analysis.");
    }
    refresh();
}

void AnalysisController::callbackHistogram(int sequenceNumber, int status) {
    if (!commonCompletionSteps(sequenceNumber, status)) return;
    if (status == 0) {
        model_.fillHistogram();
        model_.getHistogramMetrics();
        markSucceeded(Analysis::histogram);
    } else {
        markFailed(Analysis::histogram);
    }
    if (!continuous) {
        model_.setStatusText(status == 0 ? "Sucessfully completed Histogram." : "Error on Histogram.");
    }
    if (status == 0) {
        model_.getCodesForHistogram();
        takeShotCodes();
    }
    refresh();
}

// A sequence of -1 has no listener to delete and reads no new codes, so `codes` keeps what it
// held. Unlike the other completions, a failure here changes only the status text.
void AnalysisController::callbackByte(int sequenceNumber, int status) {
    if (sequenceNumber != -1) {
        model_.deleteListener(sequenceNumber);
        getCodesFromDllCommBuffer();
    }
    if (status == kSuperseded) return;
    if (status == kStopped && stopRequested) {
        stopRequested = false;
        return;
    }
    if (status == 0) {
        sampleBytes = model_.fillBytes();
        // A tab change reads the bits of the sample already held (-1), a shot those it measured.
        if (sequenceNumber == -1) {
            takeRecomputedResult(Analysis::byte);
        } else {
            markSucceeded(Analysis::byte);
            if (!codes.empty()) markSucceeded(Analysis::codes);
        }
    } else {
        model_.setStatusText("Error on Bit Analysis.");
    }
    refresh();
}

void AnalysisController::callbackCleanup(int /*sequenceNumber*/, int stage) {
    // A release begun without a board (the library stopping the run of a lost one) has no
    // clean-up whose end would come.
    if (stage == 1) acquisitionBusy = !hooks_.boardConnected || hooks_.boardConnected();
    if (stage == 2) acquisitionBusy = false;
    refresh();
}

void AnalysisController::callbackContAcq(int /*timerId*/, int /*userValue*/) {
    // A tick that was queued before the timer stopped posts nothing.
    if (!continuous || timerId == -1) return;
    getData();
}

// A single shot reports gaps at every refresh. A continuous run reports at most once per
// kGapReportPeriodMs, and the first refresh starts the clock. Example: refreshes at 0, 600 and
// 1200 ms report only at 1200, which restarts the period there.
void AnalysisController::refresh() {
    if (singleShot) reportGapAsError();
    if (continuous) {
        const std::int64_t now = monotonicMs_();
        if (!markContGap_) markContGap_ = now;
        if (now - *markContGap_ > kGapReportPeriodMs) {
            reportGapAsError();
            markContGap_ = now;
        }
    }
    singleShot = false;
    repaint(true);
}

// The gap status goes into the error list with a wall-clock stamp, and then the library's gap
// report is reset.
void AnalysisController::reportGapAsError() {
    GapReportStatus status;
    model_.getExistGaps(continuous, status);
    errors_.set(status.fwDataLost, status.serviceLostBytes, status.backendLostBytes, hooks_.wallClockMs());
    repaint(false);
    model_.resetGapReport();
}

void AnalysisController::endWithLostBoard() {
    stopPollTimer();
    if (continuous) model_.stopContinuousAquisition();
    continuous = false;
    acquisitionBusy = false;
    repaint(true);
}

void AnalysisController::continuousFlagFromLibrary(bool running) {
    if (!running && timerId != -1) stopPollTimer();
    continuous = running;
}

}  // namespace vrlgui
