// A library table for handler tests in this process: the exports the console's commands call,
// answering from one shared, resettable state and recording each call by name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cli/dal_api_table.h"

namespace qvtr::test {

struct FakeDalState {
    std::mutex lock;                 // the acquisition task calls from its own thread
    std::vector<std::string> calls;  // export names without the prefix, in call order
    // Exports (names as in calls) that fail with the given status before doing anything.
    std::map<std::string, int32_t> failing;

    bool hostConnected = true;
    std::string host = "127.0.0.1";
    int32_t hostConnectStatus = 0;
    bool deviceConnected = true;
    int32_t deviceId = 1;
    std::vector<int32_t> attachedIds{1, 2};
    int32_t opMode = QVTR_DOP_FW_ACQ_SPI;
    int32_t opModeStatus = 0;  // what the mode query returns; not 0: the board has not told yet
    int32_t typeId = QVTR_MDT_SAR_ADC;
    bool httpConnected = false;
    int32_t verdict = QVTR_CONFIG_VALID;
    int32_t logLevel = -1;
    bool consoleLogging = false;

    // Single shots: the raw words handed out, repeated to fill the asked count.
    std::vector<uint8_t> rawWords{0xFE, 0xFF};
    uint32_t lastSingleShotCount = 0;
    int32_t singleShotStatus = 0;
    std::function<void()> duringSingleShot;  // runs inside a successful single shot

    // Continuous acquisition: each ring read takes the next step; past the last one reads give
    // nothing. A step with a status other than 0 is returned as it is.
    struct RingStep {
        int32_t status = 0;
        std::vector<uint8_t> bytes;  // whole samples of the active part
    };
    std::vector<RingStep> ringSteps;
    size_t ringIndex = 0;
    bool caqRunning = false;
    int32_t startStatus = 0;
    std::function<void()> duringStart;  // runs inside a successful start, as the board starts
    std::function<void()> duringStop;   // runs inside every stop, before it answers, without the lock
    std::vector<int32_t> stopStatuses;  // taken one per stop; 0 once used up
    bool ringFailsWhenStopped = true;   // QVTR_API_ERR_CAQ_NOT_RUNNING after a stop, as the library answers

    // Rates and settings.
    std::vector<int32_t> supportedKsps{50, 100, 500, 1000};
    int32_t dsSetStatus = 0;
    uint32_t lastDsRequest = 0;
    uint32_t lastKspsSet = 0;
    int32_t lastOpModeSet = 0;
    int32_t lastWaveformSet = 0;
    uint8_t slots = 2;
    int32_t lastSlotSet = -1;
    std::vector<std::string> parts{"TQS7430D-10", "TQS7410D-10", "TQD821R"};

    // Analyses.
    uint32_t lastAnalysisCount = 0;
    int32_t lastWindow = -1;
    int32_t sampleRate = 1000000;  // samples per second
    double dcLeakageKHz = 2;       // as the library sets them
    double spectralLeakageKHz = 2;
    int32_t fftStatus = 0;
    int32_t multiplier = QVTR_REAL_OUTPUT_VALUES_MULTIPLIER;
    std::vector<int32_t> frequency, inputPsd, signalPsd, noisePsd, hdn, harmonicFrequency, harmonicTones;
    FftMetrics fftMetrics{};
    int32_t fftMetricsCount = QVTR_FFT_METRICS_COUNT;
    std::vector<int32_t> histogramCodes, histogramCounts;
    std::vector<int32_t> inl, dnl;
    IdnlMetrics idnlMetrics{};
    int32_t idnlError = 0;

    // Benchmark.
    int32_t ksps = 1000;
    bool loggingDuringResults = false;
};

FakeDalState& Fake();
// Back to the defaults above.
void ResetFake();
// The table with every entry that the fake answers; the other entries stay unbound.
DalApiTable FakeDalTable();
// How often an export (name without the prefix) was called so far.
size_t CallCount(const std::string& name);
// Index of the first call of an export, or -1.
int FirstCall(const std::string& name);

}  // namespace qvtr::test
