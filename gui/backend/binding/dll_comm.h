// The desktop program's one binding to the device access library: one wrapper per export it
// uses, the asynchronous requests with their listeners, the sample buffer and the FFT double
// buffer. Runs on the UI thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <set>
#include <vector>

#include "dal/core/qvtr_dal.h"
#include "gui/backend/binding/binding_models.h"
#include "gui/backend/binding/library_enums.h"
#include "gui/backend/binding/listener_registry.h"
#include "gui/backend/results/fft_result.h"
#include "gui/backend/binding/sample_buffer.h"

namespace vrl::platform {
class SharedLibrary;
}

namespace vrlgui {

class NativeChannel;

struct ApiVersion {
    bool ok = false;
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// Where the binding finds the library and the register maps; empty fields take the standard
// places (the program's folder, then the install prefix's lib; the install prefix).
struct BindingPaths {
    std::string libraryPath;
    QString installPrefix;  // register maps are <prefix>/devices/<part>.xml
};

class StubComm {};

class DllComm : public StubComm {
public:
    // The API version this program speaks: any 1.4.x.
    static constexpr int kApiMajor = 1;
    static constexpr int kApiMinor = 4;
    static constexpr int kSequenceLimit = 2000000001;  // the largest sequence number
    // The number after that one: up to the limit plus one, then 0 again.
    static int NextSequenceNumber(int current);

    explicit DllComm(BindingModels models, BindingPaths paths = {});
    ~DllComm();
    DllComm(const DllComm&) = delete;
    DllComm& operator=(const DllComm&) = delete;

    // A library was opened and speaks this program's API version.
    bool isLibraryOpen() const;
    bool isLibraryCompatible() const;

    // Module, host and service.
    ApiVersion getAPIVersion();
    QString getModuleNameandDescription();
    QString getServiceVersion();
    bool setLogLevel();
    bool initializeConnectionToHost(const QString& host);
    bool disconnect();
    // The library has a host; it forgets it by itself when the service link dies.
    bool getHostConnectionStatus();
    void toggleHttpConnection(bool on);
    void startPeriodicUpdateForAttachedDevices();

    // Boards.
    // Asks the service for its boards (the library keeps the lists); the library's code, 0 when
    // it listed them.
    int scanBoards();
    // The last scan met no service: none took the connection, or it dropped or left unanswered
    // the exchange, or the library has no host. A service that answered wrongly is still there.
    bool lastScanFoundNoService() const;
    bool listDevices(QMap<QString, int>& idBySerialOut, QMap<QString, bool>& bootloaderBySerial);
    // The serials of the last scan in the order in which the library listed the boards, each once.
    const QStringList& listedSerials() const { return listedSerials_; }
    QString getFWVersion(int id);
    bool initializeConnectionToMCU(int id);
    bool disconnectDevice();
    bool getConnectionStatus();
    int fwUpdate(const QString& serial, const QString& zipFile, NativeListener callback);

    // Catalogue and attributes.
    QStringList getDeviceFamilies();
    QStringList getSupportedDevices(const QString& family);
    QString getDefaultDeviceName(const QString& family);
    bool selectPartNumber(const QString& part);
    DeviceType getDeviceType();
    QList<OperationMode> getOpModesOptions(const QString& family);
    std::optional<int> getNoCh();
    std::optional<int> getResolution();
    std::optional<bool> getComplementof2();
    double getVref();
    bool hasRegisters();
    QString getSVDFile();  // the register-map text of the selected part, "" when there is none

    // Board configuration.
    OperationMode getOpMode();
    bool setOpMode(OperationMode mode);
    int getSlot();
    bool setSlot(int slot);
    std::optional<int> getSampleRate();
    std::optional<std::set<int>> getSampleRateOptions();
    bool setSampleRate(int rate);
    std::optional<int> getSpiBaudrate();
    std::pair<std::optional<int>, std::optional<int>> getSpiBaudrateRange();
    bool setSpiBaudrate(int rate);
    std::pair<std::optional<int>, std::optional<int>> getMaxSampleRateFromComm();
    void setAZMUXValueinBackend(int value);
    void setOSRValueInBacked(int value);
    std::optional<int> getRegisterValue(int address);
    // True when the library took the write; false when the map does not mark the register
    // writable (nothing is sent) or the library refused it.
    bool saveRegisterValue(int address, int value);

    // Acquisition.
    bool startContinuousAquisition();
    bool stopContinuousAquisition();
    bool showBenchmarkResults();
    bool isContAcq();
    int getData(bool continuous, NativeListener callback);
    bool discardStaleData();
    bool setBackendReport(bool on);
    bool getExistGaps(bool accumulated, GapReportStatus& report);
    bool resetGapReport();
    int installCallbackCleanup(NativeListener callback);
    void removeCallbackCleanup();
    int addExternalTimer(NativeListener callback, int periodMs);
    void removeExternalTimer(int id);

    // Single-tone FFT.
    bool setFFTWindow();
    bool setSpectralLeakage();
    bool setDCLeakage();
    int doFFT(bool continuous, NativeListener callback);
    // The offline analyses of the buffer's last page: false while an acquisition that writes
    // the buffer is pending, whose page would be half old and half new.
    bool performFFT();
    int getCodesForFFT();
    bool fillFFT();

    // Histogram and INL/DNL.
    int doINL(bool continuous, NativeListener callback);
    int doHistogram(bool continuous, NativeListener callback);
    bool performHistogram();
    int getCodesForHistogram();
    void fillHistogram();
    void getHistogramMetrics();
    void fillINL();
    void fillDNL();
    void getINLMetrics();

    // DAC injection.
    bool prepareSignalInjection();
    bool setSignalInCodes(int channel, int signal, int frequency, int minCode, int maxCode, int dcCode);
    bool startSignalInjection();
    bool stopSignalInjection();
    bool isInj();
    std::vector<int> getDACChannelOutputs(int channel);

    // Exit clean-up; runs once, later calls do nothing. Afterwards no listener is called and
    // every wrapper answers its failure value.
    void cleanupResources();
    bool isCleanedUp() const { return cleanedUp_; }

    // Sample buffer and listener upkeep.
    void resetBufferLength(int samples);
    void fillCodes(std::vector<int>& list);
    void fillCommwithBuffer(const std::vector<int>& list);
    std::vector<int> fillBytes();
    void deleteListener(int sequence);
    // Both FFT results as a fresh one of sampleCount samples at rateKsps; the next fill starts over.
    void clearFFT(int sampleCount, double rateKsps);

    // State the facade and tests read.
    bool fftReady() const { return fftReady_; }
    const FFTResult& workingFft() const { return workingFft_; }
    const FFTResult& publishedFft() const { return publishedFft_; }
    double fftMultiplier() const { return fftMultiplier_; }
    double idnlMultiplier() const { return idnlMultiplier_; }
    int sequenceNumber() const { return sequenceNumber_; }
    int bufferSamples() const { return sampleBuffer_.samples(); }
    int bytesPerSample() const { return sampleBuffer_.bytesPerSample(); }
    const SampleBuffer& sampleBuffer() const { return sampleBuffer_; }
    const ListenerRegistry& listeners() const { return listeners_; }
    BindingModels& models() { return models_; }

private:
    template <typename Function>
    Function lookup(const char* name) const;

    SampleGeometry currentGeometry() const;
    void bringBufferToSettings();
    bool bufferBeingWritten() const { return listeners_.writePendingOn(sampleBuffer_.block().get()); }
    void advanceSequence();
    void deliver(int kind, int first, int second);
    int libraryBytesPerSample();
    // Posts one of the analysis requests: the single-shot export sizes the sample buffer to the
    // settings first when `sizesBuffer`; a count below 1 is refused before the library is asked.
    template <typename Export>
    int requestAnalysis(Export chunk, Export single, bool continuous, int count, bool sizesBuffer,
                        NativeListener callback);
    int acceptRequest(int status, NativeListener callback, bool holdsBuffer, bool chunk);
    using FftArrayExport = ApiErrorCode (*)(const std::int32_t**, std::int32_t*);
    using IdnlArrayExport = FftArrayExport;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> lastPage();
    std::vector<double>& fftList(BufferOptions list);
    bool fillFftList(FftArrayExport array, BufferOptions list);
    void queryIdnlMultiplier();
    void fillIdnlCurve(IdnlArrayExport array, std::vector<double>& target);

    BindingModels models_;
    BindingPaths paths_;
    bool fftReady_ = true;
    QMap<QString, int> idBySerial_;
    QStringList listedSerials_;
    int lastScanStatus_ = 0;
    std::unique_ptr<vrl::platform::SharedLibrary> library_;
    bool compatible_ = false;
    bool cleanedUp_ = false;
    SampleBuffer sampleBuffer_;
    int sequenceNumber_ = 0;
    ListenerRegistry listeners_;
    std::unique_ptr<NativeChannel> channel_;
    QMap<int, std::pair<QByteArray, QByteArray>> uploadTexts_;  // until the upload's completion
    FFTResult publishedFft_;
    FFTResult workingFft_;
    double fftMultiplier_ = 100000.0;
    double idnlMultiplier_ = 100000.0;
};

}  // namespace vrlgui
