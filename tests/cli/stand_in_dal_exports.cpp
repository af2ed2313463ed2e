// A stand-in for the library in start-up tests: every export name with a trivial body that
// refuses the request. The entries the console calls at start-up and at the end are defined with
// their real signatures in stand_in_dal_versions.cpp, those of the acquisitions in
// stand_in_dal_acquisition.cpp; their trivial forms here get other names.
// With STAND_IN_DAL_INCOMPLETE two exports are left out altogether.

#include <cstdint>

#define QVTR_DAL_Cleanup StandInTrivial_Cleanup
#define QVTR_DAL_GetAPIVersion StandInTrivial_GetAPIVersion
#define QVTR_DAL_GetAPIDevelVersion StandInTrivial_GetAPIDevelVersion
#define QVTR_DAL_SetLogLevel StandInTrivial_SetLogLevel
#define QVTR_DAL_GetErrorMessage StandInTrivial_GetErrorMessage
#define QVTR_DAL_HostGetConnectionStatus StandInTrivial_HostGetConnectionStatus
#define QVTR_DAL_DeviceGetConnectionStatus StandInTrivial_DeviceGetConnectionStatus
#define QVTR_DAL_StartContinuousAcquisition StandInTrivial_StartContinuousAcquisition
#define QVTR_DAL_StopContinuousAcquisition StandInTrivial_StopContinuousAcquisition
#define QVTR_DAL_GetRingAvailableSamples StandInTrivial_GetRingAvailableSamples
#define QVTR_DAL_GetDeviceOpMode StandInTrivial_GetDeviceOpMode
#define QVTR_DAL_GetSingleShotAcquisition StandInTrivial_GetSingleShotAcquisition
#ifdef STAND_IN_DAL_INCOMPLETE
#define QVTR_DAL_FFT_GetSnrDb StandInLeftOut_FFT_GetSnrDb
#endif

#define QVTR_DAL_EXPORT(name) \
    extern "C" int32_t name() { return -300; }
#include "dal/core/qvtr_dal_exports.h"
#undef QVTR_DAL_EXPORT
