// The DAC channel data that callers set and read, kept apart from a running injection: the
// injection's pump thread reads the same tables without a lock of its own.
#pragma once

#include <cstdint>
#include <vector>

namespace qvtr {

class DeviceManager;

// `injectionBusy`: an injection runs or a stopped one still releases. Channels at or above the
// active part's channel count are refused with -301.

// -301 (signal above 1, no such channel, or a frequency beyond 32-bit signed), -400 (not a DAC part), -345 (busy; nothing
// changed), else the model's code.
int32_t DacSetSignalInCodes(DeviceManager& catalog, bool injectionBusy, uint32_t channel, uint32_t signal,
                            uint32_t frequency, int32_t minimumCode, int32_t maximumCode, int32_t dcCode);

// -400, -345 (nothing changed), else the model's code (-301, -252, 0) with the actual rate.
int32_t DacPrepareSignalInjection(DeviceManager& catalog, bool injectionBusy, const uint32_t* channels,
                                  uint32_t count, uint32_t requestedRate, uint32_t& actualRate);

// A copy of the channel's one-period table, owned by the caller: -400, -301 (no such channel), 0.
int32_t DacGetOutputs(DeviceManager& catalog, uint32_t channel, std::vector<int32_t>& codes);

}  // namespace qvtr
