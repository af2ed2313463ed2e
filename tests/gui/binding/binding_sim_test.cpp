// The binding against the real library and the simulator on free ports: a scan with a board in
// its bootloader, connect, single shots and analyses whose completions arrive on the UI thread,
// continuous polls, gap reports, the firmware upload, and sample blocks retired while the
// library still writes into them.
#include <QtTest>

#include <cstdint>
#include <memory>

#include "dal/core/qvtr_dal.h"
#include "gui/backend/facade/generic_comm.h"
#include "platform/shared_library.h"
#include "tests/gui/binding/binding_fakes.h"
#include "tests/gui/support/event_loop_wait.h"
#include "tests/gui/support/sim_rig.h"

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

// Paths that name the real library and leave the second member default-constructed, so each
// binding in this file loads the real library.
BindingPaths RealPaths() { return BindingPaths{RealLibraryPath(), {}}; }

// One completion as it arrived.
struct Arrival {
    // The two integers the callback received, kept in order. The tests compare second with the
    // library's result codes.
    int first = 0;
    int second = 0;
    // True when the callback ran on the thread that owns the QCoreApplication. That is the thread
    // QTEST_GUILESS_MAIN runs the tests on.
    bool onUiThread = false;
};

// Keeps each kind of analysis completion in its own vector, so a test can wait on one kind alone.
// Session hands it to the binding through setCompletions.
class Completions : public BindingCompletions {
public:
    void callbackFFT(int s, int v) override { fft.push_back(Take(s, v)); }
    void callbackINL(int s, int v) override { inl.push_back(Take(s, v)); }
    void callbackHistogram(int s, int v) override { histogram.push_back(Take(s, v)); }
    void callbackCleanup(int s, int v) override { cleanup.push_back(Take(s, v)); }
    // Records the thread check at the moment of the call. A check made later, inside waitFor,
    // would always run on the test thread and prove nothing.
    static Arrival Take(int s, int v) {
        return Arrival{s, v, QThread::currentThread() == QCoreApplication::instance()->thread()};
    }
    std::vector<Arrival> fft, inl, histogram, cleanup;
};

// Board descriptions passed to the simulator with --board. The tests look boards up by serial:
// QVB-1 is a normal board with part TQS7430D-10, and QVB-BOOT is a board in its bootloader.
constexpr const char* kBoard = "id=1,serial=QVB-1,part=TQS7430D-10,amp_dbfs=-1,noise_dbfs=-85";
constexpr const char* kBootloader = "id=12,state=bootloader,serial=QVB-BOOT,boot_version=0.9.1";

// The fixed options come first and a test's extras are appended. For example, the gap test's
// {"--fault", ...} ends up after both --board entries.
std::vector<std::string> SimOptions(const std::vector<std::string>& extra) {
    std::vector<std::string> options{"--reboot-ms", "100", "--board", kBoard, "--board", kBootloader};
    options.insert(options.end(), extra.begin(), extra.end());
    return options;
}

// A simulator on free ports, the library pointed at it, and a binding with its models.
struct Session {
    // When the simulator fails to start, comm stays null. Every test checks sim.ok() or connect()
    // before it dereferences comm.
    explicit Session(const std::vector<std::string>& extra = {}) : sim(SimOptions(extra)) {
        if (!sim.ok()) return;
        comm = std::make_unique<GenericComm>(m.models(), RealPaths());
        comm->setCompletions(&completions);
    }
    ~Session() {
        comm.reset();  // the clean-up joins the library's threads before the service goes
    }

    // Host, scan, board 1 in firmware acquisition mode, and the rate the board reports.
    bool connect() {
        // Each step returns false on its first failure, so a test can report sim.error(). The
        // order matters: the host link comes before the scan, the scan gives the id for the MCU
        // connection, and the part is selected before its resolution is read.
        if (!sim.ok() || !comm->initializeConnectionToHost(QStringLiteral("127.0.0.1"))) return false;
        QMap<QString, int> ids;
        QMap<QString, bool> bootloaders;
        if (!comm->listDevices(ids, bootloaders) || !ids.contains(QStringLiteral("QVB-1"))) return false;
        if (!comm->initializeConnectionToMCU(ids.value(QStringLiteral("QVB-1")))) return false;
        if (!comm->selectPartNumber(QStringLiteral("TQS7430D-10"))) return false;
        // The binding sizes its sample buffer from the fake device model, so the board's width
        // must be stored there before any acquisition. It is 0 when the board gives none.
        m.device.bits = comm->getResolution().value_or(0);
        if (!comm->setOpMode(OperationMode::dop_fw_acq_spi)) return false;
        return comm->getActualSampleRateFromComm().has_value();
    }

    // Members are destroyed in reverse order, so comm goes before completions and m, whose
    // addresses it holds.
    SimRig sim;
    FakeModels m;
    Completions completions;
    std::unique_ptr<GenericComm> comm;
};

}  // namespace

class BindingSimTest : public QObject {
    Q_OBJECT

private slots:
    // Opens the HTTP link, checks that the scan lists both boards with the right bootloader flags,
    // then uploads a file and waits for its completion.
    void aScanListsTheBootloaderAndAnUploadCompletes() {
        Session s;
        QVERIFY2(s.sim.ok(), s.sim.error().c_str());
        GenericComm& comm = *s.comm;
        QVERIFY(comm.initializeConnectionToHost(QStringLiteral("127.0.0.1")));
        comm.toggleHttpConnection(true);  // bootloaders are listed while the HTTP link is open
        QMap<QString, int> ids;
        QMap<QString, bool> bootloaders;
        QVERIFY(comm.listDevices(ids, bootloaders));
        QVERIFY(ids.contains(QStringLiteral("QVB-1")));
        QVERIFY(ids.contains(QStringLiteral("QVB-BOOT")));
        QCOMPARE(bootloaders.value(QStringLiteral("QVB-BOOT")), true);
        // The default of true means this passes only if QVB-1 is present in the map with false. A
        // missing entry would read back as true and fail.
        QCOMPARE(bootloaders.value(QStringLiteral("QVB-1"), true), false);
        QVERIFY(!comm.getFWVersion(ids.value(QStringLiteral("QVB-1"))).isEmpty());

        // A 3000-byte image written into the simulator's home directory, so the upload has a real
        // file to send.
        const QString image = s.sim.home().filePath(QStringLiteral("image.bin"));
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'Z'));
        file.close();
        std::vector<Arrival> done;
        // fwUpdate only accepts the upload. Its completion arrives later through the event loop,
        // which is why the test spins in waitFor.
        QCOMPARE(comm.fwUpdate(QStringLiteral("QVB-1"), image,
                               [&](int q, int v) { done.push_back(Completions::Take(q, v)); }),
                 QVTR_API_OK);
        QVERIFY(waitFor([&] { return !done.empty(); }));
        QCOMPARE(done[0].first, 0);
        QCOMPARE(done[0].second, QVTR_API_OK);
        QVERIFY(done[0].onUiThread);
        // Once the completion arrives, no request is still registered. The counter reads 1 after
        // the upload, which was the only callback request made in this session.
        QCOMPARE(comm.dllComm.listeners().pendingRequestCount(), 0);
        QCOMPARE(comm.dllComm.sequenceNumber(), 1);
        QVERIFY(comm.disconnect());
    }

    // Runs one of each single shot (data, FFT, INL, histogram) after a full connect. Each
    // completion must arrive with QVTR_API_OK on the UI thread.
    void singleShotsComplete() {
        Session s;
        QVERIFY2(s.connect(), s.sim.error().c_str());
        GenericComm& comm = *s.comm;
        QVERIFY(comm.getConnectionStatus());
        QVERIFY(comm.getServiceVersion().endsWith(QStringLiteral("1.6.2")));

        std::vector<Arrival> codes;
        QCOMPARE(comm.getData(false, [&](int q, int v) { codes.push_back(Completions::Take(q, v)); }), QVTR_API_OK);
        QVERIFY(waitFor([&] { return !codes.empty(); }));
        QCOMPARE(codes[0].second, QVTR_API_OK);
        QVERIFY(codes[0].onUiThread);
        std::vector<int> read;
        comm.fillCodes(read);
        // fillCodes returns exactly one page of settings.n codes.
        QCOMPARE(read.size(), std::size_t(s.m.settings.n));
        // A peak above 10000 shows that board samples reached the page. A freshly allocated block
        // is zeroed.
        QVERIFY(*std::max_element(read.begin(), read.end()) > 10000);

        QCOMPARE(comm.doFFT(false), QVTR_API_OK);
        QVERIFY(waitFor([&] { return !s.completions.fft.empty(); }));
        QCOMPARE(s.completions.fft[0].second, QVTR_API_OK);
        QVERIFY(s.completions.fft[0].onUiThread);
        // fillFFT copies the library's results into the binding before getFFT reads them.
        QVERIFY(comm.dllComm.fillFFT());
        QVERIFY2(comm.getFFT().snr > 60, qPrintable(QString::number(comm.getFFT().snr)));
        QCOMPARE(comm.getCodesForFFT(), QVTR_API_OK);

        // 8 << 16 is 524288, the INL length used for this request.
        s.m.settings.inlLength = 8 << 16;
        QCOMPARE(comm.doINL(false), QVTR_API_OK);
        QVERIFY(waitFor([&] { return !s.completions.inl.empty(); }));
        QCOMPARE(s.completions.inl[0].second, QVTR_API_OK);
        QVERIFY(s.completions.inl[0].onUiThread);
        comm.fillINL();
        comm.fillDNL();
        comm.getINLMetrics();
        QCOMPARE(s.m.inl.inl.size(), std::size_t{65536});
        QVERIFY(s.m.inl.range > 0);

        QCOMPARE(comm.doHistogram(false), QVTR_API_OK);
        QVERIFY(waitFor([&] { return !s.completions.histogram.empty(); }));
        comm.fillHistogram();
        QVERIFY(!s.m.histogram.codes.empty());
        // All three analysis requests have been closed by their completions.
        QCOMPARE(comm.dllComm.listeners().pendingRequestCount(), 0);
    }

    // Feeds a known sine through the binding's offline FFT, then asks the library directly on the
    // same bytes. The binding must report the same figures.
    void anOfflineFftMatchesTheLibrarysOwn() {
        Session s;
        QVERIFY(s.connect());
        FakeModels& m = s.m;
        GenericComm& comm = *s.comm;
        const int n = m.settings.n;
        const std::vector<int> codes = CoherentSine(n, 67, m.device.bits, 0.9);
        const std::vector<int> raw = RawWords(codes, m.device.bits);
        // The raw words go into the last page of the buffer, which is the page the offline
        // analysis reads.
        comm.fillCommwithBuffer(raw);
        QVERIFY(comm.performFFT());
        QVERIFY(!m.errors.hasMessage);
        QVERIFY(comm.dllComm.fillFFT());
        const FFTResult mine = comm.getFFT();
        QCOMPARE(mine.inputPSD.size(), std::size_t(n / 2));
        QCOMPARE(mine.hdn.size(), std::size_t{6});
        // Ideal quantisation SNR is about 6.02 times the bits plus 1.76 dB. The bound allows 10 dB
        // below 6.02 times the bits; for 16 bits that is 86.32.
        QVERIFY2(mine.snr > 6.02 * m.device.bits - 10, qPrintable(QString::number(mine.snr)));

        // The input samples come back into the last page as they went in.
        std::vector<int> back;
        QCOMPARE(comm.getCodesForFFT(), QVTR_API_OK);
        comm.fillCodes(back);
        QCOMPARE(back, codes);

        // The library's own answers on the same samples.
        auto library = vrl::platform::SharedLibrary::Open(RealLibraryPath());
        QVERIFY(library != nullptr);
        auto perform = library->Bind<decltype(&QVTR_DAL_FFT_PerformCalculation)>("QVTR_DAL_FFT_PerformCalculation");
        auto sndr = library->Bind<decltype(&QVTR_DAL_FFT_GetSndrDb)>("QVTR_DAL_FFT_GetSndrDb");
        auto snr = library->Bind<decltype(&QVTR_DAL_FFT_GetSnrDb)>("QVTR_DAL_FFT_GetSnrDb");
        auto enob = library->Bind<decltype(&QVTR_DAL_FFT_GetEnob)>("QVTR_DAL_FFT_GetEnob");
        auto psd = library->Bind<decltype(&QVTR_DAL_FFT_GetInputPSD)>("QVTR_DAL_FFT_GetInputPSD");
        // The bytes per sample are (bits + 4) / 8. For 16 bits that is 20 / 8 = 2, and for 24 bits
        // it is 28 / 8 = 3, the same widths the binding's buffer uses.
        const std::vector<std::uint8_t> bytes = Bytes(raw, (m.device.bits + 4) / 8);
        QCOMPARE(perform(bytes.data(), 0, static_cast<std::uint32_t>(n)), QVTR_API_OK);
        std::int32_t value = 0;
        QCOMPARE(sndr(&value), QVTR_API_OK);
        // The library reports metrics as int32 scaled by 100000, so 70 dB arrives as 7000000. The
        // binding's value must equal that number divided back.
        QCOMPARE(mine.sinad, value / 100000.0);
        QCOMPARE(snr(&value), QVTR_API_OK);
        QCOMPARE(mine.snr, value / 100000.0);
        QCOMPARE(enob(&value), QVTR_API_OK);
        QCOMPARE(mine.enob, value / 100000.0);
        const std::int32_t* values = nullptr;
        std::int32_t count = 0;
        QCOMPARE(psd(&values, &count), QVTR_API_OK);
        QCOMPARE(count, n / 2);
        // Checks every 97th bin rather than all n / 2.
        for (int i = 0; i < count; i += 97) QCOMPARE(mine.inputPSD[std::size_t(i)], values[i] / 100000.0);
    }

    // Polls three continuous chunks one at a time, runs an FFT on the stream, then stops. The stop
    // must report through the clean-up callback.
    void continuousPollsOneChunkAtATime() {
        Session s;
        QVERIFY2(s.connect(), s.sim.error().c_str());
        GenericComm& comm = *s.comm;
        // The clean-up callback is installed first, so that stopping the acquisition can report
        // through callbackCleanup.
        QCOMPARE(comm.installCallbackCleanup(), QVTR_API_OK);
        QVERIFY(comm.resetGapReport());
        QVERIFY(comm.startContinuousAquisition());
        // A continuous acquisition sizes the buffer to settings.cacheDefault samples.
        QCOMPARE(comm.dllComm.bufferSamples(), s.m.settings.cacheDefault);
        QVERIFY(comm.isContAcq());
        std::vector<Arrival> chunks;
        for (int poll = 0; poll < 3; ++poll) {
            const std::size_t before = chunks.size();
            QCOMPARE(comm.getData(true, [&](int q, int v) { chunks.push_back(Completions::Take(q, v)); }), QVTR_API_OK);
            // A second poll while the chunk is pending posts nothing.
            QCOMPARE(comm.getData(true, [&](int q, int v) { chunks.push_back(Completions::Take(q, v)); }),
                     QVTR_API_ERR_SAME_OPERATION_RUNNING);
            // The refused second poll added nothing, so the wait is for exactly the first poll's
            // chunk.
            QVERIFY(waitFor([&] { return chunks.size() > before; }));
            QCOMPARE(chunks.back().second, QVTR_API_OK);
            QVERIFY(chunks.back().onUiThread);
        }
        QCOMPARE(comm.doFFT(true), QVTR_API_OK);
        QVERIFY(waitFor([&] { return !s.completions.fft.empty(); }));
        QCOMPARE(s.completions.fft[0].second, QVTR_API_OK);
        QVERIFY(comm.stopContinuousAquisition());
        // At least two clean-up completions arrive, and the last one is QVTR_RELEASE_DONE.
        QVERIFY(waitFor([&] { return s.completions.cleanup.size() >= 2; }));
        QCOMPARE(s.completions.cleanup.back().second, QVTR_RELEASE_DONE);
        QVERIFY(!comm.isContAcq());
        // Three polls give three chunks. The refused polls never called their callbacks.
        QCOMPARE(chunks.size(), std::size_t{3});
    }

    void gapReportsCountTheServicesLosses() {
        // The fault option makes the simulator drop data for board 1, so the service has losses to
        // report.
        Session s({"--fault", "board 1 drop 64 count=1000000"});
        QVERIFY2(s.connect(), s.sim.error().c_str());
        GenericComm& comm = *s.comm;
        QVERIFY(comm.setBackendReport(true));
        QVERIFY(comm.startContinuousAquisition());
        int arrived = 0;
        for (int poll = 0; poll < 3; ++poll) {
            QCOMPARE(comm.getData(true, [&](int, int) { ++arrived; }), QVTR_API_OK);
            QVERIFY(waitFor([&] { return arrived > poll; }));
        }
        GapReportStatus report;
        // After three chunks the service's loss count is above zero.
        QVERIFY(comm.getExistGaps(true, report));
        QVERIFY(report.serviceLostBytes > 0);
        QVERIFY(comm.resetGapReport());
        QVERIFY(comm.stopContinuousAquisition());
        // backendLostBytes is preset to 7 so the check can see whether a failing query writes into
        // the struct. When the query succeeds, nothing is checked.
        GapReportStatus untouched;
        untouched.backendLostBytes = 7;
        comm.resetGapReport();
        if (!comm.getExistGaps(true, untouched)) QCOMPARE(untouched.backendLostBytes, 7);
    }

    // Starts a single shot, then switches part while it runs. The block the library is writing
    // into must stay alive until the completion, and be freed after it.
    void aBlockTheLibraryWritesIntoOutlivesAPartSwitch() {
        Session s;
        QVERIFY2(s.connect(), s.sim.error().c_str());
        GenericComm& comm = *s.comm;
        std::vector<Arrival> codes;
        QCOMPARE(comm.getData(false, [&](int q, int v) { codes.push_back(Completions::Take(q, v)); }), QVTR_API_OK);
        // A weak_ptr watches the block without keeping it alive, so expired() shows when the
        // binding lets it go.
        std::weak_ptr<SampleBlock> written = comm.dllComm.sampleBuffer().block();
        // A part switch while the single shot runs: the new part's description gives the buffer
        // another size and width, so the block the library writes into is retired, not freed.
        s.m.device.bits = 24;
        s.m.settings.cacheDefault = 32768;
        comm.selectPartNumber(QStringLiteral("TQS7410D-10"));
        comm.fillBytes();  // re-sizes also when the library refused the switch
        // 24 bits need 3 bytes per sample.
        QCOMPARE(comm.dllComm.bytesPerSample(), 3);
        QCOMPARE(comm.dllComm.bufferSamples(), 32768);
        // Either the library still holds the old block, or the completion has already arrived and
        // freed it.
        QVERIFY(!written.expired() || !codes.empty());
        QVERIFY(waitFor([&] { return !codes.empty(); }));
        QVERIFY(written.expired());  // retired, and freed with its completion
        std::vector<int> read;
        comm.fillCodes(read);
        // After the switch a page still has settings.n codes.
        QCOMPARE(read.size(), std::size_t(s.m.settings.n));
    }

    // Registers a timer and a continuous poll, then runs the clean-up. For 200 ms after it,
    // neither callback may fire again.
    void theCleanUpDuringAContinuousAcquisitionStopsEverything() {
        Session s;
        QVERIFY2(s.connect(), s.sim.error().c_str());
        GenericComm& comm = *s.comm;
        int ticks = 0;
        // With the real library the timer id is 10000 or more. Without a library the units test
        // gets -1.
        QVERIFY(comm.addExternalTimer([&](int, int) { ++ticks; }, 20) >= 10000);
        QVERIFY(comm.startContinuousAquisition());
        QCOMPARE(comm.getData(true, [&](int, int) { ++ticks; }), QVTR_API_OK);
        // Both callbacks count into ticks, so this waits for two arrivals from either one.
        QVERIFY(waitFor([&] { return ticks >= 2; }));
        comm.cleanupResources();
        const int atCleanUp = ticks;
        QTest::qWait(200);
        // The event loop ran through the 200 ms wait, so a timer or a completion still live would
        // have raised ticks.
        QCOMPARE(ticks, atCleanUp);
    }
};

// QTEST_GUILESS_MAIN creates the QCoreApplication whose thread Completions::Take compares against.
QTEST_GUILESS_MAIN(BindingSimTest)
#include "binding_sim_test.moc"
