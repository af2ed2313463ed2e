#pragma once

#include "gui/backend/analysis/analysis_kind.h"
#include "gui/backend/analysis/analysis_model.h"

#include <cstdint>
#include <functional>
#include <optional>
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
  std::function<bool()> boardConnected;  // the board reports itself connected
};

// Starts, polls and stops the analyses and handles the library's completions.
class AnalysisController {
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

  AnalysisController(AnalysisModel& model, SettingsModel& settings, Device& device,
                     Errors& errors, AnalysisHooks hooks, MonotonicMsSource monotonicMs);

  // Installs the acquisition-release callback (once, when the controller is made); answers the
  // library's status.
  int installCallbackCleanup();

  bool startAnalysis();
  void stopAnalysis();
  void setAnalysis(Analysis next);
  int getData();
  void saveData(std::function<void(bool)> callback);
  const FFTResult& getFFT();
  void getCodesFromDllCommBuffer();
  void clearCodes();
  void resetBitAnalysis();

  void callbackCodes(int sequenceNumber, int status);
  void callbackFFT(int sequenceNumber, int status);
  void callbackINL(int sequenceNumber, int status);
  void callbackHistogram(int sequenceNumber, int status);
  void callbackByte(int sequenceNumber, int status);
  void callbackCleanup(int sequenceNumber, int stage);
  void callbackContAcq(int timerId, int userValue);

  void refresh();
  void reportGapAsError();

  // Called by the settings poll with the library's continuous flag: when it falls, the poll
  // timer stops so no request is posted after the library ended the acquisition.
  void continuousFlagFromLibrary(bool running);

 private:
  bool startPollTimer();
  void stopPollTimer();
  bool commonCompletionSteps(int sequenceNumber, int status);
  void setErrorStatus();

  AnalysisModel& model_;
  SettingsModel& settings_;
  Device& device_;
  Errors& errors_;
  AnalysisHooks hooks_;
  MonotonicMsSource monotonicMs_;
  std::optional<std::int64_t> markContGap_;
  std::uint64_t codesCompletions_ = 0;
};

}  // namespace vrlgui
