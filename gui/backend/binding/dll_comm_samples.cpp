// The sample buffer: its geometry by the current settings, re-sizing, and the code reads and
// writes on its last page.
#include "gui/backend/binding/dll_comm.h"
#include "gui/backend/binding/dll_comm_internal.h"

namespace vrlgui {

SampleGeometry DllComm::currentGeometry() const {
    SampleGeometry geometry;
    // The buffer length depends on the device's sample rate; a page is one sample count of the
    // settings.
    geometry.bufferSamples = models_.settings.getCacheBufferSize(models_.device.sampleRate());
    geometry.pageSamples = models_.settings.sampleCount();
    geometry.bytesPerSample = models_.settings.getNoBytes();
    return geometry;
}

void DllComm::resetBufferLength(int samples) {
    // A block the library may still write into stays with its request until the completion.
    sampleBuffer_.resize(samples, models_.settings.getNoBytes());
}

void DllComm::bringBufferToSettings() { resetBufferLength(currentGeometry().bufferSamples); }

// The list is left unchanged when the buffer cannot hold the geometry.
void DllComm::fillCodes(std::vector<int>& list) {
    bringBufferToSettings();
    const SampleGeometry geometry = currentGeometry();
    if (!sampleBuffer_.holds(geometry)) return;
    const int b = geometry.bytesPerSample;
    // first is the page's starting sample index: its byte offset divided by the word width.
    const int first = static_cast<int>(geometry.lastPageOffset() / static_cast<std::size_t>(b));
    std::vector<int> page(static_cast<std::size_t>(geometry.pageSamples));
    for (int i = 0; i < geometry.pageSamples; ++i)
        page[static_cast<std::size_t>(i)] = static_cast<int>(sampleBuffer_.raw(first + i));

    // While saving, the whole buffer is appended on each call. Once the saved list holds more than
    // codesToSave entries, it is passed through getCodes, saving is switched off and the result
    // callback is told.
    if (models_.settings.savingCodes()) {
        std::vector<int>& saved = models_.recording.savedCodes();
        const int all = sampleBuffer_.samples();
        saved.reserve(saved.size() + static_cast<std::size_t>(all));
        for (int i = 0; i < all; ++i) saved.push_back(static_cast<int>(sampleBuffer_.raw(i)));
        if (static_cast<long long>(saved.size()) > models_.settings.codesToSave()) {
            models_.device.getCodes(saved);
            models_.settings.setSavingCodes(false);
            models_.recording.saveResultCallback(true);
        }
    }
    models_.device.getCodes(page);
    list = std::move(page);
}

// At most one page is written: extra list entries are ignored, and a shorter list leaves the rest
// of the page as it was.
void DllComm::fillCommwithBuffer(const std::vector<int>& list) {
    bringBufferToSettings();
    const SampleGeometry geometry = currentGeometry();
    if (!sampleBuffer_.holds(geometry)) return;
    const int first = static_cast<int>(geometry.lastPageOffset() / static_cast<std::size_t>(geometry.bytesPerSample));
    const int count = std::min(geometry.pageSamples, static_cast<int>(list.size()));
    for (int i = 0; i < count; ++i) sampleBuffer_.setRaw(first + i, list[static_cast<std::size_t>(i)]);
}

// Returns the bytes of the buffer's last sample word, most significant first. Words are stored low
// byte first, so a 3-byte word stored as 0x56 0x34 0x12 gives {0x12, 0x34, 0x56}. The result is
// empty when the buffer has no samples.
std::vector<int> DllComm::fillBytes() {
    bringBufferToSettings();
    const int b = sampleBuffer_.bytesPerSample();
    const int samples = sampleBuffer_.samples();
    if (samples <= 0) return {};
    const std::uint8_t* last =
        sampleBuffer_.data() + static_cast<std::size_t>(samples - 1) * static_cast<std::size_t>(b);
    std::vector<int> bytes;
    for (int k = b - 1; k >= 0; --k) bytes.push_back(last[k]);
    return bytes;
}

}  // namespace vrlgui
