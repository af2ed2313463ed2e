// How a test scripts the stand-in library: it opens the same file and calls these through
// their names.
#pragma once

#include <cstdint>

extern "C" {
// Everything back to the defaults below, call counts to zero.
using StandInResetFn = void (*)();
// A scripted number: "api_major" 1, "api_minor" 4, "api_patch" 9, "api_fails" 0,
// "type_id" 0, "op_mode" 2, "slot_fails" 0, "attr_multiplier_fails" 0, "noise_psd_fails" 0,
// "fft_metrics_count" 10, "idnl_metrics_count" 8, "curve_count" 65536, "resolution" 16,
// "psd_count" (entries of each spectrum) 2048, "harmonic_count" 6, "device_ids" 3,
// "write_register_status" 0, "host_connected" 1, "device_connected" 1, "device_online" 0,
// "continuous" 0, "known_families" 0 (1: the families are "Known" and "Odd"), "scan_status" 0
// (what the board scan answers). "op_mode" 0 reads as no mode known.
using StandInSetFn = void (*)(const char* key, int32_t value);
// The statuses the next offline FFTs answer, in order, then 0 (up to 16).
using StandInFftStatusesFn = void (*)(const int32_t* statuses, int32_t count);
// Calls of the export of that name; "*other*" counts calls of every export but the three that
// are asked of any library (version, module name, module version).
using StandInCallsFn = int32_t (*)(const char* name);
// Completes every accepted acquisition with that result, through its callback.
using StandInCompleteFn = void (*)(int32_t result);
// A scripted or recorded number ("spectral_numerator", "dc_numerator" after a leakage call).
using StandInNumberFn = int32_t (*)(const char* key);
// A test's function that the stand-in calls while an export runs.
using StandInHookFn = void (*)(void* user);
// Sets the hook that QVTR_DAL_SetKspsSampleRate calls before it answers (none: nothing).
using StandInOnSampleRateFn = void (*)(StandInHookFn hook, void* user);
}
