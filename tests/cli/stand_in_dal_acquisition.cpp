// The stand-in's connection and continuous acquisition: always connected to board 1, and every
// ring read while the acquisition runs brings the 16-bit codes 1 and -2. Starts and stops are
// announced on standard output.

#include <atomic>
#include <cstdio>
#include <cstring>

#include "dal/core/qvtr_dal.h"

namespace {

std::atomic<bool> g_running{false};  // the console reads it from its timer thread too

void Announce(const char* call) {
    std::printf("stand-in: %s\n", call);
    std::fflush(stdout);
}

}  // namespace

extern "C" {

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
    if (count < 2) return 0;
    const unsigned char words[] = {0x01, 0x00, 0xFE, 0xFF};
    std::memcpy(buffer, words, sizeof words);
    *read = 2;
    return 0;
}

}  // extern "C"
