// The models' and controllers' one way into the device access library: owns the binding and
// offers one operation per wrapper, plus the few that bind the analysis completions, combine
// two calls or read a model first.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "gui/backend/binding/dll_comm.h"

namespace vrlgui {

class GenericComm {
public:
    explicit GenericComm(BindingModels models, BindingPaths paths = {}) : dllComm(models, paths) {}

    // The analysis controller's completions; until they are set the analysis requests and the
    // release listener are refused with QVTR_API_ERR_INVALID_REQUEST.
    void setCompletions(BindingCompletions* completions) { completions_ = completions; }

    DllComm dllComm;

    ApiVersion getAPIVersion() { return dllComm.getAPIVersion(); }
    QString getServiceVersion() { return dllComm.getServiceVersion(); }
    QString getModuleNameandDescription() { return dllComm.getModuleNameandDescription(); }
    bool setLogLevel() { return dllComm.setLogLevel(); }
    bool initializeConnectionToHost(const QString& host) { return dllComm.initializeConnectionToHost(host); }
    bool disconnect() { return dllComm.disconnect(); }
    bool getHostConnectionStatus() { return dllComm.getHostConnectionStatus(); }
    QString getFWVersion(int id) { return dllComm.getFWVersion(id); }
    bool initializeConnectionToMCU(int id) { return dllComm.initializeConnectionToMCU(id); }
    bool disconnectDevice() { return dllComm.disconnectDevice(); }
    bool getConnectionStatus() { return dllComm.getConnectionStatus(); }
    int fwUpdate(const QString& serial, const QString& zipFile, NativeListener callback) {
        return dllComm.fwUpdate(serial, zipFile, std::move(callback));
    }
    QStringList getDeviceFamilies() { return dllComm.getDeviceFamilies(); }
    QStringList getSupportedDevices(const QString& family) { return dllComm.getSupportedDevices(family); }
    QString getDefaultDeviceName(const QString& family) { return dllComm.getDefaultDeviceName(family); }
    bool selectPartNumber(const QString& part) { return dllComm.selectPartNumber(part); }
    DeviceType getDeviceType() { return dllComm.getDeviceType(); }
    std::optional<int> getNoCh() { return dllComm.getNoCh(); }
    std::optional<int> getResolution() { return dllComm.getResolution(); }
    std::optional<bool> getComplementof2() { return dllComm.getComplementof2(); }
    double getVref() { return dllComm.getVref(); }
    bool hasRegisters() { return dllComm.hasRegisters(); }
    OperationMode getOpMode() { return dllComm.getOpMode(); }
    bool setOpMode(OperationMode mode) { return dllComm.setOpMode(mode); }
    int getSlot() { return dllComm.getSlot(); }
    bool setSlot(int slot) { return dllComm.setSlot(slot); }
    std::optional<std::set<int>> getSampleRateOptions() { return dllComm.getSampleRateOptions(); }
    bool setSampleRate(int rate) { return dllComm.setSampleRate(rate); }
    std::optional<int> getSpiBaudrate() { return dllComm.getSpiBaudrate(); }
    std::pair<std::optional<int>, std::optional<int>> getSpiBaudrateRange() { return dllComm.getSpiBaudrateRange(); }
    bool setSpiBaudrate(int rate) { return dllComm.setSpiBaudrate(rate); }
    std::pair<std::optional<int>, std::optional<int>> getMaxSampleRateFromComm() {
        return dllComm.getMaxSampleRateFromComm();
    }
    std::optional<int> getRegisterValue(int address) { return dllComm.getRegisterValue(address); }
    // Passes the write's outcome on, so a refused write is not taken for a saved register.
    bool saveRegisterValue(int address, int value) { return dllComm.saveRegisterValue(address, value); }
    bool startContinuousAquisition() { return dllComm.startContinuousAquisition(); }
    bool showBenchmarkResults() { return dllComm.showBenchmarkResults(); }
    bool isContAcq() { return dllComm.isContAcq(); }
    int getData(bool continuous, NativeListener callback) { return dllComm.getData(continuous, std::move(callback)); }
    bool discardStaleData() { return dllComm.discardStaleData(); }
    bool setBackendReport(bool on) { return dllComm.setBackendReport(on); }
    bool getExistGaps(bool accumulated, GapReportStatus& report) { return dllComm.getExistGaps(accumulated, report); }
    bool resetGapReport() { return dllComm.resetGapReport(); }
    int addExternalTimer(NativeListener callback, int periodMs) {
        return dllComm.addExternalTimer(std::move(callback), periodMs);
    }
    bool setFFTWindow() { return dllComm.setFFTWindow(); }
    bool setSpectralLeakage() { return dllComm.setSpectralLeakage(); }
    bool setDCLeakage() { return dllComm.setDCLeakage(); }
    bool performFFT() { return dllComm.performFFT(); }
    int getCodesForFFT() { return dllComm.getCodesForFFT(); }
    bool performHistogram() { return dllComm.performHistogram(); }
    int getCodesForHistogram() { return dllComm.getCodesForHistogram(); }
    std::vector<int> fillBytes() { return dllComm.fillBytes(); }
    bool startSignalInjection() { return dllComm.startSignalInjection(); }
    bool isInj() { return dllComm.isInj(); }

    void toggleHttpConnection(bool on) { dllComm.toggleHttpConnection(on); }
    void startPeriodicUpdateForAttachedDevices() { dllComm.startPeriodicUpdateForAttachedDevices(); }
    void setAZMUXValueinBackend(int value) { dllComm.setAZMUXValueinBackend(value); }
    void setOSRValueInBacked(int value) { dllComm.setOSRValueInBacked(value); }
    void removeExternalTimer(int id) { dllComm.removeExternalTimer(id); }
    void deleteListener(int sequence) { dllComm.deleteListener(sequence); }
    void resetBufferLength(int samples) { dllComm.resetBufferLength(samples); }
    void fillCodes(std::vector<int>& list) { dllComm.fillCodes(list); }
    void fillCommwithBuffer(const std::vector<int>& list) { dllComm.fillCommwithBuffer(list); }
    bool fillFFT() { return dllComm.fillFFT(); }
    void fillHistogram() { dllComm.fillHistogram(); }
    void getHistogramMetrics() { dllComm.getHistogramMetrics(); }
    void fillINL() { dllComm.fillINL(); }
    void fillDNL() { dllComm.fillDNL(); }
    void getINLMetrics() { dllComm.getINLMetrics(); }
    void prepareSignalInjection() { dllComm.prepareSignalInjection(); }
    void stopSignalInjection() { dllComm.stopSignalInjection(); }

    // Operations with logic of their own.
    std::optional<int> getActualSampleRateFromComm() { return dllComm.getSampleRate(); }
    int scanBoards() { return dllComm.scanBoards(); }
    bool lastScanFoundNoService() const { return dllComm.lastScanFoundNoService(); }
    bool listDevices(QMap<QString, int>& ids, QMap<QString, bool>& bootloaders) {
        return dllComm.listDevices(ids, bootloaders);
    }
    const QStringList& listedSerials() const { return dllComm.listedSerials(); }
    QString getSVDFile() { return dllComm.getSVDFile(); }
    // The family's first operation mode; dop_unknown for a family the library lists none for.
    OperationMode getDefaultOpMode(const QString& family);
    int installCallbackCleanup();
    int doFFT(bool continuous);
    int doINL(bool continuous);
    int doHistogram(bool continuous);
    // Stops, then has the library log its throughput figures; answers the stop's result.
    bool stopContinuousAquisition();
    // The working FFT result when its last fill was complete, else the last complete one.
    const FFTResult& getFFT() const;
    // Passes the channel's signal on (DC at 10 with codes 0 when the channel is unknown).
    void setSignal(int channel);
    // The FFT result as after a start, for going offline.
    void clearFFT(int sampleCount, double rateKsps) { dllComm.clearFFT(sampleCount, rateKsps); }

    // Exit clean-up of the binding; runs once.
    void cleanupResources() { dllComm.cleanupResources(); }

private:
    BindingCompletions* completions_ = nullptr;
};

}  // namespace vrlgui
