// The asynchronous requests, their listeners, the external timers and the calls that arrive
// from library threads.
#include <limits>

#include "gui/backend/binding/dll_comm.h"
#include "gui/backend/binding/dll_comm_internal.h"
#include "gui/backend/binding/native_channel.h"

namespace vrlgui {

// Handles a call posted from a library thread once it reaches the UI thread; kind carries the
// NativeCallKind number, and nothing runs once cleanup has happened.
void DllComm::deliver(int kind, int first, int second) {
    if (cleanedUp_) return;
    switch (static_cast<NativeCallKind>(kind)) {
        case NativeCallKind::Request: {
            // For a request, first is the sequence number the library was given and second its
            // result. The entry is taken out before the listener runs, so a second completion for
            // the same number finds nothing. The firmware-upload texts kept under that number are
            // freed only now.
            std::optional<NativeListener> listener = listeners_.completeRequest(first);
            uploadTexts_.remove(first);
            // The optional is empty for an unknown or closed request, and the function inside may
            // itself be empty, so both are checked.
            if (listener && *listener) (*listener)(first, second);
            break;
        }
        case NativeCallKind::Release:
            if (const NativeListener* listener = listeners_.release()) {
                // The listener is copied before the call, so a listener that replaces or closes
                // the release listener does not destroy the function that is running.
                NativeListener call = *listener;
                if (call) call(first, second);
            }
            break;
        case NativeCallKind::Timer:
            if (const NativeListener* listener = listeners_.timer(first)) {
                // Here first is the timer id; the copy guards in the same way against a listener
                // that changes the timer map.
                NativeListener call = *listener;
                if (call) call(first, second);
            }
            break;
    }
}

// Only status 0 registers the listener, under the sequence number already handed to the library;
// the number then advances so the next request gets a fresh one. When holdsBuffer is set, the
// current block's shared pointer is kept, so a later resize (which makes a new block) leaves the
// memory the library writes into alive.
int DllComm::acceptRequest(int status, NativeListener callback, bool holdsBuffer, bool chunk) {
    if (status == 0) {
        listeners_.addRequest(sequenceNumber_, std::move(callback),
                              holdsBuffer ? sampleBuffer_.block() : std::shared_ptr<SampleBlock>(), chunk);
        advanceSequence();
    }
    return status;
}

// Bytes per sample word of the library's active part, which is what it writes: the resolution
// over 8, halves away from zero; 3 when it does not say, so a buffer is never overrun.
int DllComm::libraryBytesPerSample() {
    // Example: 12 bits gives (12+4)/8 = 2 bytes, 20 bits gives 3, and 4 bits gives 1; anything
    // below one byte is raised to 1.
    std::optional<int> bits = getResolution();
    if (!bits) return 3;
    int bytes = (*bits + 4) / 8;
    return bytes < 1 ? 1 : bytes;
}

int DllComm::getData(bool continuous, NativeListener callback) {
    auto chunk = VRL_DAL(QVTR_DAL_DoChunkContinuousAcquisition);
    auto single = VRL_DAL(QVTR_DAL_DoSingleShotAcquisition);
    // Both exports are required even though only one is called, so a missing export fails either
    // mode the same way.
    if (chunk == nullptr || single == nullptr || !channel_) return kNoLibraryStatus;
    if (continuous) {
        // In continuous mode the buffer is not resized, and a second chunk into the same block is
        // refused while one is pending; a single shot sizes the buffer to the settings first.
        if (listeners_.chunkPendingOn(sampleBuffer_.block().get())) return kChunkPendingStatus;
    } else {
        bringBufferToSettings();
    }
    const int count = sampleBuffer_.samples();  // the block has room for them in any word width
    // The sequence number goes in as the user value and comes back as first in deliver.
    int status = continuous ? chunk(sampleBuffer_.data(), count, sequenceNumber_, channel_->requestFunction())
                            : single(sampleBuffer_.data(), static_cast<std::uint32_t>(count), sequenceNumber_,
                                     channel_->requestFunction());
    return acceptRequest(status, std::move(callback), true, continuous);
}

template <typename Export>
int DllComm::requestAnalysis(Export chunk, Export single, bool continuous, int count, bool sizesBuffer,
                             NativeListener callback) {
    if (chunk == nullptr || single == nullptr || !channel_) return kNoLibraryStatus;
    // The buffer is sized before the count is checked, so even a refused single-shot request
    // leaves the buffer matching the settings.
    if (sizesBuffer && !continuous) bringBufferToSettings();
    if (count <= 0) return kInvalidArgumentStatus;
    // Analysis requests hold no block, so pending chunk analyses are those registered with a null
    // block.
    if (continuous && listeners_.analysisChunkPending()) return kChunkPendingStatus;
    int status = (continuous ? chunk : single)(count, sequenceNumber_, channel_->requestFunction());
    // No block is held, because the analysis writes its results elsewhere, not into the sample
    // buffer.
    return acceptRequest(status, std::move(callback), false, continuous);
}

int DllComm::doFFT(bool continuous, NativeListener callback) {
    return requestAnalysis(VRL_DAL(QVTR_DAL_FFT_DoChunkContinuousAcqCalculate),
                           VRL_DAL(QVTR_DAL_FFT_DoSingleShotAcqCalculate), continuous, models_.settings.sampleCount(),
                           true, std::move(callback));
}

// INL uses its own length and does not resize the sample buffer, unlike FFT and the histogram.
int DllComm::doINL(bool continuous, NativeListener callback) {
    return requestAnalysis(VRL_DAL(QVTR_DAL_IDNL_DoChunkContinuousAcqCalculate),
                           VRL_DAL(QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogramInlDnl), continuous,
                           models_.settings.getINLLength(), false, std::move(callback));
}

int DllComm::doHistogram(bool continuous, NativeListener callback) {
    return requestAnalysis(VRL_DAL(QVTR_DAL_IDNL_DoChunkContinuousAcqHistogram),
                           VRL_DAL(QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogram), continuous,
                           models_.settings.sampleCount(), true, std::move(callback));
}

int DllComm::fwUpdate(const QString& serial, const QString& zipFile, NativeListener callback) {
    auto f = VRL_DAL(QVTR_DAL_FirmwareUpload);
    if (f == nullptr || !channel_) return kNoLibraryStatus;
    // The UTF-8 copies are stored under the sequence number until the completion is delivered, so
    // the pointers given to the library stay valid while the upload is pending. The sequence is
    // passed last here, unlike the other requests.
    std::pair<QByteArray, QByteArray> texts{serial.toUtf8(), zipFile.toUtf8()};
    const int sequence = sequenceNumber_;
    int status = f(texts.first.constData(), texts.second.constData(), channel_->requestFunction(), sequence);
    if (status == 0) uploadTexts_.insert(sequence, std::move(texts));
    return acceptRequest(status, std::move(callback), false, false);
}

// A request that holds a block stays registered until its completion; only its listener goes.
void DllComm::deleteListener(int sequence) { listeners_.closeRequest(sequence); }

int DllComm::installCallbackCleanup(NativeListener callback) {
    auto f = VRL_DAL(QVTR_DAL_InstallClbkAcquisitionReleaseDone);
    if (f == nullptr || !channel_) return kNoLibraryStatus;
    // The release listener is single: a later install replaces it, and the install still uses up a
    // sequence number.
    int status = f(channel_->releaseFunction(), sequenceNumber_);
    if (status == 0) {
        listeners_.setRelease(std::move(callback));
        advanceSequence();
    }
    return status;
}

void DllComm::removeCallbackCleanup() { listeners_.closeRelease(); }

int DllComm::addExternalTimer(NativeListener callback, int periodMs) {
    auto start = VRL_DAL(QVTR_DAL_StartExternalTimer);
    // -1 is the refusal value, so any failure, including a non-positive period, returns it.
    if (start == nullptr || !channel_ || periodMs <= 0) return -1;
    std::int32_t id = 0;
    if (start(&id, static_cast<std::uint32_t>(periodMs), channel_->timerFunction(), 0) != 0) return -1;
    // A negative id is stopped straight away and reported as a refusal.
    if (id < 0) {  // an id the program cannot keep apart from a refusal
        if (auto stop = VRL_DAL(QVTR_DAL_StopExternalTimer)) stop(id);
        return -1;
    }
    listeners_.addTimer(id, std::move(callback));
    advanceSequence();
    return id;
}

void DllComm::removeExternalTimer(int id) {
    if (auto f = VRL_DAL(QVTR_DAL_StopExternalTimer)) f(id);
}

// ---- Acquisition ---------------------------------------------------------------------------------

bool DllComm::startContinuousAquisition() {
    auto f = VRL_DAL(QVTR_DAL_StartContinuousAcquisition);
    if (f == nullptr) return false;
    // The buffer is sized to the settings before the acquisition starts, so the later chunk
    // requests, which do not resize, fit the count passed here.
    bringBufferToSettings();
    return f(static_cast<std::uint32_t>(sampleBuffer_.samples())) == 0;
}

bool DllComm::stopContinuousAquisition() {
    auto f = VRL_DAL(QVTR_DAL_StopContinuousAcquisition);
    return f != nullptr && f() == 0;
}

bool DllComm::showBenchmarkResults() {
    auto f = VRL_DAL(QVTR_DAL_ShowBenchmarkResults);
    return f != nullptr && f() == 0;
}

bool DllComm::isContAcq() {
    auto f = VRL_DAL(QVTR_DAL_IsContinuousAcquisition);
    // False covers both a failed query and an acquisition that is not running.
    if (f == nullptr) return false;
    bool running = false;
    return f(&running) == 0 && running;
}

bool DllComm::discardStaleData() {
    auto f = VRL_DAL(QVTR_DAL_DiscardRingBufferStaleData);
    return f != nullptr && f() == 0;
}

bool DllComm::setBackendReport(bool on) {
    auto f = VRL_DAL(QVTR_DAL_ReportBackendDroppedBytes);
    return f != nullptr && f(on ? 1 : 0) == 0;
}

// Returns false, leaving report untouched, when the query fails or nothing was lost.
bool DllComm::getExistGaps(bool accumulated, GapReportStatus& report) {
    auto total = VRL_DAL(QVTR_DAL_GetAccumulatedGapsReport);
    auto last = VRL_DAL(QVTR_DAL_GetLastAcquisitionGapsReport);
    auto f = accumulated ? total : last;
    if (f == nullptr) return false;
    std::uint8_t fwLost = 0;
    std::uint32_t serviceBytes = 0, backendBytes = 0;
    if (f(&fwLost, &serviceBytes, &backendBytes) != 0) return false;
    if (fwLost == 0 && serviceBytes == 0 && backendBytes == 0) return false;
    // Counts above the int range are clamped: 3,000,000,000 lost bytes are reported as
    // 2,147,483,647.
    constexpr auto kMax = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    report.fwDataLost = fwLost != 0;
    report.serviceLostBytes = static_cast<int>(std::min(serviceBytes, kMax));
    report.backendLostBytes = static_cast<int>(std::min(backendBytes, kMax));
    return true;
}

bool DllComm::resetGapReport() {
    auto f = VRL_DAL(QVTR_DAL_ResetAccumulatedGapsReport);
    return f != nullptr && f() == 0;
}

}  // namespace vrlgui
