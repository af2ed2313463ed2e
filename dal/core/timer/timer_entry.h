// One polled software timer of a Timer set.
#pragma once

#include <cstdint>

namespace qvtr {

using TimerCallback = void (*)(uint32_t id, void* user);

struct TimerEntry {
    uint32_t id = 0;      // unique within its timer, at least 1
    uint32_t period = 0;  // milliseconds; 0 fires on every pass
    void* user = nullptr;
    TimerCallback callback = nullptr;  // may be null
    uint32_t lastFire = 0;             // steady clock (ms, low 32 bits) at the end of the last firing
    bool dueOnNextPass = true;         // fires on the next pass: newly added, or re-armed
    bool enabled = true;
    bool inCallback = false;
};

}  // namespace qvtr
