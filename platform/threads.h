// Sleeps and what the library needs to know about the threads of the process.
#pragma once

#include <cstdint>

namespace vrl::platform {

void SleepMilliseconds(uint32_t ms);

// Names the calling thread for debuggers and process listings (cut to 15 bytes).
void SetCurrentThreadName(const char* name);

// Live threads of this process, or -1 when they cannot be counted.
int CountProcessThreads();

// Marks the calling thread as one that this module (the library, or a program) started, for as
// long as the scope lives; every thread the module starts holds one for its whole run.
class ModuleThreadScope {
public:
    ModuleThreadScope();
    ~ModuleThreadScope();
    ModuleThreadScope(const ModuleThreadScope&) = delete;
    ModuleThreadScope& operator=(const ModuleThreadScope&) = delete;
};

// True on a thread that holds a ModuleThreadScope of this module.
bool IsModuleThread();

}  // namespace vrl::platform
