#pragma once

#include <QTime>

#include <functional>
#include <string>
#include <vector>

namespace vrlgui {

class BindingCompletions;
class GenericComm;
class FFTResult;
struct GapReportStatus;

// Completion of a library request or tick of a library timer: (sequence number or timer id,
// status or user value). Runs on the UI thread.
using AnalysisCallback = std::function<void(int, int)>;

// Local wall-clock time of day, injected so tests control the status line's time.
using LocalTimeSource = std::function<QTime()>;

// The status line, the recording of continuous codes and one forwarder per library operation
// that the analysis flow uses.
class AnalysisModel {
public:
    // Called with true when a recording is complete (from the sample-buffer reader).
    std::function<void(bool)> saveResultCallback;
    // The recording: raw values while it runs, codes once it is complete.
    std::vector<int> savedCodes;
    std::string statusText = "App started";

    AnalysisModel(GenericComm& comm, LocalTimeSource localTime);

    // statusText = text, a blank and the local time as H:M:S without leading zeros.
    void setStatusText(const std::string& text);

    // Forwarders to the facade; each answers the library's status where it has one.
    int getData(bool continuous, AnalysisCallback callback);
    int doFFT(bool continuous);
    int doINL(bool continuous);
    int doHistogram(bool continuous);
    bool startContinuousAquisition();
    bool stopContinuousAquisition();
    bool isContAcq();
    int addExternalTimer(AnalysisCallback callback, int periodMs);  // timer id, -1 when refused
    void removeExternalTimer(int id);
    bool getExistGaps(bool continuous, GapReportStatus& status);
    void resetGapReport();
    void deleteListener(int sequenceNumber);
    void fillCodes(std::vector<int>& list);
    std::vector<int> fillBytes();
    bool fillFFT();  // false when the result could not be copied out whole
    void fillINL();
    void fillDNL();
    void getINLMetrics();
    void fillHistogram();
    void getHistogramMetrics();
    const FFTResult& getFFT();
    // The FFT result as after a start: an empty spectrum of the sample count's bins.
    void clearFFT(int sampleCount, double rateKsps);
    void discardStaleData();
    void setBackendReport(bool on);
    bool setSampleRate(int rate);
    // Binds the analysis completions to the facade and installs the acquisition-release listener.
    int installCompletions(BindingCompletions& completions);
    // Copies the input samples of the last FFT or histogram into the sample buffer's last page.
    int getCodesForFFT();
    int getCodesForHistogram();

    // FFT of the samples already in the sample buffer; on success the result is filled.
    bool doFFTonOfflineData();
    // Histogram of the samples already in the sample buffer; on success it and its metrics are
    // filled.
    bool doHistogramonOfflineData();

private:
    GenericComm& comm_;
    LocalTimeSource localTime_;
};

}  // namespace vrlgui
