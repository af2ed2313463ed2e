// A stand-in for the library in start-up tests: every export name with a trivial body that
// refuses the request. The entries the console calls at start-up and at the end are defined with
// their real signatures in stand_in_dal_versions.cpp; their trivial forms here get other names.
// With STAND_IN_DAL_INCOMPLETE two exports are left out altogether.

#include <cstdint>

#define QVTR_DAL_Cleanup StandInTrivial_Cleanup
#define QVTR_DAL_GetAPIVersion StandInTrivial_GetAPIVersion
#define QVTR_DAL_GetAPIDevelVersion StandInTrivial_GetAPIDevelVersion
#define QVTR_DAL_SetLogLevel StandInTrivial_SetLogLevel
#define QVTR_DAL_GetErrorMessage StandInTrivial_GetErrorMessage
#ifdef STAND_IN_DAL_INCOMPLETE
#define QVTR_DAL_FFT_GetSnrDb StandInLeftOut_FFT_GetSnrDb
#endif

#define QVTR_DAL_EXPORT(name) \
    extern "C" int32_t name() { return -300; }
#include "dal/core/qvtr_dal_exports.h"
#undef QVTR_DAL_EXPORT
