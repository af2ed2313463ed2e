// The analysis flow on a simulated 16-bit converter board and a simulated DAC board, through the
// real library: single requests of every kind, continuous operation, data-loss reports and DAC
// injection.
#include "tests/gui/analysis/analysis_sim_support.h"

#include "dal/core/qvtr_dal.h"
#include "gui/backend/registers/register_access.h"
#include "gui/backend/registers/register_controller.h"
#include "gui/backend/metrics/formulas.h"
#include "gui/backend/metrics/metrics_controller.h"
#include "gui/backend/metrics/metrics_model.h"
#include "gui/backend/results/fft_result.h"
#include "tests/gui/support/event_loop_wait.h"

#include <QtTest>

using namespace vrlgui;
using namespace vrlgui::test;

// One AnalysisRig, built in initTestCase, is shared by all slots. QtTest runs the private slots in
// declaration order, so the later slots start from the board, settings and status that the earlier
// ones leave behind.
class AnalysisSimTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AnalysisRig> rig_;

    // Drops any current board first. It then selects the part, connects to the board and sets the
    // mode, and returns false at the first step that fails, leaving device info unchanged. Only
    // after all three succeed does it copy resolution, complement and type from the library into
    // device info, defaulting to 16 and true when none is reported, and it resizes the INL table
    // to that resolution.
    bool connectBoard(int id, const QString& part, OperationMode mode) {
        GenericComm& comm = *rig_->comm;
        comm.disconnectDevice();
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
        // continuous false with singleShot true asks the controller for one request rather than a
        // poll.
        c.setAnalysis(analysis);
        c.continuous = false;
        c.singleShot = true;
        if (!c.startAnalysis()) return false;
        // The release callback also ends singleShot; the completion sets the status line.
        return waitFor([&] { return rig_->model->statusText.rfind("Started analysis: ", 0) != 0; }, 30000);
    }

private slots:
    void initTestCase() {
        // Board 1 is the converter used by most slots. Boards 2 and 3 are connected later by the
        // DAC and register slots.
        rig_ = std::make_unique<AnalysisRig>(
            std::vector<std::string>{"id=1,part=TQS7430D-10,amp_dbfs=-1,noise_dbfs=-80", "id=2,part=TQV6KMB24,mode=3",
                                     "id=3,part=TQD824R,mode=3"});
        QVERIFY2(rig_->ok(), rig_->error.c_str());
        // Set before the first connection, so every later analysis runs with it.
        rig_->settings.samplesPerBin = 16;
        QVERIFY(connectBoard(1, "TQS7430D-10", OperationMode::dop_fw_acq_spi));
        QCOMPARE(rig_->device.info.resolution, 16);
    }

    void cleanupTestCase() { rig_.reset(); }

    void singleShotCodes() {
        QVERIFY(runSingle(Analysis::codes));
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Sucessfully completed Code Acq. 9:5:3"));
        // One displayed code per configured sample.
        QCOMPARE(static_cast<int>(rig_->controller->displayedCodes.size()), rig_->settings.sampleCount);
        const auto [lo, hi] =
            std::minmax_element(rig_->controller->displayedCodes.begin(), rig_->controller->displayedCodes.end());
        // Out of the 65536 codes of a 16-bit part.
        QVERIFY(*hi - *lo > 30000);  // a near full-scale tone
        // No request may be left open once the single shot has completed.
        QCOMPARE(rig_->comm->dllComm.listeners().openRequestCount(), 0);
    }

    void singleShotFft() {
        QVERIFY(runSingle(Analysis::fft));
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Sucessfully completed FFT Analysis. 9:5:3"));
        const FFTResult& fft = rig_->controller->getFFT();
        QVERIFY2(fft.snr > 60, std::to_string(fft.snr).c_str());
        QVERIFY(fft.fundPower > -3 && fft.fundPower < 0);
        // The PSD has one value per frequency bin, half the sample count.
        QCOMPARE(static_cast<int>(fft.inputPSD.size()), rig_->settings.sampleCount / 2);
        QVERIFY(!rig_->controller->displayedCodes.empty());
    }

    // A spectral analysis that fails (here: a leakage no rate can take, as one set for another
    // board was) leaves no metrics of the earlier shot on the card, and is told once.
    void failedSpectralShotLeavesNoStaleMetrics() {
        AnalysisController& c = *rig_->controller;
        // Formulas reads the resolution and vref at call time, so it follows whichever board is
        // connected.
        Formulas formulas([this] {
            PartFigures part;
            part.resolution = rig_->device.info.resolution;
            part.vref = rig_->settings.vref;
            return part;
        });
        // Each source reads the controller live, so the metrics card sees the latest shot and its
        // failure state.
        MetricsModel metrics(
            MetricsSources{[&c] { return c.displayedCodes; }, [&c]() -> const FFTResult& { return c.getFFT(); },
                           [&c] { return c.sampleBytes; }, [](std::int64_t raw) { return raw; },
                           [&c](Analysis which) { return c.resultFailed(which); }},
            formulas, rig_->inl, rig_->histogram);
        MetricsController card(metrics);
        // Recomputes the FFT metrics and returns each card value as trimmed text, where an empty
        // string means a blank field.
        const auto values = [&] {
            metrics.calculateOrGetValues(Analysis::fft);
            QStringList texts;
            for (const auto& [model, unit] : metricsByAnalysis(Analysis::fft))
                texts << QString::fromStdString(card.getValue(reversedModelMap().at(model), unit)).trimmed();
            return texts;
        };
        QVERIFY(runSingle(Analysis::fft));
        QVERIFY(!c.resultFailed(Analysis::fft));
        QVERIFY2(!values().contains(QString()), qPrintable(values().join(" | ")));
        // Later failures are measured against this count, so notices from earlier slots do not
        // matter.
        const std::uint64_t told = c.failureNotices();

        rig_->settings.spectralLeakage = 100000;  // kHz
        // The new leakage reaches the library before the shot that must fail.
        QVERIFY(rig_->comm->setSpectralLeakage());
        QVERIFY(runSingle(Analysis::fft));
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Error on FFT Analysis. 9:5:3"));
        QVERIFY(c.resultFailed(Analysis::fft));
        // Every field is blank, whatever the number of FFT metrics.
        QCOMPARE(values(), QStringList(QVector<QString>(values().size(), QString())));
        QCOMPARE(c.failureNotices(), told + 1);
        QCOMPARE(c.lastFailure(), Analysis::fft);

        // Restores a workable leakage. The next success must blank nothing, and it must not add a
        // notice.
        rig_->settings.spectralLeakage = 2;
        QVERIFY(rig_->comm->setSpectralLeakage());
        QVERIFY(runSingle(Analysis::fft));
        QVERIFY(!c.resultFailed(Analysis::fft));
        QVERIFY2(!values().contains(QString()), qPrintable(values().join(" | ")));
        QCOMPARE(c.failureNotices(), told + 1);
    }

    void offlineFftOfTheBufferedSamples() {
        // Cleared so that a message left by an earlier slot cannot be mistaken for one from the
        // offline FFT, which works on the samples buffered by the shots above.
        rig_->errors.message.clear();
        QVERIFY(rig_->model->doFFTonOfflineData());
        QVERIFY(rig_->controller->getFFT().snr > 60);
    }

    void singleShotInlDnl() {
        QVERIFY(runSingle(Analysis::inl));
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Sucessfully completed INL Analysis. 9:5:3"));
        // One INL entry per code: 2^16 = 65536 for the 16-bit board.
        QCOMPARE(rig_->inl.inl.size(), size_t{65536});
        QVERIFY(rig_->inl.maxCode > rig_->inl.minCode);
    }

    void singleShotHistogram() {
        QVERIFY(runSingle(Analysis::histogram));
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Sucessfully completed Histogram. 9:5:3"));
        QVERIFY(!rig_->histogram.codes.empty());
        QCOMPARE(rig_->histogram.codes.size(), rig_->histogram.counts.size());
    }

    void singleShotBitAnalysis() {
        AnalysisController& c = *rig_->controller;
        c.resetBitAnalysis();
        // One sample of zeros, as a read of the last sample gives.
        QCOMPARE(c.sampleBytes, std::vector<int>(2, 0));
        // Emptied so that the wait below sees only the sample the new request brings, not the two
        // zeros left by the reset.
        c.sampleBytes.clear();
        c.setAnalysis(Analysis::byte);
        c.continuous = false;
        c.singleShot = true;
        QVERIFY(c.startAnalysis());
        QVERIFY(waitFor([&] { return c.sampleBytes.size() == 2; }));
        // The bit view has no success text.
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Started analysis: Bit Analysis 9:5:3"));
        // The status stays at its start text, so the slot waits for the request to close instead.
        QVERIFY(waitFor([&] { return rig_->comm->dllComm.listeners().openRequestCount() == 0; }));
    }

    void gapReportReachesErrors() {
        AnalysisController& c = *rig_->controller;
        c.setAnalysis(Analysis::codes);
        c.continuous = true;
        QVERIFY(c.startAnalysis());
        // Armed after the start, so the drops hit the running acquisition.
        QVERIFY(rig_->sim.armFault("board 1 drop 300 count=20"));
        // Reports are fetched at most once per second of completions: move the clock on.
        const bool reported = waitFor([&] {
            rig_->monotonicMs += 200;
            return rig_->errors.serviceLostBytes > 0;
        });
        c.stopAnalysis();
        QVERIFY(waitFor([&] { return rig_->comm->dllComm.listeners().openRequestCount() == 0; }));
        // Checked only after the acquisition is stopped, so a failed wait still leaves no poll
        // running for the next slots.
        QVERIFY(reported);
        // The armed fault drops 300 bytes at a time, so the lost total is a whole multiple of 300.
        QCOMPARE(rig_->errors.serviceLostBytes % 300, 0);
        QCOMPARE(rig_->errors.timestampMs, qint64{1000});
    }

    void continuousStartedPolledStopped() {
        AnalysisController& c = *rig_->controller;
        c.setAnalysis(Analysis::codes);
        c.continuous = true;
        c.displayedCodes.clear();
        QVERIFY(c.startAnalysis());
        // A timerId of -1 means no poll is running.
        QVERIFY(c.timerId != -1);
        const int repaints = rig_->mainPanelRepaints;
        QVERIFY(waitFor([&] { return rig_->mainPanelRepaints > repaints + 5; }));
        QVERIFY(!c.displayedCodes.empty());
        // Switching the analysis restarts the poll with the new period.
        c.setAnalysis(Analysis::fft);
        QVERIFY(c.timerId != -1);
        c.setAnalysis(Analysis::codes);
        c.stopAnalysis();
        QCOMPARE(c.timerId, -1);
        QVERIFY(!c.continuous);
        QVERIFY(waitFor([&] { return !rig_->comm->isContAcq(); }));
        QVERIFY(waitFor([&] { return rig_->comm->dllComm.listeners().openRequestCount() == 0; }));
    }

    void continuousStoppedByTheLibrary() {
        AnalysisController& c = *rig_->controller;
        c.setAnalysis(Analysis::codes);
        c.continuous = true;
        QVERIFY(c.startAnalysis());
        const int repaints = rig_->mainPanelRepaints;
        QVERIFY(waitFor([&] { return rig_->mainPanelRepaints > repaints + 2; }));
        // The acquisition ends without the controller; the settings poll reports the flag.
        rig_->comm->stopContinuousAquisition();
        QVERIFY(waitFor([&] { return !rig_->comm->isContAcq(); }));
        // The controller learns of the stop only through this call, which must cancel its poll and
        // clear continuous.
        c.continuousFlagFromLibrary(rig_->comm->isContAcq());
        QCOMPARE(c.timerId, -1);
        QVERIFY(!c.continuous);
        QVERIFY(waitFor([&] { return rig_->comm->dllComm.listeners().openRequestCount() == 0; }));
        const int sequence = rig_->comm->dllComm.sequenceNumber();
        QTest::qWait(300);
        // An unchanged sequence number over 300 ms shows that the controller sent no request after
        // the stop.
        QCOMPARE(rig_->comm->dllComm.sequenceNumber(), sequence);  // no request afterwards
    }

    void refusedContinuousStart() {
        AnalysisController& c = *rig_->controller;
        // With no board connected, both a continuous start and a single shot must be refused,
        // clear their own flag and set the error status.
        rig_->comm->disconnectDevice();
        c.setAnalysis(Analysis::fft);
        c.continuous = true;
        QVERIFY(!c.startAnalysis());
        QVERIFY(!c.continuous);
        QCOMPARE(c.timerId, -1);
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Error on FFT Analysis. 9:5:3"));
        c.singleShot = true;
        QVERIFY(!c.startAnalysis());
        QVERIFY(!c.singleShot);
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Error on FFT Analysis. 9:5:3"));
    }

    void registersReadAndWrittenOnAPartWithRegisters() {
        // Board 3 is connected with a register map built by hand: register 3, 8 bits, writable,
        // with field HI on bits 7..4 and LO on bits 3..0.
        QVERIFY(connectBoard(3, "TQD824R", OperationMode::dop_gen_spi));
        Device& d = rig_->device;
        d.info.family.deviceType = DeviceType::mdt_DS_ADC;
        d.clearRegisterMap();
        d.registerAddresses = {3};
        d.registerSizeBits.insert(3, 8);
        d.registerIsWritable.insert(3, true);
        d.registerResetValue.insert(3, 0);
        auto hi = std::make_shared<BitField>();
        hi->name = "HI";
        hi->msb = 7;
        hi->lsb = 4;
        auto lo = std::make_shared<BitField>();
        lo->name = "LO";
        lo->msb = 3;
        lo->lsb = 0;
        d.fieldsByRegister.insert(3, {hi, lo});
        FacadeRegisterAccess chip(*rig_->comm);
        RegisterController registers(d, chip, rig_->errors, {}, {}, {}, {});
        hi->value = 0x5;
        lo->value = 0xA;
        // Fields 0x5 and 0xA save as 0x5A. Zeroing them and refreshing must read 0x5A back from
        // the board and split it into the fields again.
        QVERIFY(registers.saveRegister(3));
        hi->value = 0;
        lo->value = 0;
        QVERIFY(registers.refreshRegisterFields());
        QCOMPARE(registers.getRegValueFromApp(3), std::int64_t{0x5A});
        QCOMPARE(hi->value.value_or(-1), qint64{5});
        QVERIFY(d.info.maxSampleRateHigh <= 4000);
        // Cleared so the later slots see no register map.
        d.clearRegisterMap();
    }

    void fftWarningsKeptOnceAndRemovedOnSuccess() {
        AnalysisController& c = *rig_->controller;
        c.continuous = false;
        rig_->errors.reset();
        // Completion callbacks are called directly. A repeated warning is kept only once, and a
        // warning still counts as a successful FFT in the status.
        c.callbackFFT(-5, QVTR_API_WARN_FFT_UNDETECTABLE);
        c.callbackFFT(-5, QVTR_API_WARN_FFT_UNDETECTABLE);
        QCOMPARE(rig_->errors.message, Errors::kFftUndetectableFrequency);
        QVERIFY(rig_->errors.hasMessage);
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Sucessfully completed FFT Analysis. 9:5:3"));
        c.callbackFFT(-5, QVTR_API_WARN_NOISE_FLOOR_LOW);
        // A later OK clears the warning message and its flag.
        c.callbackFFT(-5, QVTR_API_OK);
        QVERIFY(rig_->errors.message.isEmpty());
        QVERIFY(!rig_->errors.hasMessage);
        // Unlike the two warnings above, this code gives the error status.
        c.callbackFFT(-5, QVTR_API_WARN_INACCURATE);
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Error on FFT Analysis. 9:5:3"));
    }

    void stoppedCompletionSwallowedOnce() {
        AnalysisController& c = *rig_->controller;
        c.continuous = false;
        // setStatusText appends the model's time, hence "idle 9:5:3".
        rig_->model->setStatusText("idle");
        c.stopRequested = true;
        // With stopRequested set, one not-running completion is taken as the end of the stop: it
        // clears the flag and leaves the status alone. The next one reports an error.
        c.callbackINL(-5, QVTR_API_ERR_CAQ_NOT_RUNNING);
        QVERIFY(!c.stopRequested);
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("idle 9:5:3"));
        c.callbackINL(-5, QVTR_API_ERR_CAQ_NOT_RUNNING);
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Error on INL Analysis. 9:5:3"));
        c.callbackINL(-5, QVTR_API_ERR_DATA_NOT_AVAILABLE);  // superseded: nothing changes
        QCOMPARE(QString::fromStdString(rig_->model->statusText), QString("Error on INL Analysis. 9:5:3"));
    }

    void slowdownShowsEveryFourthChunkAndRecordsAll() {
        AnalysisController& c = *rig_->controller;
        c.continuous = true;
        rig_->settings.slowdownFactor = 4;
        int updates = 0;
        c.displayedCodes.clear();
        for (int i = 0; i < 8; ++i) {
            const int before = rig_->mainPanelRepaints;
            // With a slowdown factor of 4, only every fourth of the 8 chunks repaints the main
            // panel, so 2 updates.
            c.callbackCodes(-5, 0);
            if (rig_->mainPanelRepaints != before) ++updates;
        }
        QCOMPARE(updates, 2);
        // A recording takes every chunk whatever the factor.
        const OperationMode mode = rig_->device.info.family.opMode;
        rig_->device.info.family.opMode = OperationMode::dop_fw_acq_spi;
        // 1 ksps for 1 second gives 1000 codes to save.
        rig_->device.info.sampleRate = 1;  // ksps
        rig_->settings.secondsToSave = 1;
        bool complete = false;
        c.saveData([&](bool ok) { complete = ok; });
        QCOMPARE(rig_->settings.codesToSave, 1000);
        QVERIFY(rig_->settings.savingCodes);
        const int buffer = rig_->settings.getCacheBufferSize(1);
        // Feeds up to four chunks. Either the recording completes or it has collected at least one
        // cache buffer's worth.
        for (int i = 0; i < 4 && !complete; ++i) c.callbackCodes(-5, 0);
        QVERIFY(complete || rig_->model->savedCodes.size() >= static_cast<size_t>(buffer));
        QVERIFY(!rig_->settings.savingCodes || static_cast<int>(rig_->model->savedCodes.size()) >= buffer);
        rig_->device.info.family.opMode = mode;
        rig_->settings.slowdownFactor = 1;
        rig_->settings.savingCodes = false;
        c.continuous = false;
        // Without continuous operation no recording starts.
        rig_->model->savedCodes = {1};
        // continuous is false here, so saveData must leave savedCodes as it is.
        c.saveData([](bool) {});
        QCOMPARE(rig_->model->savedCodes.size(), size_t{1});
    }

    void releaseStagesAndCodeLists() {
        AnalysisController& c = *rig_->controller;
        // The release callback marks acquisition busy on STARTED and idle on DONE.
        c.callbackCleanup(0, QVTR_RELEASE_STARTED);
        QVERIFY(c.acquisitionBusy);
        c.callbackCleanup(0, QVTR_RELEASE_DONE);
        QVERIFY(!c.acquisitionBusy);
        c.displayedCodes = {1, 2};
        // clearCodes empties both the displayed list and the raw list.
        c.clearCodes();
        QVERIFY(c.displayedCodes.empty() && c.codes.empty());
    }

    void dacChannelsPreparedStartedStopped() {
        // The DAC board, where the channel count comes from the library.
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
        // Pushes channel 0's sine settings (codes 0..4095, frequency 100) to the library before
        // preparing the injection.
        rig_->comm->setSignal(0);
        rig_->device.info.requestedSampleRate = 1000;
        rig_->device.info.sampleRate = 0;
        // Preparing with a requested rate of 1000 and a sample rate of 0 must fill in a positive
        // sample rate.
        QVERIFY(rig_->comm->dllComm.prepareSignalInjection());
        QVERIFY(rig_->device.info.sampleRate > 0);
        ch.outputs = rig_->comm->dllComm.getDACChannelOutputs(0);
        QVERIFY(!ch.outputs.empty());
        QVERIFY(rig_->comm->startSignalInjection());
        QVERIFY(rig_->comm->isInj());
        QVERIFY(rig_->comm->dllComm.stopSignalInjection());
        // The stop is asked for directly, and the injection ends a little later, so the slot waits
        // for it.
        QVERIFY(waitFor([&] { return !rig_->comm->isInj(); }));
    }
};

// Runs the slots with a QCoreApplication and no GUI, so Qt timers and queued events still run
// during the waits.
QTEST_GUILESS_MAIN(AnalysisSimTest)
#include "analysis_sim_test.moc"
