// The DAC channel data that callers set and read, kept apart from a running injection: the
// injection's pump thread reads the same tables without a lock of its own.
#pragma once

#include <cstdint>
#include <vector>

namespace qvtr {

class DeviceManager;

// `injectionBusy`: an injection runs or a stopped one still releases. Channels at or above the
// active part's channel count are refused with API_ERR_INVALID_INPUT.

// API_ERR_INVALID_INPUT (signal above 1, no such channel, or a frequency beyond 32-bit signed),
// API_ERR_NOT_DAC_MODEL (not a DAC part), API_ERR_INJECTION_RUNNING (busy; nothing changed), else the model's
// code.
int32_t DacSetSignalInCodes(DeviceManager& catalogue, bool injectionBusy, uint32_t channel, uint32_t signal,
                            uint32_t frequency, int32_t minimumCode, int32_t maximumCode, int32_t dcCode);

// API_ERR_NOT_DAC_MODEL, API_ERR_INJECTION_RUNNING (nothing changed), else the model's code
// (API_ERR_INVALID_INPUT, API_ERR_ALGORITHM, 0) with the actual rate.
int32_t DacPrepareSignalInjection(DeviceManager& catalogue, bool injectionBusy, const uint32_t* channels,
                                  uint32_t count, uint32_t requestedRate, uint32_t& actualRate);

// A copy of the channel's one-period table, owned by the caller: API_ERR_NOT_DAC_MODEL, API_ERR_INVALID_INPUT
// (no such channel), 0.
int32_t DacGetOutputs(DeviceManager& catalogue, uint32_t channel, std::vector<int32_t>& codes);

}  // namespace qvtr
