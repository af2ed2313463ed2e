// The histogram and INL/DNL family of the C interface: the analyses of caller samples and the
// getters of the engine's fixed-point results.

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

using qvtr::InlDnl;
using Frame = qvtr::api::EngineFrame<InlDnl>;

}  // namespace

#define QVTR_IDNL_SCALAR(exportName, call)                                          \
    QVTR_DAL_API ApiErrorCode exportName(int32_t* out) {                            \
        return Frame::Scalar(#exportName, out, [](InlDnl& e) { return e.call(); }); \
    }
#define QVTR_IDNL_ARRAY(exportName, call)                                                                 \
    QVTR_DAL_API ApiErrorCode exportName(const int32_t** values, int32_t* count) {                        \
        return Frame::Array(#exportName, values, count, [](InlDnl& e, int32_t& n) { return e.call(n); }); \
    }

extern "C" {

// Same delegation as QVTR_IDNL_SCALAR, written with its literal name.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetRealOutputValuesMultiplier(int32_t* multiplier) {
    return Frame::Scalar("QVTR_DAL_IDNL_GetRealOutputValuesMultiplier", multiplier,
                         [](InlDnl& e) { return e.GetRealOutputValuesMultiplier(); });
}

// base is only cast to const bytes, and byteOffset and count are forwarded untouched. Any check of
// these three values is left to the engine, whose status becomes the export's result.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_PerformHistInlDnlCalculation(const void* base, uint32_t byteOffset,
                                                                     uint32_t count) {
    return Frame::With("QVTR_DAL_IDNL_PerformHistInlDnlCalculation", [&](InlDnl& e, qvtr::DeviceAccess&) {
        return ApiErrorCode{e.PerformHistInlDnlCalculation(static_cast<const uint8_t*>(base), byteOffset, count)};
    });
}

// Same inputs as the combined calculation, routed to the engine's histogram-only call.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_PerformHistogramCalculation(const void* base, uint32_t byteOffset,
                                                                    uint32_t count) {
    return Frame::With("QVTR_DAL_IDNL_PerformHistogramCalculation", [&](InlDnl& e, qvtr::DeviceAccess&) {
        return ApiErrorCode{e.PerformHistogramCalculation(static_cast<const uint8_t*>(base), byteOffset, count)};
    });
}

// Takes no samples, so what it computes depends on the state that earlier calls left in the
// engine.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_CalculateInlDnlOnLastHist(void) {
    return Frame::With("QVTR_DAL_IDNL_CalculateInlDnlOnLastHist",
                       [&](InlDnl& e, qvtr::DeviceAccess&) { return ApiErrorCode{e.CalculateInlDnlOnLastHist()}; });
}

// The one call in this family that casts base to writable bytes, so the engine may write into the
// caller's memory given by base, byteOffset and count.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetInputSamples(void* base, uint32_t byteOffset, uint32_t count) {
    return Frame::With("QVTR_DAL_IDNL_GetInputSamples", [&](InlDnl& e, qvtr::DeviceAccess&) {
        return ApiErrorCode{e.GetInputSamples(static_cast<uint8_t*>(base), byteOffset, count)};
    });
}

// One-value getters from QVTR_IDNL_SCALAR; each fills the caller's int32_t with the matching
// engine getter's return value.
QVTR_IDNL_SCALAR(QVTR_DAL_IDNL_GetHistDin, GetHistDin)
QVTR_IDNL_SCALAR(QVTR_DAL_IDNL_GetHistMinCode, GetHistMinCode)
QVTR_IDNL_SCALAR(QVTR_DAL_IDNL_GetHistMaxCode, GetHistMaxCode)
QVTR_IDNL_SCALAR(QVTR_DAL_IDNL_GetHistDataRange, GetHistDataRange)
QVTR_IDNL_SCALAR(QVTR_DAL_IDNL_GetErrorCode, GetErrorCode)
QVTR_IDNL_SCALAR(QVTR_DAL_IDNL_GetMaxInl, GetMaxInl)
QVTR_IDNL_SCALAR(QVTR_DAL_IDNL_GetMaxDnl, GetMaxDnl)
QVTR_IDNL_SCALAR(QVTR_DAL_IDNL_GetLoading, GetLoading)
QVTR_IDNL_SCALAR(QVTR_DAL_IDNL_GetDataRange, GetDataRange)
QVTR_IDNL_SCALAR(QVTR_DAL_IDNL_GetMinCode, GetMinCode)
QVTR_IDNL_SCALAR(QVTR_DAL_IDNL_GetMaxCode, GetMaxCode)

QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetHistOffset(int32_t* integerPart, int32_t* fraction) {
    // Both outs are checked first, so a null fraction leaves integerPart unwritten as well.
    return Frame::With("QVTR_DAL_IDNL_GetHistOffset", [&](InlDnl& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        if (integerPart == nullptr || fraction == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        e.GetHistOffset(*integerPart, *fraction);
        return qvtr::API_OK;
    });
}

// Same pair check as QVTR_DAL_IDNL_GetHistOffset, applied to the engine's GetOffsetIdeal.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetOffsetIdeal(int32_t* integerPart, int32_t* fraction) {
    return Frame::With("QVTR_DAL_IDNL_GetOffsetIdeal", [&](InlDnl& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        if (integerPart == nullptr || fraction == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        e.GetOffsetIdeal(*integerPart, *fraction);
        return qvtr::API_OK;
    });
}

// All three outs are checked before the engine is called, and one count is returned for both
// arrays.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetHistogram(const int32_t** codes, const int32_t** counts, int32_t* count) {
    return Frame::With("QVTR_DAL_IDNL_GetHistogram", [&](InlDnl& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        if (codes == nullptr || counts == nullptr || count == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        // The locals start at null and zero, so the caller receives those values if GetHistogram
        // leaves them unset.
        const int32_t* c = nullptr;
        const int32_t* k = nullptr;
        int32_t n = 0;
        e.GetHistogram(c, k, n);
        *codes = c;
        *counts = k;
        *count = n;
        return qvtr::API_OK;
    });
}

// The engine's int32_t block is reinterpreted in place as IdnlMetrics, so that struct must lay out
// as consecutive int32_t values. count is whatever the engine wrote into n, or zero if it wrote
// nothing.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetMetrics(const IdnlMetrics** metrics, int32_t* count) {
    return Frame::With("QVTR_DAL_IDNL_GetMetrics", [&](InlDnl& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        if (metrics == nullptr || count == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        int32_t n = 0;
        const int32_t* block = e.GetMetrics(n);
        *metrics = reinterpret_cast<const IdnlMetrics*>(block);
        *count = n;
        return qvtr::API_OK;
    });
}

// Array getters from QVTR_IDNL_ARRAY for the INL and DNL arrays; each reports the count the engine
// writes into n.
QVTR_IDNL_ARRAY(QVTR_DAL_IDNL_GetInl, GetInl)
QVTR_IDNL_ARRAY(QVTR_DAL_IDNL_GetDnl, GetDnl)

// Samples from the board: the newest ring samples, chunk waits and single shots.

QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_ContAcqCalculateHistInlDnl(uint32_t count, uint32_t* read, int32_t* available) {
    // Continuous form for the INL/DNL kind; read and available go to the shared helper as outs.
    return qvtr::api::ContinuousAnalysisExport("QVTR_DAL_IDNL_ContAcqCalculateHistInlDnl", qvtr::AnalysisKind::kInlDnl,
                                               count, read, available);
}

// Same continuous form, with kHistogram passed as the kind instead of kInlDnl.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_ContAcqCalculateHistogram(uint32_t count, uint32_t* read, int32_t* available) {
    return qvtr::api::ContinuousAnalysisExport("QVTR_DAL_IDNL_ContAcqCalculateHistogram",
                                               qvtr::AnalysisKind::kHistogram, count, read, available);
}

// Waiting chunk form for the INL/DNL kind; only the count goes with it.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_GetChunkContinuousAcqCalculate(uint32_t count) {
    return qvtr::api::ChunkAnalysisExport("QVTR_DAL_IDNL_GetChunkContinuousAcqCalculate", qvtr::AnalysisKind::kInlDnl,
                                          count);
}

// Callback chunk form: the count is signed, and userValue travels with callback to the shared
// helper.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_DoChunkContinuousAcqCalculate(int32_t count, int32_t userValue,
                                                                      ResultCallback callback) {
    return qvtr::api::PostChunkAnalysisExport("QVTR_DAL_IDNL_DoChunkContinuousAcqCalculate",
                                              qvtr::AnalysisKind::kInlDnl, count, userValue, callback);
}

// As QVTR_DAL_IDNL_DoChunkContinuousAcqCalculate, with kHistogram in place of kInlDnl.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_DoChunkContinuousAcqHistogram(int32_t count, int32_t userValue,
                                                                      ResultCallback callback) {
    return qvtr::api::PostChunkAnalysisExport("QVTR_DAL_IDNL_DoChunkContinuousAcqHistogram",
                                              qvtr::AnalysisKind::kHistogram, count, userValue, callback);
}

// Single shot without a callback for the INL/DNL kind; the count is unsigned.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_SingleShotAcqCalculateHistogramInlDnl(uint32_t count) {
    return qvtr::api::SingleShotAnalysisExport("QVTR_DAL_IDNL_SingleShotAcqCalculateHistogramInlDnl",
                                               qvtr::AnalysisKind::kInlDnl, count);
}

// Histogram kind of the same synchronous single shot.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_SingleShotAcqCalculateHistogram(uint32_t count) {
    return qvtr::api::SingleShotAnalysisExport("QVTR_DAL_IDNL_SingleShotAcqCalculateHistogram",
                                               qvtr::AnalysisKind::kHistogram, count);
}

// Callback single shot for the INL/DNL kind, with a signed count and userValue forwarded.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogramInlDnl(int32_t count, int32_t userValue,
                                                                                ResultCallback callback) {
    return qvtr::api::StartSingleShotAnalysisExport("QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogramInlDnl",
                                                    qvtr::AnalysisKind::kInlDnl, count, userValue, callback);
}

// Histogram kind of the callback single shot.
QVTR_DAL_API ApiErrorCode QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogram(int32_t count, int32_t userValue,
                                                                          ResultCallback callback) {
    return qvtr::api::StartSingleShotAnalysisExport("QVTR_DAL_IDNL_DoSingleShotAcqCalculateHistogram",
                                                    qvtr::AnalysisKind::kHistogram, count, userValue, callback);
}

}  // extern "C"
