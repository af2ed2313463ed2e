#pragma once

#include "gui/backend/analysis/analysis_kind.h"
#include "gui/backend/analysis/analysis_model.h"
#include "gui/backend/binding/binding_models.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace vrlgui {

class Errors;
class SettingsModel;
class Device;

// Monotonic milliseconds, injected so tests control the gap-report throttle.
using MonotonicMsSource = std::function<std::int64_t()>;

// What the analysis flow needs from the rest of the program, injected so it is tested alone.
struct AnalysisHooks {
    std::function<void()> repaintConnectionBar;
    std::function<void()> repaintMainPanel;
    std::function<bool()> boardConnected;       // a board is connected, whether it answers or not
    std::function<std::int64_t()> wallClockMs;  // ms since the epoch, for the loss time stamp
};

// Starts, polls and stops the analyses and handles the library's completions.
class AnalysisController : public BindingCompletions {
public:
    Analysis analysis = Analysis::codes;
    std::vector<int> codes;
    bool continuous = false;
    bool singleShot = false;
    bool acquisitionBusy = false;
    bool stopRequested = false;
    std::vector<int> displayedCodes;
    std::vector<int> sampleBytes;
    int timerId = -1;

    // Binds the completions to the facade and installs the acquisition-release listener.
    AnalysisController(AnalysisModel& model, SettingsModel& settings, Device& device, Errors& errors,
                       AnalysisHooks hooks, MonotonicMsSource monotonicMs);

    // The release listener's installation status (0 installed).
    int cleanupInstallStatus() const { return cleanupInstallStatus_; }

    // The analysis's last shot or chunk failed, so no result of it is held: its card shows no
    // metrics (those of an earlier shot, or zeros, would read as measured).
    bool resultFailed(Analysis which) const { return failed_.count(which) != 0; }
    // The analysis's result was measured on this part (a shot, a chunk, an import, or a
    // recomputation of measured samples) and its last attempt did not fail. Without one the
    // models hold zeros or another part's result, which a saved file would pass off as measured.
    bool holdsResult(Analysis which) const { return measured_.count(which) != 0 && !resultFailed(which); }
    // The sample buffer holds samples measured on this part, so recomputing from it measures.
    bool holdsMeasuredSamples() const { return !measured_.empty(); }
    // The part or the board changed: nothing held was measured on it, and no failure is its own.
    void forgetResults();
    // A recomputation of the analysis from the samples in the buffer succeeded.
    void takeRecomputedResult(Analysis which);
    // Counts the failures the user is told of (every single-shot failure, the first of a
    // continuous run), and the analysis of the last one; the panel shows a notice per count.
    std::uint64_t failureNotices() const { return failureNotices_; }
    Analysis lastFailure() const { return lastFailure_; }

    // Answers false when the library refused the request or the continuous start.
    bool startAnalysis();
    void stopAnalysis();
    void setAnalysis(Analysis next);
    int getData();
    void saveData(std::function<void(bool)> callback);
    const FFTResult& getFFT();
    void getCodesFromDllCommBuffer();
    // Codes an import put into the library's buffer: the codes analysis's result from now on.
    void takeImportedCodes();
    // Empties the codes shown; they stay the sample buffer's codes until the next read.
    void clearCodes();
    // The codes of the last read of the sample buffer (a shot, a chunk, an import), also after
    // going offline cleared the shown ones: what File > Export writes. Empty before any read.
    const std::vector<int>& sampleBufferCodes() const {
        return displayedCodes.empty() ? clearedCodes_ : displayedCodes;
    }
    void resetBitAnalysis();

    void callbackCodes(int sequenceNumber, int status);
    void callbackFFT(int sequenceNumber, int status) override;
    void callbackINL(int sequenceNumber, int status) override;
    void callbackHistogram(int sequenceNumber, int status) override;
    void callbackByte(int sequenceNumber, int status);
    void callbackCleanup(int sequenceNumber, int stage) override;
    void callbackContAcq(int timerId, int userValue);

    void refresh();
    void reportGapAsError();

    // The settings poll's view of the library's continuous flag. When it falls the poll timer
    // stops and its id is forgotten, so no request is posted after the library ended.
    void continuousFlagFromLibrary(bool running);
    // The board is gone: the continuous run ends here as a stop ends it, and its release is
    // over, as the clean-up that would end it needs the board. A run the library still holds
    // is stopped, which needs no board.
    void endWithLostBoard();

private:
    bool startPollTimer();
    void stopPollTimer();
    // The first steps of every completion; false when the completion ends there.
    bool commonCompletionSteps(int sequenceNumber, int status);
    void setErrorStatus();
    void markFailed(Analysis which);
    // The codes of a successful FFT, histogram or bit shot, read back from the buffer.
    void takeShotCodes();
    void markSucceeded(Analysis which) {
        failed_.erase(which);
        measured_.insert(which);
    }
    void repaint(bool mainPanel);

    AnalysisModel& model_;
    SettingsModel& settings_;
    Device& device_;
    Errors& errors_;
    AnalysisHooks hooks_;
    MonotonicMsSource monotonicMs_;
    std::optional<std::int64_t> markContGap_;
    std::uint64_t codesCompletions_ = 0;
    int cleanupInstallStatus_ = -1;
    std::set<Analysis> failed_;
    std::set<Analysis> measured_;
    std::vector<int> clearedCodes_;
    std::uint64_t failureNotices_ = 0;
    Analysis lastFailure_ = Analysis::codes;
};

// The error status text of each analysis.
std::string analysisErrorText(Analysis analysis);

}  // namespace vrlgui
