// The two-tone FFT family of the C interface: settings and the getters of the engine's fixed-point results.

#include <cstdint>

#include "dal/core/api/api_analysis_jobs.h"
#include "dal/core/api/api_boundary.h"
#include "dal/core/api/api_engine_frame.h"
#include "dal/core/ctrl/analysis_engines.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/qvtr_dal.h"
#include "dal/core/root/device_access.h"
#include "dal/core/root/root_access.h"
#include "dal/core/status/api_error_code.h"

namespace {

using qvtr::FFT_TwoTone;
using Frame = qvtr::api::EngineFrame<FFT_TwoTone>;

}  // namespace

#define QVTR_FFT2_SCALAR(exportName, call)                                               \
    QVTR_DAL_API ApiErrorCode exportName(int32_t* out) {                                 \
        return Frame::Scalar(#exportName, out, [](FFT_TwoTone& e) { return e.call(); }); \
    }
#define QVTR_FFT2_ARRAY(exportName, call)                                                                      \
    QVTR_DAL_API ApiErrorCode exportName(const int32_t** values, int32_t* count) {                             \
        return Frame::Array(#exportName, values, count, [](FFT_TwoTone& e, int32_t& n) { return e.call(n); }); \
    }

extern "C" {

// The same delegation that QVTR_FFT2_SCALAR generates, written out with its literal name.
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetRealOutputValuesMultiplier(int32_t* multiplier) {
    return Frame::Scalar("QVTR_DAL_FFT2_GetRealOutputValuesMultiplier", multiplier,
                         [](FFT_TwoTone& e) { return e.GetRealOutputValuesMultiplier(); });
}

// Any result of SetActiveWindow is dropped and API_OK is reported once the lambda runs, so this
// layer applies no range check to window.
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_SetActiveWindow(int32_t window) {
    return Frame::With("QVTR_DAL_FFT2_SetActiveWindow", [&](FFT_TwoTone& e, qvtr::DeviceAccess&) {
        e.SetActiveWindow(window);
        return ApiErrorCode{qvtr::API_OK};
    });
}

QVTR_FFT2_SCALAR(QVTR_DAL_FFT2_GetActiveWindow, GetActiveWindow)

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_SetDcLeakage(int32_t value, int32_t divisor) {
    // The engine's status for the value and divisor pair becomes the export's result, so a
    // rejection by the engine reaches the caller as its code.
    return Frame::With("QVTR_DAL_FFT2_SetDcLeakage", [&](FFT_TwoTone& e, qvtr::DeviceAccess&) {
        return ApiErrorCode{e.SetDcLeakage(value, divisor)};
    });
}

// Null is refused inside the lambda, so that check is reached only when Frame::With runs it.
// multiplier is an input forwarded with the out reference, not something written back.
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetDcLeakage(int32_t* value, int32_t multiplier) {
    return Frame::With("QVTR_DAL_FFT2_GetDcLeakage", [&](FFT_TwoTone& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        if (value == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        return e.GetDcLeakage(*value, multiplier);
    });
}

// Same shape as QVTR_DAL_FFT2_SetDcLeakage: the engine's status is returned as the export's code.
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_SetSpectralLeakage(int32_t value, int32_t divisor) {
    return Frame::With("QVTR_DAL_FFT2_SetSpectralLeakage", [&](FFT_TwoTone& e, qvtr::DeviceAccess&) {
        return ApiErrorCode{e.SetSpectralLeakage(value, divisor)};
    });
}

// As with the DC leakage getter, value must be non-null and multiplier travels into the engine
// unchanged.
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetSpectralLeakage(int32_t* value, int32_t multiplier) {
    return Frame::With("QVTR_DAL_FFT2_GetSpectralLeakage", [&](FFT_TwoTone& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        if (value == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        return e.GetSpectralLeakage(*value, multiplier);
    });
}

// One-value getters generated by QVTR_FFT2_SCALAR; each fills the caller's int32_t with whatever
// the matching engine getter returns.
QVTR_FFT2_SCALAR(QVTR_DAL_FFT2_GetNoiseFloor, GetNoiseFloor)
QVTR_FFT2_SCALAR(QVTR_DAL_FFT2_GetFund1, GetFund1)
QVTR_FFT2_SCALAR(QVTR_DAL_FFT2_GetFund2, GetFund2)
QVTR_FFT2_SCALAR(QVTR_DAL_FFT2_GetSignal1, GetSignal1)
QVTR_FFT2_SCALAR(QVTR_DAL_FFT2_GetSignal2, GetSignal2)
QVTR_FFT2_SCALAR(QVTR_DAL_FFT2_GetSfdrDb, GetSfdrDb)
QVTR_FFT2_SCALAR(QVTR_DAL_FFT2_GetTimdDb, GetTimdDb)
QVTR_FFT2_SCALAR(QVTR_DAL_FFT2_GetSnr1Db, GetSnr1Db)
QVTR_FFT2_SCALAR(QVTR_DAL_FFT2_GetSnr2Db, GetSnr2Db)

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetOffset(int32_t* integerPart, int32_t* fraction) {
    // Both pointers are checked before the engine is called, so a null fraction also leaves
    // integerPart untouched.
    return Frame::With("QVTR_DAL_FFT2_GetOffset", [&](FFT_TwoTone& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        if (integerPart == nullptr || fraction == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        e.GetOffset(*integerPart, *fraction);
        return qvtr::API_OK;
    });
}

// reinterpret_cast copies nothing: the caller gets the engine's int32_t block viewed as
// Fft2Metrics. That struct must therefore match the block's layout of consecutive int32_t values.
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetMetrics(const Fft2Metrics** metrics, int32_t* count) {
    return Frame::With("QVTR_DAL_FFT2_GetMetrics", [&](FFT_TwoTone& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        if (metrics == nullptr || count == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        // n starts at zero, so *count reads 0 if GetMetrics leaves it unwritten.
        int32_t n = 0;
        const int32_t* block = e.GetMetrics(n);
        *metrics = reinterpret_cast<const Fft2Metrics*>(block);
        *count = n;
        return qvtr::API_OK;
    });
}

// Array getters generated by QVTR_FFT2_ARRAY; each reports a pointer and the element count the
// engine writes into n.
QVTR_FFT2_ARRAY(QVTR_DAL_FFT2_GetInputPSD, GetInputPSD)
QVTR_FFT2_ARRAY(QVTR_DAL_FFT2_GetSignal1PSD, GetSignal1PSD)
QVTR_FFT2_ARRAY(QVTR_DAL_FFT2_GetSignal2PSD, GetSignal2PSD)
QVTR_FFT2_ARRAY(QVTR_DAL_FFT2_GetNoisePSD, GetNoisePSD)
QVTR_FFT2_ARRAY(QVTR_DAL_FFT2_GetImt, GetImt)
QVTR_FFT2_ARRAY(QVTR_DAL_FFT2_GetImfpDb, GetImfpDb)
QVTR_FFT2_ARRAY(QVTR_DAL_FFT2_GetImdnDb, GetImdnDb)
QVTR_FFT2_ARRAY(QVTR_DAL_FFT2_GetFreqSpectrum, GetFreqSpectrum)

// Samples from the board: the newest ring samples, chunk waits and single shots.

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_ContinuousAcqCalculate(uint32_t count, uint32_t* read, int32_t* available) {
    // Continuous form: count goes in, read and available are passed through as outs, and the
    // shared analysis helper does the work for the two-tone kind.
    return qvtr::api::ContinuousAnalysisExport("QVTR_DAL_FFT2_ContinuousAcqCalculate", qvtr::AnalysisKind::kTwoTone,
                                               count, read, available);
}

// Waiting chunk form; only the count and the two-tone kind go to the shared helper.
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_GetChunkContinuousAcqCalculate(uint32_t count) {
    return qvtr::api::ChunkAnalysisExport("QVTR_DAL_FFT2_GetChunkContinuousAcqCalculate", qvtr::AnalysisKind::kTwoTone,
                                          count);
}

// Callback chunk form. count is signed here, and userValue and callback are forwarded together to
// the shared helper.
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_DoChunkContinuousAcqCalculate(int32_t count, int32_t userValue,
                                                                      ResultCallback callback) {
    return qvtr::api::PostChunkAnalysisExport("QVTR_DAL_FFT2_DoChunkContinuousAcqCalculate",
                                              qvtr::AnalysisKind::kTwoTone, count, userValue, callback);
}

// Single-shot form without a callback; count is unsigned, as in the other synchronous exports.
QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_SingleShotAcqCalculate(uint32_t count) {
    return qvtr::api::SingleShotAnalysisExport("QVTR_DAL_FFT2_SingleShotAcqCalculate", qvtr::AnalysisKind::kTwoTone,
                                               count);
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT2_DoSingleShotAcqCalculate(int32_t count, int32_t userValue,
                                                                 ResultCallback callback) {
    // Callback form of the single shot. It matches QVTR_DAL_FFT2_DoChunkContinuousAcqCalculate in
    // its signed count and forwarded userValue.
    return qvtr::api::StartSingleShotAnalysisExport("QVTR_DAL_FFT2_DoSingleShotAcqCalculate",
                                                    qvtr::AnalysisKind::kTwoTone, count, userValue, callback);
}

}  // extern "C"
