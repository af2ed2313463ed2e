// The analysis flow on a simulated 16-bit converter board and a simulated DAC board, through the
// real library: single requests of every kind, continuous operation, data-loss reports and DAC
// injection.
#include "tests/gui/analysis/analysis_sim_support.h"

#include "gui/backend/results/fft_result.h"

#include <QtTest>

using namespace vrlgui;
using namespace vrlgui::test;

class AnalysisSimTest : public QObject {
  Q_OBJECT

  std::unique_ptr<AnalysisRig> rig_;

  bool connectBoard(int id, const QString& part, OperationMode mode) {
    GenericComm& comm = *rig_->comm;
    if (!comm.selectPartNumber(part)) return false;
    if (!comm.initializeConnectionToMCU(id)) return false;
    if (!comm.setOpMode(mode)) return false;
    rig_->device.info.partNumber = part;
    rig_->device.info.resolution = comm.getResolution().value_or(16);
    rig_->device.info.twosComplement = comm.getComplementof2().value_or(true);
    rig_->device.info.family.deviceType = comm.getDeviceType();
    rig_->device.info.family.opMode = mode;
    rig_->inl.reset(rig_->device.info.resolution);
    return true;
  }

  // Runs one single request of the analysis and waits for its completion.
  bool runSingle(Analysis analysis) {
    AnalysisController& c = *rig_->controller;
    c.setAnalysis(analysis);
    c.continuous = false;
    c.singleShot = true;
    if (!c.startAnalysis()) return false;
    // The release callback also ends singleShot; the completion sets the status line.
    return rig_->waitFor(
        [&] { return rig_->model->statusText.rfind("Started analysis: ", 0) != 0; }, 30000);
  }

 private slots:
  void initTestCase() {
    rig_ = std::make_unique<AnalysisRig>(std::vector<std::string>{
        "id=1,part=TQS7430D-10,amp_dbfs=-1,noise_dbfs=-80", "id=2,part=TQV6KMB24,mode=3"});
    QVERIFY2(rig_->ok(), rig_->error.c_str());
    rig_->settings.samplesPerBin = 16;
    QVERIFY(connectBoard(1, "TQS7430D-10", OperationMode::dop_fw_acq_spi));
    QCOMPARE(rig_->device.info.resolution, 16);
  }

  void cleanupTestCase() { rig_.reset(); }

  void singleShotCodes() {
    QVERIFY(runSingle(Analysis::codes));
    QCOMPARE(QString::fromStdString(rig_->model->statusText),
             QString("Sucessfully completed Code Acq. 9:5:3"));
    QCOMPARE(static_cast<int>(rig_->controller->displayedCodes.size()), rig_->settings.sampleCount);
    const auto [lo, hi] = std::minmax_element(rig_->controller->displayedCodes.begin(),
                                              rig_->controller->displayedCodes.end());
    QVERIFY(*hi - *lo > 30000);  // a near full-scale tone
    QCOMPARE(rig_->comm->dllComm.listeners().openRequestCount(), 0);
  }

  void singleShotFft() {
    QVERIFY(runSingle(Analysis::fft));
    QCOMPARE(QString::fromStdString(rig_->model->statusText),
             QString("Sucessfully completed FFT Analysis. 9:5:3"));
    const FFTResult& fft = rig_->controller->getFFT();
    QVERIFY2(fft.snr > 60, std::to_string(fft.snr).c_str());
    QVERIFY(fft.fundPower > -3 && fft.fundPower < 0);
    QCOMPARE(static_cast<int>(fft.inputPSD.size()), rig_->settings.sampleCount / 2);
    QVERIFY(!rig_->controller->displayedCodes.empty());
  }

  void singleShotInlDnl() {
    QVERIFY(runSingle(Analysis::inl));
    QCOMPARE(QString::fromStdString(rig_->model->statusText),
             QString("Sucessfully completed INL Analysis. 9:5:3"));
    QCOMPARE(rig_->inl.inl.size(), size_t{65536});
    QVERIFY(rig_->inl.maxCode > rig_->inl.minCode);
  }

  void singleShotHistogram() {
    QVERIFY(runSingle(Analysis::histogram));
    QCOMPARE(QString::fromStdString(rig_->model->statusText),
             QString("Sucessfully completed Histogram. 9:5:3"));
    QVERIFY(!rig_->histogram.codes.empty());
    QCOMPARE(rig_->histogram.codes.size(), rig_->histogram.counts.size());
  }

  void singleShotBitAnalysis() {
    AnalysisController& c = *rig_->controller;
    c.resetBitAnalysis();
    QCOMPARE(c.sampleBytes.size(), size_t{16});
    c.setAnalysis(Analysis::byte);
    c.continuous = false;
    c.singleShot = true;
    QVERIFY(c.startAnalysis());
    QVERIFY(rig_->waitFor([&] { return c.sampleBytes.size() == 2; }));
    // The bit view has no success text.
    QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Started analysis: Bit Analysis 9:5:3"));
    QVERIFY(rig_->waitFor([&] { return rig_->comm->dllComm.listeners().openRequestCount() == 0; }));
  }

  void gapReportReachesErrors() {
    const int before = rig_->errors.serviceLostBytes;
    QVERIFY(rig_->armFault("board 1 drop 1000"));
    QVERIFY(runSingle(Analysis::codes));
    QVERIFY2(rig_->errors.serviceLostBytes > before || rig_->errors.fwDataLost,
             std::to_string(rig_->errors.serviceLostBytes).c_str());
    QCOMPARE(rig_->errors.timestampMs, qint64{1000});
  }

  void continuousStartedPolledStopped() {
    AnalysisController& c = *rig_->controller;
    c.setAnalysis(Analysis::codes);
    c.continuous = true;
    c.displayedCodes.clear();
    QVERIFY(c.startAnalysis());
    QVERIFY(c.timerId != -1);
    const int repaints = rig_->mainPanelRepaints;
    QVERIFY(rig_->waitFor([&] { return rig_->mainPanelRepaints > repaints + 5; }));
    QVERIFY(!c.displayedCodes.empty());
    // Switching the analysis restarts the poll with the new period.
    c.setAnalysis(Analysis::fft);
    QVERIFY(c.timerId != -1);
    c.setAnalysis(Analysis::codes);
    c.stopAnalysis();
    QCOMPARE(c.timerId, -1);
    QVERIFY(!c.continuous);
    QVERIFY(rig_->waitFor([&] { return !rig_->comm->isContAcq(); }));
    QVERIFY(rig_->waitFor([&] {
      return rig_->comm->dllComm.listeners().openRequestCount() == 0;
    }));
  }

  void continuousStoppedByTheLibrary() {
    AnalysisController& c = *rig_->controller;
    c.setAnalysis(Analysis::codes);
    c.continuous = true;
    QVERIFY(c.startAnalysis());
    const int repaints = rig_->mainPanelRepaints;
    QVERIFY(rig_->waitFor([&] { return rig_->mainPanelRepaints > repaints + 2; }));
    // The acquisition ends without the controller; the settings poll reports the flag.
    rig_->comm->stopContinuousAquisition();
    QVERIFY(rig_->waitFor([&] { return !rig_->comm->isContAcq(); }));
    c.continuousFlagFromLibrary(rig_->comm->isContAcq());
    QCOMPARE(c.timerId, -1);
    QVERIFY(!c.continuous);
    QVERIFY(rig_->waitFor([&] {
      return rig_->comm->dllComm.listeners().openRequestCount() == 0;
    }));
    const int sequence = rig_->comm->dllComm.sequenceNumber();
    rig_->waitFor([] { return false; }, 300);
    QCOMPARE(rig_->comm->dllComm.sequenceNumber(), sequence);  // no request afterwards
  }

  void refusedContinuousStart() {
    AnalysisController& c = *rig_->controller;
    rig_->comm->disconnectDevice();
    c.setAnalysis(Analysis::fft);
    c.continuous = true;
    QVERIFY(!c.startAnalysis());
    QVERIFY(!c.continuous);
    QCOMPARE(c.timerId, -1);
    QCOMPARE(QString::fromStdString(rig_->model->statusText),
             QString("Error on FFT Analysis. 9:5:3"));
    c.singleShot = true;
    QVERIFY(!c.startAnalysis());
    QVERIFY(!c.singleShot);
    QCOMPARE(QString::fromStdString(rig_->model->statusText),
             QString("Error on FFT Analysis. 9:5:3"));
  }

  void dacChannelsPreparedStartedStopped() {
    QVERIFY(connectBoard(2, "TQV6KMB24", OperationMode::dop_gen_spi));
    QCOMPARE(rig_->device.info.family.deviceType, DeviceType::mdt_DAC);
    const int channels = rig_->comm->getNoCh().value_or(0);
    QVERIFY(channels >= 1);
    rig_->dac.updateDACModelFromDevice(channels);
    QCOMPARE(static_cast<int>(rig_->dac.channels.size()), channels);
    DACChannel& ch = rig_->dac.channels[0];
    ch.signal = Signal::Sine;
    ch.minCode = 0;
    ch.maxCode = 4095;
    ch.frequency = 100;
    rig_->comm->setSignal(0);
    rig_->device.info.requestedSampleRate = 1000;
    rig_->device.info.sampleRate = 0;
    QVERIFY(rig_->comm->dllComm.prepareSignalInjection());
    QVERIFY(rig_->device.info.sampleRate > 0);
    ch.outputs = rig_->comm->dllComm.getDACChannelOutputs(0);
    QVERIFY(!ch.outputs.empty());
    QVERIFY(rig_->comm->startSignalInjection());
    QVERIFY(rig_->comm->isInj());
    QVERIFY(rig_->comm->dllComm.stopSignalInjection());
    QVERIFY(rig_->waitFor([&] { return !rig_->comm->isInj(); }));
  }
};

QTEST_GUILESS_MAIN(AnalysisSimTest)
#include "analysis_sim_test.moc"
