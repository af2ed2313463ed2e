// The binding against a stand-in library with scripted answers: other API versions, warnings,
// failing queries, capped and Latin-1 texts, short metric blocks, the board scan's cells.
#include <QtTest>

#include "dal/core/qvtr_dal.h"
#include "gui/backend/app/binding_adapters.h"
#include "gui/backend/device/device.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/registers/register_access.h"
#include "gui/backend/registers/register_controller.h"
#include "platform/shared_library.h"
#include "tests/gui/binding/binding_fakes.h"
#include "tests/gui/standin/stand_in_control.h"

using namespace vrlgui;
using namespace vrlgui::test;

class BindingStandInTest : public QObject {
    Q_OBJECT

    std::unique_ptr<vrl::platform::SharedLibrary> control_;  // keeps the stand-in and its script loaded
    StandInResetFn reset_ = nullptr;
    StandInSetFn set_ = nullptr;
    StandInFftStatusesFn statuses_ = nullptr;
    StandInCallsFn calls_ = nullptr;
    StandInNumberFn number_ = nullptr;
    StandInCompleteFn complete_ = nullptr;

    // The binding opens the same library file as control_, so values set through set_ shape the
    // answers the binding gets.
    BindingPaths paths() const { return BindingPaths{StandInLibraryPath(), {}}; }

private slots:
    void initTestCase() {
        std::string error;
        control_ = vrl::platform::SharedLibrary::Open(StandInLibraryPath(), &error);
        QVERIFY2(control_ != nullptr, error.c_str());
        reset_ = control_->Bind<StandInResetFn>("StandIn_Reset");
        set_ = control_->Bind<StandInSetFn>("StandIn_Set");
        statuses_ = control_->Bind<StandInFftStatusesFn>("StandIn_FftStatuses");
        calls_ = control_->Bind<StandInCallsFn>("StandIn_Calls");
        number_ = control_->Bind<StandInNumberFn>("StandIn_Number");
        complete_ = control_->Bind<StandInCompleteFn>("StandIn_CompleteAcquisitions");
        QVERIFY(reset_ && set_ && statuses_ && calls_ && number_ && complete_);
    }

    // Qt Test calls init before each test function and each data row, so every case starts from
    // the default script.
    void init() { reset_(); }

    // A library is accepted only at major 1, minor 4, with any patch. A failing version query is
    // refused even at 1.4.0.
    void versionGate_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("patch");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("1.4.9") << 1 << 4 << 9 << false << true;
        QTest::newRow("1.4.0") << 1 << 4 << 0 << false << true;
        QTest::newRow("1.5.0") << 1 << 5 << 0 << false << false;
        QTest::newRow("2.4.0") << 2 << 4 << 0 << false << false;
        QTest::newRow("refused") << 1 << 4 << 0 << true << false;
    }

    void versionGate() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, patch);
        QFETCH(bool, fails);
        QFETCH(bool, accepted);
        // The version parts are set before GenericComm is built, because compatibility is checked
        // at construction.
        set_("api_major", major);
        set_("api_minor", minor);
        set_("api_patch", patch);
        set_("api_fails", fails ? 1 : 0);
        FakeModels m;
        {
            GenericComm comm(m.models(), paths());
            QCOMPARE(comm.dllComm.isLibraryCompatible(), accepted);
            ApiVersion version = comm.getAPIVersion();
            QCOMPARE(version.ok, !fails);
            if (!fails)
                QCOMPARE(version.major * 100 + version.minor * 10 + version.patch, major * 100 + minor * 10 + patch);
            // The about box still names the module of a library of another version.
            QCOMPARE(comm.getModuleNameandDescription(),
                     QString(100, QLatin1Char('M')) + QStringLiteral(" Version:7.8.9"));
            QCOMPARE(comm.getDeviceFamilies().isEmpty(), !accepted);
            QCOMPARE(comm.getSlot(), accepted ? 2 : 1);
            comm.cleanupResources();
        }
        if (!accepted) QCOMPARE(calls_("*other*"), 0);  // nothing else was asked, not even the clean-up
        // QVTR_DAL_Cleanup is reached only for an accepted library, once from the explicit
        // clean-up.
        QCOMPARE(calls_("QVTR_DAL_Cleanup"), accepted ? 1 : 0);
    }

    void textsAreCutAndTakenByteForByte() {
        FakeModels m;
        GenericComm comm(m.models(), paths());
        QStringList families = comm.getDeviceFamilies();
        QCOMPARE(families.size(), 2);
        QCOMPARE(families[0], QStringLiteral("FamilyNameOfFortyBytesXXXXXXXX"));
        QCOMPARE(families[1].size(), 4);
        QCOMPARE(families[1].at(3), QChar(0xE9));
        QString part = comm.getDefaultDeviceName(QStringLiteral("Known"));
        QCOMPARE(part.size(), 30);
        QCOMPARE(part.at(4), QChar(0xB5));
    }

    void fftWarningsAreKeptOnceAndRemovedWhenTheyEnd() {
        const int32_t kFailure = -7;  // a code the library does not have: a failure all the same
        // The seven statuses are consumed one per performFFT call, in order.
        const int32_t script[] = {QVTR_API_WARN_FFT_UNDETECTABLE,
                                  QVTR_API_WARN_FFT_UNDETECTABLE,
                                  QVTR_API_WARN_NOISE_FLOOR_LOW,
                                  QVTR_API_WARN_NOISE_FLOOR_LOW,
                                  QVTR_API_OK,
                                  QVTR_API_OK,
                                  kFailure};
        // The seven statuses must be queued before the binding runs its first FFT.
        statuses_(script, 7);
        FakeModels m;
        GenericComm comm(m.models(), paths());
        // An unrelated message is added first, so the test can show that warning removal leaves
        // other text in place.
        m.errors.append(QStringLiteral("Other\n"));
        QVERIFY(comm.performFFT());
        QVERIFY(comm.performFFT());
        // Two undetectable-frequency statuses in a row leave the warning in the message once.
        QCOMPARE(m.errors.message, QStringLiteral("Other\n") + Errors::kFftUndetectableFrequency);
        QVERIFY(comm.performFFT());
        QVERIFY(comm.performFFT());
        // The noise-floor warning is appended after the first, and also only once.
        QCOMPARE(m.errors.message,
                 QStringLiteral("Other\n") + Errors::kFftUndetectableFrequency + Errors::kNoiseFloorTooLow);
        // The first OK removes both warnings but keeps "Other\n", so hasMessage stays true.
        QVERIFY(comm.performFFT());
        QCOMPARE(m.errors.message, QStringLiteral("Other\n"));
        QVERIFY(m.errors.hasMessage);  // something else is still there
        m.errors.message.clear();
        // With the message emptied by hand, the next OK clears the flag.
        QVERIFY(comm.performFFT());
        QVERIFY(!m.errors.hasMessage);
        m.errors.append(Errors::kNoiseFloorTooLow);
        // The unknown code -7 makes performFFT return false and leaves the message as it was.
        QVERIFY(!comm.performFFT());  // an error leaves the messages alone
        QCOMPARE(m.errors.message, Errors::kNoiseFloorTooLow);
    }

    void aFailedListKeepsThePublishedResult() {
        FakeModels m;
        GenericComm comm(m.models(), paths());
        // Four harmonics give a complete result, published as the working copy.
        set_("harmonic_count", 4);
        QVERIFY(comm.dllComm.fillFFT());
        QCOMPARE(&comm.getFFT(), &comm.dllComm.workingFft());
        QCOMPARE(comm.getFFT().harmonicsFreq, (std::vector<double>{1000, 1001, 1002, 1003}));
        QCOMPARE(comm.getFFT().inputPSD.size(), std::size_t{2048});
        QCOMPARE(comm.getFFT().inputPSD[3], 3.0);
        QCOMPARE(comm.getFFT().sinad, 70.0);
        QCOMPARE(comm.getFFT().offset, -3.25);
        QCOMPARE(comm.getFFT().fundFreq, 12.345);

        set_("noise_psd_fails", 1);
        set_("harmonic_count", 6);
        // When the noise PSD query fails mid-fill, getFFT switches to the published copy and keeps
        // the last complete 4 harmonics. The working copy already holds the partial 6.
        QVERIFY(!comm.dllComm.fillFFT());
        QCOMPARE(&comm.getFFT(), &comm.dllComm.publishedFft());
        QCOMPARE(comm.getFFT().harmonicsFreq.size(), std::size_t{4});
        QCOMPARE(comm.dllComm.workingFft().harmonicsFreq.size(), std::size_t{6});

        set_("noise_psd_fails", 0);
        // The next complete fill is seen through getFFT again.
        QVERIFY(comm.dllComm.fillFFT());
        QCOMPARE(comm.getFFT().harmonicsFreq.size(), std::size_t{6});
    }

    void shortMetricBlocksAreNotRead() {
        FakeModels m;
        GenericComm comm(m.models(), paths());
        // A metric block of 9 values is too short for the FFT metrics, so sinad keeps its 0.
        set_("fft_metrics_count", 9);
        comm.dllComm.fillFFT();
        QCOMPARE(comm.dllComm.workingFft().sinad, 0.0);
        // A block of 7 values is refused for the INL metrics, while 8 values are read.
        set_("idnl_metrics_count", 7);
        comm.getINLMetrics();
        QCOMPARE(m.inl.maxInl, 0.0);
        set_("idnl_metrics_count", 8);
        comm.getINLMetrics();
        QCOMPARE(m.inl.maxInl, 0.5);
        QCOMPARE(m.inl.maxDnl, 0.25);
        QCOMPARE(m.inl.offset, 2.5);
        QCOMPARE(m.inl.range, 60000);
        QCOMPARE(m.inl.minCode, -30000);
        QCOMPARE(m.inl.maxCode, 30000);
    }

    void curvesOfTheWrongLengthStayZero() {
        FakeModels m;
        GenericComm comm(m.models(), paths());
        comm.fillINL();
        QCOMPARE(m.inl.inl.size(), std::size_t{65536});
        // Index 100000 % 65536 is 34464, which holds 34464 / 100000 = 0.34464.
        QCOMPARE(m.inl.inl[100000 % 65536], (100000 % 65536) / 100000.0);
        // A DNL curve of 1000 points does not match the expected 65536, so all 65536 entries stay
        // 0.
        set_("curve_count", 1000);
        comm.fillDNL();
        QCOMPARE(m.inl.dnl, std::vector<double>(65536, 0.0));
    }

    void failingQueriesGiveTheirDefaults() {
        FakeModels m;
        GenericComm comm(m.models(), paths());
        set_("slot_fails", 1);
        // A failing slot query gives the default slot 1.
        QCOMPARE(comm.getSlot(), 1);
        // While the slot query fails, setSlot fails without calling the library's setter.
        QVERIFY(!comm.setSlot(0));
        QCOMPARE(calls_("QVTR_DAL_SetActiveMikrobusSlot"), 0);
        QCOMPARE(comm.getVref(), 2.5);
        set_("attr_multiplier_fails", 1);
        QCOMPARE(comm.getVref(), 4.096);
        QCOMPARE(calls_("QVTR_DAL_DeviceAttrGetVref"), 1);
        QVERIFY(!comm.getSpiBaudrate().has_value());  // not exported by this library
    }

    void indicesOutsideTheirEnumerationAreFailures() {
        FakeModels m;
        GenericComm comm(m.models(), paths());
        set_("type_id", 1);
        // Type id 1 is the delta-sigma ADC. The out-of-range id 7 falls back to the SAR ADC.
        QCOMPARE(comm.getDeviceType(), DeviceType::mdt_DS_ADC);
        set_("type_id", 7);
        QCOMPARE(comm.getDeviceType(), DeviceType::mdt_SAR_ADC);
        set_("op_mode", 9);
        // Mode 9 is outside the enumeration and reads as dop_unknown.
        QCOMPARE(comm.getOpMode(), OperationMode::dop_unknown);
        // Only the family "Known" gets a default mode. The other two names give dop_unknown.
        QCOMPARE(comm.getDefaultOpMode(QStringLiteral("Known")), OperationMode::dop_fw_acq_spi);
        QCOMPARE(comm.getDefaultOpMode(QStringLiteral("Unknown family")), OperationMode::dop_unknown);
        QCOMPARE(comm.getDefaultOpMode(QStringLiteral("Odd")), OperationMode::dop_unknown);
    }

    void theBoardScanGivesEachBoardItsOwnFlag() {
        FakeModels m;
        GenericComm comm(m.models(), paths());
        // The maps are filled in place: entries already there are kept unless the scan lists the
        // same serial.
        QMap<QString, int> ids{{QStringLiteral("OLD"), 9}};
        QMap<QString, bool> bootloaders;
        QVERIFY(comm.listDevices(ids, bootloaders));
        QCOMPARE(ids.value(QStringLiteral("SN-A")), 3);  // the later id of a repeated serial
        QCOMPARE(ids.value(QStringLiteral("SN-B")), 2);
        QCOMPARE(ids.value(QStringLiteral("OLD")), 9);
        QCOMPARE(bootloaders.value(QStringLiteral("SN-B")), true);
        // A failed bootloader query records false rather than leaving the serial out. A missing
        // entry would read back as the default true.
        QCOMPARE(bootloaders.value(QStringLiteral("SN-A"), true), false);  // its query failed

        // When the scan finds no devices, listDevices returns false and leaves both maps as they
        // were.
        set_("device_ids", 0);
        QMap<QString, int> none{{QStringLiteral("KEEP"), 1}};
        QMap<QString, bool> noFlags;
        QVERIFY(!comm.listDevices(none, noFlags));
        QCOMPARE(none.size(), 1);
        QVERIFY(noFlags.isEmpty());
    }

    // The register controller over the facade, as the program wires it, with a library that may
    // refuse the write while reads still work: a refused write is a failed save, and the read
    // that follows the write still runs.
    void aRefusedRegisterWriteIsAFailedSave_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("taken") << 0;
        QTest::newRow("refused by the bridge") << -204;
        QTest::newRow("acquisition ongoing") << -343;
    }

    void aRefusedRegisterWriteIsAFailedSave() {
        QFETCH(int, status);
        constexpr int kAddress = 0x10;
        set_("write_register_status", status);
        FakeModels m;
        // One writable 8-bit register at 0x10 with one field covering bits 7 to 0, holding 0x5A.
        Device device;
        device.registerAddresses = {kAddress};
        device.registerSizeBits.insert(kAddress, 8);
        device.registerIsWritable.insert(kAddress, true);
        auto field = std::make_shared<BitField>();
        field->msb = 7;
        field->lsb = 0;
        field->registerAddress = kAddress;
        field->value = 0x5A;
        device.fieldsByRegister[kAddress].append(field);
        DeviceBindingAdapter deviceAdapter(device);
        // Built with the real DeviceBindingAdapter rather than the fake device, so the controller
        // and the binding see the same Device.
        GenericComm comm(
            BindingModels{m.settings, deviceAdapter, m.recording, m.errors, m.histogram, m.inl, m.dac, [](bool) {}},
            paths());
        FacadeRegisterAccess chip(comm);
        RegisterController controller(device, chip, m.errors, RegisterHooks{}, {}, {}, {});

        // The save succeeds only when the write is taken.
        QCOMPARE(controller.saveRegister(kAddress), status == 0);
        // Each row makes exactly one write and one read, so a refused write does not skip the
        // read.
        QCOMPARE(calls_("QVTR_DAL_WriteRegister"), 1);
        QCOMPARE(calls_("QVTR_DAL_ReadRegister"), 1);
        // After a taken write, the register reads back 0x5A. After a refused one it stays 0.
        QCOMPARE(chip.read(kAddress), std::optional<std::int64_t>(status == 0 ? 0x5A : 0));
        QVERIFY(!m.errors.hasMessage);
    }

    // The window names as the settings hold them reach the library as its window numbers; the
    // match is exact, and every other text is the Blackman window.
    void fftWindowNamesSelectTheLibraryWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("window");
        QTest::newRow("Rectangular") << QStringLiteral("Rectangular") << QVTR_FW_RECTANGULAR;
        QTest::newRow("Blackman") << QStringLiteral("Blackman") << QVTR_FW_BLACKMAN;
        QTest::newRow("Hamming") << QStringLiteral("Hamming") << QVTR_FW_HAMMING;
        QTest::newRow("Hann") << QStringLiteral("Hann") << QVTR_FW_HANN;
        QTest::newRow("Kaiser") << QStringLiteral("Kaiser") << QVTR_FW_KAISER;
        QTest::newRow("wrong case") << QStringLiteral("kaiser") << QVTR_FW_BLACKMAN;
        QTest::newRow("trailing blank") << QStringLiteral("Hann ") << QVTR_FW_BLACKMAN;
        QTest::newRow("empty") << QString() << QVTR_FW_BLACKMAN;
    }

    void fftWindowNamesSelectTheLibraryWindow() {
        QFETCH(QString, name);
        QFETCH(int, window);
        FakeModels m;
        GenericComm comm(m.models(), paths());
        set_("window", -1);
        m.settings.window = name;
        QVERIFY(comm.setFFTWindow());
        QCOMPARE(number_("window"), window);
    }

    void leakagesGoOutAsTheNearestNumerator() {
        FakeModels m;
        GenericComm comm(m.models(), paths());
        // Both leakages go out over a divisor of 10000. 0.29 becomes 2900, and 1.00005 gives
        // 10000.5, which rounds to the numerator 10001.
        m.settings.spectral = 0.29;
        m.settings.dc = 1.00005;
        QVERIFY(comm.setSpectralLeakage());
        QVERIFY(comm.setDCLeakage());
        QCOMPARE(number_("spectral_numerator"), 2900);
        QCOMPARE(number_("spectral_divisor"), 10000);
        QCOMPARE(number_("dc_numerator"), 10001);
        m.settings.spectral = 1e9;  // does not fit: nothing is passed
        QVERIFY(!comm.setSpectralLeakage());
        // The one call counted is the earlier spectral leakage. The value that does not fit never
        // reached the library.
        QCOMPARE(calls_("QVTR_DAL_FFT_SetSpectralLeakage"), 1);
    }

    // The library writes an accepted acquisition into the buffer until its completion: an offline
    // analysis of the buffer meanwhile would read a page half old and half new.
    void anOfflineAnalysisWaitsForTheAcquisitionWritingTheBuffer() {
        // Checks a single shot and a continuous chunk alike, each against a freshly reset script.
        for (const bool continuous : {false, true}) {
            reset_();
            FakeModels m;
            GenericComm comm(m.models(), paths());
            int completions = 0;
            QCOMPARE(comm.getData(continuous, [&](int, int) { ++completions; }), QVTR_API_OK);
            // While the acquisition is pending, both analyses are refused and the library's
            // calculations are never called.
            QVERIFY(!comm.performFFT());
            QVERIFY(!comm.performHistogram());
            QCOMPARE(calls_("QVTR_DAL_FFT_PerformCalculation"), 0);
            QCOMPARE(calls_("QVTR_DAL_IDNL_PerformHistogramCalculation"), 0);
            complete_(QVTR_API_OK);
            // QTRY_COMPARE spins the event loop until the posted completion arrives.
            QTRY_COMPARE(completions, 1);
            QVERIFY(comm.performFFT());
            QVERIFY(comm.performHistogram());
            QCOMPARE(calls_("QVTR_DAL_FFT_PerformCalculation"), 1);
            QCOMPARE(calls_("QVTR_DAL_IDNL_PerformHistogramCalculation"), 1);
        }
    }

    // Runs the clean-up twice, then lets the destructor run. The library's clean-up must be called
    // only once.
    void theCleanUpRunsOnce() {
        FakeModels m;
        {
            GenericComm comm(m.models(), paths());
            comm.cleanupResources();
            comm.cleanupResources();
            // After the clean-up the binding no longer queries the library, so the families come
            // back empty.
            QVERIFY(comm.getDeviceFamilies().isEmpty());
        }
        // Counted after the scope ends, so a clean-up from the destructor would also show here.
        QCOMPARE(calls_("QVTR_DAL_Cleanup"), 1);
    }
};

QTEST_GUILESS_MAIN(BindingStandInTest)
#include "binding_standin_test.moc"
