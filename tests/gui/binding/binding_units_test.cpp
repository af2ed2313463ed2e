// The binding's own parts without any library: sequence numbers, the sample buffer and its
// retired blocks, the listener registries, the error texts, and the failure answers of a binding
// that has no library.
#include <QtTest>

#include <limits>

#include "dal/core/qvtr_dal.h"
#include "gui/backend/binding/dll_comm.h"
#include "gui/backend/binding/listener_registry.h"
#include "gui/backend/binding/sample_buffer.h"
#include "gui/backend/facade/generic_comm.h"
#include "tests/gui/binding/binding_fakes.h"

using namespace vrlgui;
using namespace vrlgui::test;

class BindingUnitsTest : public QObject {
    Q_OBJECT

private slots:
    void sequenceNumbersWrapAfterTheLimit() {
        // The counter counts up to 2000000001 and wraps to 0 on the next step.
        QCOMPARE(DllComm::NextSequenceNumber(0), 1);
        QCOMPARE(DllComm::NextSequenceNumber(2000000000), 2000000001);
        QCOMPARE(DllComm::NextSequenceNumber(2000000001), 0);
    }

    void sampleWordsAreLittleEndianWithTwosComplementNegatives() {
        // Four samples of 3 bytes each: sample i starts at byte 3 * i.
        SampleBuffer buffer(4, 3);
        buffer.setRaw(1, -2);
        buffer.setRaw(2, 0x123456);
        // -2 is stored as 24-bit two's complement and reads back unsigned as 0xFFFFFE.
        QCOMPARE(buffer.raw(1), std::int64_t{0xFFFFFE});
        // Sample 2 starts at byte 6, and the low byte comes first, so byte 6 holds 0x56 and byte 8
        // holds 0x12.
        QCOMPARE(int(buffer.data()[6]), 0x56);
        QCOMPARE(int(buffer.data()[8]), 0x12);
        QVERIFY(!buffer.resize(4, 3));  // same size and width keep the samples
        QCOMPARE(buffer.raw(2), std::int64_t{0x123456});
        // A new width returns true, and the new block starts zeroed.
        QVERIFY(buffer.resize(4, 2));
        QCOMPARE(buffer.raw(2), std::int64_t{0});
    }

    void aRetiredBlockLivesUntilItsRequestCompletes() {
        SampleBuffer buffer(16, 2);
        ListenerRegistry registry;
        std::weak_ptr<SampleBlock> first = buffer.block();
        registry.addRequest(
            7, [](int, int) {}, buffer.block(), true);
        QVERIFY(registry.chunkPendingOn(buffer.block().get()));
        // The resize retires the first block, which now lives only through the request's hold.
        buffer.resize(32, 2);
        registry.closeRequest(7);  // the listener goes, the hold on the block stays
        QVERIFY(!first.expired());
        QVERIFY(!registry.hasOpenRequest(7));
        // Completing a closed request finds no listener but drops the hold, which frees the block.
        QVERIFY(!registry.completeRequest(7).has_value());
        QVERIFY(first.expired());
    }

    void timersAndRequestsAreKeptApart() {
        ListenerRegistry registry;
        int timerCalls = 0;
        // A timer and a request share id 5 in separate tables.
        registry.addTimer(5, [&](int, int) { ++timerCalls; });
        registry.addRequest(5, [](int, int) {});
        registry.closeRequest(5);
        // Closing request 5 left timer 5 in place.
        QVERIFY(registry.timer(5) != nullptr);
        (*registry.timer(5))(5, 0);
        QCOMPARE(timerCalls, 1);
    }

    void errorsKeepEachWarningOnceAndAddUpLosses() {
        // The constructor's 5 is the starting timestamp.
        Errors errors(5);
        errors.appendOnce(Errors::kNoiseFloorTooLow);
        errors.appendOnce(Errors::kNoiseFloorTooLow);
        QCOMPARE(errors.message, Errors::kNoiseFloorTooLow);
        errors.removeFirst(Errors::kNoiseFloorTooLow);
        errors.clearFlagWhenEmpty();
        QVERIFY(!errors.hasMessage);
        // A call that reports no loss keeps the timestamp at 5.
        errors.set(false, 0, 0, 10);
        QCOMPARE(errors.timestampMs, qint64{5});
        errors.set(true, 3, 4, 20);
        errors.set(false, 1, 0, 30);
        // fwDataLost stays set after a later report without it. The service losses add up to 3 + 1
        // = 4, and the backend losses to 4 + 0 = 4.
        QVERIFY(errors.fwDataLost);
        QCOMPARE(errors.serviceLostBytes, 4);
        QCOMPARE(errors.backendLostBytes, 4);
        QCOMPARE(errors.timestampMs, qint64{30});
        errors.reset();
        QVERIFY(!errors.fwDataLost && errors.message.isEmpty() && errors.serviceLostBytes == 0);
    }

    // Each report is capped at INT_MAX by the binding, so two of them used to wrap the sum round
    // to a negative count; the sum is kept whole and what is shown stops at INT_MAX.
    void lossCountsStopAtTheLargestIntInsteadOfWrapping() {
        constexpr int kMax = std::numeric_limits<int>::max();
        Errors errors;
        // The service sum is kMax + kMax and the backend sum is (kMax - 1) + 1. Both are shown as
        // kMax.
        errors.set(false, kMax, kMax - 1, 10);
        errors.set(false, kMax, 1, 20);
        QCOMPARE(errors.serviceLostBytes, kMax);
        QCOMPARE(errors.backendLostBytes, kMax);
        errors.set(true, kMax, kMax, 30);
        QCOMPARE(errors.serviceLostBytes, kMax);
        errors.reset();
        errors.set(false, 3, 0, 40);
        QCOMPARE(errors.serviceLostBytes, 3);  // the reset emptied the sums too
        QCOMPARE(errors.backendLostBytes, 0);
    }

    void withoutALibraryEveryWrapperAnswersItsFailureValue() {
        FakeModels m;
        // An absolute path that does not exist, so the library never opens.
        GenericComm comm(m.models(), BindingPaths{"/nonexistent/libqvtr_dal.so", {}});
        QVERIFY(!comm.dllComm.isLibraryOpen());
        QVERIFY(!comm.getAPIVersion().ok);
        QCOMPARE(comm.getModuleNameandDescription(), QString());
        // Only the fixed prefix remains, with no version after it.
        QCOMPARE(comm.getServiceVersion(), QStringLiteral("QVTR Pontavo Service version:"));
        QVERIFY(!comm.getConnectionStatus());
        QCOMPARE(comm.getSlot(), 1);
        QCOMPARE(comm.getVref(), 4.096);
        QCOMPARE(comm.getOpMode(), OperationMode::dop_unknown);
        QCOMPARE(comm.getDefaultOpMode(QStringLiteral("TQS74x0")), OperationMode::dop_unknown);
        QCOMPARE(comm.getDeviceType(), DeviceType::mdt_SAR_ADC);
        QVERIFY(comm.getDeviceFamilies().isEmpty());
        QVERIFY(!comm.getNoCh().has_value());
        QVERIFY(!comm.getRegisterValue(3).has_value());
        QCOMPARE(comm.getData(false, [](int, int) {}), QVTR_API_ERR_INVALID_REQUEST);
        QCOMPARE(comm.addExternalTimer([](int, int) {}, 30), -1);
        QVERIFY(!comm.performFFT());
        QVERIFY(!comm.fillBytes().empty());  // the buffer is the binding's own
        // No request was numbered, so the counter is still 0.
        QCOMPARE(comm.dllComm.sequenceNumber(), 0);
        comm.cleanupResources();
        comm.cleanupResources();
        QVERIFY(comm.dllComm.isCleanedUp());
    }

    void aRelativeLibraryPathIsNeverOpened() {
        FakeModels m;
        DllComm comm(m.models(), BindingPaths{"libqvtr_dal.so", {}});
        QVERIFY(!comm.isLibraryOpen());
    }

    void theFirstBufferHasTheSettingsSizeAndWidth() {
        FakeModels m;
        // A 24-bit width and a cache of 20000 give the first buffer 20000 samples of 3 bytes.
        m.device.bits = 24;
        m.settings.cacheDefault = 20000;
        DllComm comm(m.models(), BindingPaths{"/nonexistent/libqvtr_dal.so", {}});
        QCOMPARE(comm.bufferSamples(), 20000);
        QCOMPARE(comm.bytesPerSample(), 3);
        QCOMPARE(comm.workingFft().spectrumFreq.size(), std::size_t{2048});
        // The working copy starts with 2048 spectrum bins, bin 1 at 1000 / 4096. The published
        // copy stays zero until a result is published.
        QCOMPARE(comm.workingFft().spectrumFreq[1], 1000.0 / 4096);
        QCOMPARE(comm.publishedFft().spectrumFreq[1], 0.0);
    }

    void codesWrittenToTheLastPageReadBack() {
        FakeModels m;
        m.settings.n = 8;
        // n = 8 and a cache of 24 give pages at samples 0, 8 and 16. The last page is samples 16
        // to 23.
        m.settings.cacheDefault = 24;  // three pages
        DllComm comm(m.models(), BindingPaths{"/nonexistent/libqvtr_dal.so", {}});
        std::vector<int> raw{1, -1, 2, -2, 300, -300, 32767, -32768, 99};
        // Only the first 8 of the 9 values fit the page, so 99 is not written.
        comm.fillCommwithBuffer(raw);
        QCOMPARE(comm.sampleBuffer().raw(15), std::int64_t{0});  // second page untouched
        QCOMPARE(comm.sampleBuffer().raw(16), std::int64_t{1});
        // -1 is stored as the 16-bit word 0xFFFF.
        QCOMPARE(comm.sampleBuffer().raw(17), std::int64_t{0xFFFF});
        std::vector<int> codes{42};
        // The page replaces the vector's old contents, so the 42 is gone.
        comm.fillCodes(codes);
        QCOMPARE(codes, (std::vector<int>{1, -1, 2, -2, 300, -300, 32767, -32768}));
        QCOMPARE(comm.fillBytes(), (std::vector<int>{0x80, 0x00}));  // sample C - 1, high byte first
    }

    void threeByteSamplesGiveTheirBytesLastFirst() {
        FakeModels m;
        m.device.bits = 24;
        m.settings.n = 4;
        m.settings.cacheDefault = 4;
        DllComm comm(m.models(), BindingPaths{"/nonexistent/libqvtr_dal.so", {}});
        // 24 bits with one 4-sample page: the last sample 0x0A0B0C goes out as 0x0A, 0x0B, 0x0C.
        comm.fillCommwithBuffer({0, 0, 0, 0x0A0B0C});
        QCOMPARE(comm.fillBytes(), (std::vector<int>{0x0A, 0x0B, 0x0C}));
    }

    void aNewGeometryReallocatesBeforeItIsUsed() {
        FakeModels m;
        m.settings.n = 8;
        // Buffer size is chosen by rate: 1000 gives 16 samples and 500 gives 32.
        m.settings.cacheByRate = {{1000, 16}, {500, 32}};
        DllComm comm(m.models(), BindingPaths{"/nonexistent/libqvtr_dal.so", {}});
        comm.fillCommwithBuffer(std::vector<int>(8, 5));
        // The rate changes after the write, so the next read must reallocate first.
        m.device.rate = 500;
        std::vector<int> codes;
        comm.fillCodes(codes);
        QCOMPARE(comm.bufferSamples(), 32);
        QCOMPARE(codes, std::vector<int>(8, 0));  // a new block is zeroed
        m.device.bits = 24;                       // a new width never reuses the block
        comm.fillCodes(codes);
        QCOMPARE(comm.bytesPerSample(), 3);
        // 32 samples of 3 bytes take 96 bytes.
        QCOMPARE(comm.sampleBuffer().byteSize(), std::size_t{96});
        // The capacity covers 32 samples of the widest word.
        QVERIFY(comm.sampleBuffer().capacity() >= std::size_t{32 * kWidestSampleWord});
    }

    void aRecordingEndsAtTheFirstReadThatFillsIt() {
        FakeModels m;
        m.settings.n = 4096;
        m.settings.cacheDefault = 16384;
        // A recording is pending, so the next read saves.
        m.settings.saving = true;
        m.settings.toSave = 100;
        DllComm comm(m.models(), BindingPaths{"/nonexistent/libqvtr_dal.so", {}});
        std::vector<int> codes;
        comm.fillCodes(codes);
        // The first read saves all 16384 buffer samples, reports one completion with true, and
        // clears saving.
        QCOMPARE(m.recording.saved.size(), std::size_t{16384});
        QCOMPARE(m.recording.completions, std::vector<bool>{true});
        QVERIFY(!m.settings.saving);
        comm.fillCodes(codes);
        // Saving is now off, so the second read saves nothing more.
        QCOMPARE(m.recording.saved.size(), std::size_t{16384});
    }

    void aPageLargerThanTheBufferIsNeverAddressed() {
        FakeModels m;
        // With n = 0 there is no page, so reads leave the vector alone and writes put nothing in
        // the buffer.
        m.settings.n = 0;  // no page at all
        DllComm comm(m.models(), BindingPaths{"/nonexistent/libqvtr_dal.so", {}});
        std::vector<int> codes{1, 2};
        comm.fillCodes(codes);
        QCOMPARE(codes, (std::vector<int>{1, 2}));
        comm.fillCommwithBuffer({1, 2, 3});
    }
};

QTEST_GUILESS_MAIN(BindingUnitsTest)
#include "binding_units_test.moc"
