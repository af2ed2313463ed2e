/* Compiled as C only: the public header must stay plain C, and every listed export must be
 * declared there. */
#include "dal/core/qvtr_dal.h"

#define QVTR_DAL_EXPORT(name) +(sizeof(&name) > 0)
enum {
    kListedExports = 0
#include "dal/core/qvtr_dal_exports.h"
};
#undef QVTR_DAL_EXPORT

#if defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(kListedExports == QVTR_DAL_EXPORT_COUNT, "the export list holds every export");
#endif

/* Typical use from C: out-values, records by value, library-owned arrays. */
int QvtrDalHeaderCheck(void);
int QvtrDalHeaderCheck(void) {
    BoardConfig config = {QVTR_DOP_MCU_SIM, 9, QVTR_MCU_SIM_S1SINE};
    const GapRecord* gaps = 0;
    const char* const* families = 0;
    bool connected = false;
    ApiErrorCode (*setConfig)(BoardConfig) = QVTR_DAL_SetBoardConfig;
    ApiErrorCode (*getGaps)(const GapRecord**, int32_t*) = QVTR_DAL_GetLastAcquisitionDetailedGapsReport;
    ApiErrorCode (*getFamilies)(const char* const**, int32_t*) = QVTR_DAL_DeviceGetSupportedFamilies;
    ApiErrorCode (*hostStatus)(bool*, const char**) = QVTR_DAL_HostGetConnectionStatus;
    (void)setConfig;
    (void)getGaps;
    (void)getFamilies;
    (void)hostStatus;
    return (int)(sizeof config + sizeof gaps + sizeof families + sizeof connected) + kListedExports;
}
