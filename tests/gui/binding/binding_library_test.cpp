// The binding against the real library without a service: version gate, catalogue, attributes,
// the external timer's tick, offline analyses checked against the library's own results, and the
// clean-up after which no listener is called.
#include <QtTest>

#include <cstdint>

#include "dal/core/qvtr_dal.h"
#include "gui/backend/facade/generic_comm.h"
#include "platform/shared_library.h"
#include "tests/gui/binding/binding_fakes.h"

using namespace vrlgui;
using namespace vrlgui::test;

namespace {

// The second member of BindingPaths stays empty. Each test builds its own GenericComm from this.
BindingPaths RealPaths() { return BindingPaths{RealLibraryPath(), {}}; }

}  // namespace

class BindingLibraryTest : public QObject {
    Q_OBJECT

private slots:
    void theLibraryPassesTheGate() {
        FakeModels m;
        GenericComm comm(m.models(), RealPaths());
        // The library must pass the compatibility gate and report API 1.4 before its other calls
        // are checked.
        QVERIFY(comm.dllComm.isLibraryCompatible());
        ApiVersion version = comm.getAPIVersion();
        QVERIFY(version.ok);
        QCOMPARE(version.major, 1);
        QCOMPARE(version.minor, 4);
        QVERIFY(comm.getModuleNameandDescription().contains(QStringLiteral(" Version:")));
        QVERIFY(comm.setLogLevel());
        QCOMPARE(comm.getServiceVersion(), QStringLiteral("QVTR Pontavo Service version:"));  // no metadata yet
        // Without a service, no connection is reported.
        QVERIFY(!comm.getConnectionStatus());
    }

    void familiesPartsAndAttributes() {
        FakeModels m;
        GenericComm comm(m.models(), RealPaths());
        QStringList families = comm.getDeviceFamilies();
        // Four families, in the order the types array below assumes: one SAR ADC, one DS ADC, then
        // two DAC families.
        QCOMPARE(families.size(), 4);
        const DeviceType types[] = {DeviceType::mdt_SAR_ADC, DeviceType::mdt_DS_ADC, DeviceType::mdt_DAC,
                                    DeviceType::mdt_DAC};
        for (int f = 0; f < families.size(); ++f) {
            const QString& family = families[f];
            QStringList parts = comm.getSupportedDevices(family);
            QVERIFY2(!parts.isEmpty(), qPrintable(family));
            QString part = comm.getDefaultDeviceName(family);
            QVERIFY2(parts.contains(part), qPrintable(part));
            QVERIFY(comm.getDefaultOpMode(family) != OperationMode::dop_unknown);
            // Selecting the family's default part makes it current, so the type, resolution,
            // channel and coding queries that follow describe that part.
            QVERIFY(comm.selectPartNumber(part));
            QCOMPARE(comm.getDeviceType(), types[f]);
            QVERIFY(comm.getResolution().has_value());
            QVERIFY(comm.getNoCh().value_or(0) >= 1);
            QVERIFY(comm.getComplementof2().has_value());
            // The reference voltage is checked only for the ADC families.
            if (types[f] != DeviceType::mdt_DAC) QVERIFY2(comm.getVref() > 0, qPrintable(family));
        }
        // Unknown names give empty results or dop_unknown, and an unknown part is refused.
        QVERIFY(comm.getSupportedDevices(QStringLiteral("no such family")).isEmpty());
        QCOMPARE(comm.getDefaultDeviceName(QStringLiteral("no such family")), QString());
        QCOMPARE(comm.getDefaultOpMode(QStringLiteral("no such family")), OperationMode::dop_unknown);
        QVERIFY(!comm.selectPartNumber(QStringLiteral("NO-SUCH-PART")));
    }

    void theExternalTimerTicksOnTheUiThread() {
        FakeModels m;
        GenericComm comm(m.models(), RealPaths());
        int ticks = 0;
        bool elsewhere = false;
        int seenId = -1;
        // The callback counts ticks, keeps the last id, and flags any call made off the UI thread
        // or with a non-zero user value.
        const int id = comm.addExternalTimer(
            [&](int timerId, int userValue) {
                ++ticks;
                seenId = timerId;
                if (QThread::currentThread() != QCoreApplication::instance()->thread() || userValue != 0)
                    elsewhere = true;
            },
            30);
        QVERIFY(id >= 10000);  // a fast timer
        // Adding the timer advances the binding's sequence number to one.
        QCOMPARE(comm.dllComm.sequenceNumber(), 1);
        QVERIFY(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
        QCOMPARE(seenId, id);
        QVERIFY(!elsewhere);
        // After removal, the first wait lets any queued tick land, then the count must stay still
        // for another 150 ms.
        comm.removeExternalTimer(id);
        QTest::qWait(100);
        const int stopped = ticks;
        QTest::qWait(150);
        QCOMPARE(ticks, stopped);
        QCOMPARE(comm.dllComm.listeners().timerCount(), 1);  // its listener stays
        // A zero interval is refused with -1.
        QCOMPARE(comm.addExternalTimer([](int, int) {}, 0), -1);
    }

    void anOfflineHistogramMatchesTheLibrarysOwn() {
        FakeModels m;
        GenericComm comm(m.models(), RealPaths());
        QVERIFY(comm.selectPartNumber(comm.getDefaultDeviceName(QStringLiteral("TQS74x0"))));
        // The fake device takes the selected part's resolution, so the raw words match what the
        // library expects.
        m.device.bits = comm.getResolution().value_or(0);
        // 67 cycles in 4096 samples at half scale. 67 is prime and 4096 a power of two, so no two
        // samples share a phase.
        const std::vector<int> codes = CoherentSine(m.settings.n, 67, m.device.bits, 0.5);
        const std::vector<int> raw = RawWords(codes, m.device.bits);
        // Raw words go in, then the binding computes the histogram, fills the fake histogram model
        // and reads its metrics.
        comm.fillCommwithBuffer(raw);
        QVERIFY(comm.performHistogram());
        comm.fillHistogram();
        comm.getHistogramMetrics();
        QVERIFY(!m.histogram.codes.empty());
        QCOMPARE(m.histogram.codes.size(), m.histogram.counts.size());

        // The library is opened directly and its histogram calls bound, to compute the same
        // histogram from the same samples.
        auto library = vrl::platform::SharedLibrary::Open(RealLibraryPath());
        auto perform = library->Bind<decltype(&QVTR_DAL_IDNL_PerformHistogramCalculation)>(
            "QVTR_DAL_IDNL_PerformHistogramCalculation");
        auto histogram = library->Bind<decltype(&QVTR_DAL_IDNL_GetHistogram)>("QVTR_DAL_IDNL_GetHistogram");
        auto minCode = library->Bind<decltype(&QVTR_DAL_IDNL_GetHistMinCode)>("QVTR_DAL_IDNL_GetHistMinCode");
        // The same samples as little-endian bytes, 2 per sample at 16 bits.
        const std::vector<std::uint8_t> bytes = Bytes(raw, (m.device.bits + 4) / 8);
        QCOMPARE(perform(bytes.data(), 0, static_cast<std::uint32_t>(m.settings.n)), QVTR_API_OK);
        const std::int32_t* c = nullptr;
        const std::int32_t* k = nullptr;
        std::int32_t count = 0;
        // The library returns pointers to its arrays and their length. They are copied into
        // vectors to compare with the model.
        QCOMPARE(histogram(&c, &k, &count), QVTR_API_OK);
        QCOMPARE(std::vector<int>(c, c + count), m.histogram.codes);
        QCOMPARE(std::vector<int>(k, k + count), m.histogram.counts);
        std::int32_t lowest = 0;
        QCOMPARE(minCode(&lowest), QVTR_API_OK);
        // The library gives the minimum code as an integer, while the model holds a double.
        QCOMPARE(m.histogram.minCode, double(lowest));
    }

    void offlineRefusals() {
        FakeModels m;
        GenericComm comm(m.models(), RealPaths());
        QVERIFY(comm.selectPartNumber(comm.getDefaultDeviceName(QStringLiteral("TQS74x0"))));
        m.device.bits = comm.getResolution().value_or(0);
        comm.fillCommwithBuffer(RawWords(CoherentSine(m.settings.n, 67, m.device.bits, 0.9), m.device.bits));
        QVERIFY(!comm.performFFT());  // the rate comes from a board's metadata: none here
        // The FFT refusal sets no error message.
        QVERIFY(!m.errors.hasMessage);
        QCOMPARE(comm.getCodesForFFT(), QVTR_API_ERR_NO_SAMPLES);              // nothing analysed yet
        QCOMPARE(comm.getData(false, [](int, int) {}), QVTR_API_ERR_NO_HOST);  // no host: refused, no listener left
        QCOMPARE(comm.doFFT(false), QVTR_API_ERR_INVALID_REQUEST);             // no completions bound
        // None of these refusals leaves a pending request or advances the sequence number.
        QCOMPARE(comm.dllComm.listeners().pendingRequestCount(), 0);
        QCOMPARE(comm.dllComm.sequenceNumber(), 0);
        // Continuous acquisition also fails without a service.
        QVERIFY(!comm.startContinuousAquisition());
    }

    void noListenerIsCalledAfterTheCleanUp() {
        FakeModels m;
        GenericComm comm(m.models(), RealPaths());
        int ticks = 0;
        QVERIFY(comm.addExternalTimer([&](int, int) { ++ticks; }, 20) >= 10000);
        // The clean-up callback counts into the same ticks as the timer, so a call from either
        // after clean-up would show.
        QCOMPARE(comm.dllComm.installCallbackCleanup([&](int, int) { ++ticks; }), QVTR_API_OK);
        QVERIFY(QTest::qWaitFor([&] { return ticks >= 2; }, 5000));
        // After this, no tick may arrive for 200 ms, the library must be closed, and catalogue and
        // timer calls must be refused.
        comm.cleanupResources();
        const int atCleanUp = ticks;
        QTest::qWait(200);
        QCOMPARE(ticks, atCleanUp);
        QVERIFY(!comm.dllComm.isLibraryOpen());
        QVERIFY(comm.getDeviceFamilies().isEmpty());
        QCOMPARE(comm.addExternalTimer([](int, int) {}, 30), -1);
    }

    // Qt Test runs private slots in declaration order, so this runs after every earlier test has
    // cleaned up.
    void aNewBindingLoadsTheLibraryAnew() {
        FakeModels m;
        GenericComm comm(m.models(), RealPaths());
        QCOMPARE(comm.getDeviceFamilies().size(), 4);  // the clean-ups before left nothing behind
    }
};

// QTEST_GUILESS_MAIN provides a QCoreApplication, whose thread the timer test compares against.
QTEST_GUILESS_MAIN(BindingLibraryTest)
#include "binding_library_test.moc"
