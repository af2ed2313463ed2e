// One queued device request, copied by value into and out of the transmit queue.
#pragma once

#include <cstdint>

namespace qvtr {

class AbstractBridge;

inline constexpr int32_t kRequestPriorityNormal = 3;
inline constexpr int32_t kRequestPriorityUrgent = 4;

// Frees a request's payload; owner is the executing bridge.
using PayloadRelease = void (*)(void* owner, void* payload);
// Completion of a request: its result and the poster's user pointer.
using RequestDone = void (*)(int32_t result, void* user);

struct TxRequest {
    int32_t type = 0;                           // RequestType
    uint32_t id = 0;                            // 0 when posted; given by the queue on acceptance
    int32_t priority = kRequestPriorityNormal;  // larger is served first
    int32_t argument = 0;
    void* payload = nullptr;  // owned by the request
    PayloadRelease payloadRelease = nullptr;
    AbstractBridge* executor = nullptr;
    int32_t executorMode = 0;  // the executor's OperationMode
    RequestDone done = nullptr;
    void* user = nullptr;
};

static_assert(sizeof(void*) != 8 || sizeof(TxRequest) == 64, "a request is a 64-byte record");

}  // namespace qvtr
