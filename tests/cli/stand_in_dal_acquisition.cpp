// The stand-in's connection and acquisitions: always connected to board 1 in generic SPI mode,
// and every ring read while the continuous acquisition runs brings the 16-bit codes 1 and -2.
// Starts and stops are announced on standard output. A single shot waits until the file that
// STAND_IN_DAL_SINGLE_SHOT_RELEASE names exists (at most a minute) and then fails without
// writing a sample, so tests can look at the console while the shot is under way; a continuous
// acquisition's start waits in the same way for STAND_IN_DAL_CAQ_START_RELEASE and then starts,
// and with STAND_IN_DAL_RING_READ_RELEASE the second ring read waits, once the first one's
// samples are the console's to write. With STAND_IN_DAL_RING_SAMPLES every ring read brings that
// many samples (an even number; the codes 1 and -2 in turn, at most what the read takes), so the
// console's recording writes all the time; the first says so on standard error with its process.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "dal/core/qvtr_dal.h"
#include "platform/process.h"

namespace {

std::atomic<bool> g_running{false};  // the console reads it from its timer thread too
std::atomic<int> g_ringReads{0};

void Announce(const char* call) {
    std::printf("stand-in: %s\n", call);
    std::fflush(stdout);
}

// On standard error, unbuffered: this line never flushes the console's own output for it.
void AnnounceWait(const char* call) {
    std::fprintf(stderr, "stand-in: %s waits in process %ld\n", call, vrl::platform::CurrentProcessId());
}

void WaitForRelease(const char* path) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        std::error_code ignored;
        if (std::filesystem::exists(path, ignored)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

extern "C" {

ApiErrorCode QVTR_DAL_GetDeviceOpMode(int32_t* mode) {
    *mode = QVTR_DOP_GEN_SPI;
    return 0;
}

ApiErrorCode QVTR_DAL_GetSingleShotAcquisition(void*, uint32_t count) {
    const char* release = std::getenv("STAND_IN_DAL_SINGLE_SHOT_RELEASE");
    if (release == nullptr) return -300;
    AnnounceWait(("QVTR_DAL_GetSingleShotAcquisition(" + std::to_string(count) + ")").c_str());
    WaitForRelease(release);
    return -300;
}

ApiErrorCode QVTR_DAL_HostGetConnectionStatus(bool* connected, const char** host) {
    *connected = true;
    *host = "127.0.0.1";
    return 0;
}

ApiErrorCode QVTR_DAL_DeviceGetConnectionStatus(bool* connected, int32_t* id, bool* online) {
    *connected = true;
    *id = 1;
    *online = true;
    return 0;
}

ApiErrorCode QVTR_DAL_StartContinuousAcquisition(uint32_t) {
    Announce("QVTR_DAL_StartContinuousAcquisition");
    if (const char* release = std::getenv("STAND_IN_DAL_CAQ_START_RELEASE")) {
        AnnounceWait("QVTR_DAL_StartContinuousAcquisition");
        WaitForRelease(release);
    }
    g_running = true;
    return 0;
}

ApiErrorCode QVTR_DAL_StopContinuousAcquisition(void) {
    Announce("QVTR_DAL_StopContinuousAcquisition");
    return g_running.exchange(false) ? 0 : -330;
}

ApiErrorCode QVTR_DAL_GetRingAvailableSamples(void* buffer, int32_t count, int32_t* read, int32_t* available) {
    *read = 0;
    *available = 0;
    if (!g_running) return -330;
    if (const char* stream = std::getenv("STAND_IN_DAL_RING_SAMPLES")) {
        static std::once_flag announced;
        std::call_once(announced, [] {
            std::fprintf(stderr, "stand-in: QVTR_DAL_GetRingAvailableSamples streams in process %ld\n",
                         vrl::platform::CurrentProcessId());
        });
        const int32_t samples = std::min(count, std::atoi(stream)) / 2 * 2;
        auto* words = static_cast<unsigned char*>(buffer);
        for (int32_t i = 0; i < samples; i += 2) {
            const unsigned char pair[] = {0x01, 0x00, 0xFE, 0xFF};
            std::memcpy(words + static_cast<size_t>(i) * 2, pair, sizeof pair);
        }
        *read = samples;
        return 0;
    }
    if (const char* release = std::getenv("STAND_IN_DAL_RING_READ_RELEASE"); release != nullptr && ++g_ringReads == 2) {
        AnnounceWait("QVTR_DAL_GetRingAvailableSamples");
        WaitForRelease(release);
    }
    if (count < 2) return 0;
    const unsigned char words[] = {0x01, 0x00, 0xFE, 0xFF};
    std::memcpy(buffer, words, sizeof words);
    *read = 2;
    return 0;
}

}  // extern "C"
