// The single-tone FFT family of the C interface: settings, the analysis of caller samples and
// the getters of the engine's fixed-point results.

#include <cstdint>
#include <memory>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/catalog/device_model.h"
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

using qvtr::FFT_SingleTone;
using Frame = qvtr::api::EngineFrame<FFT_SingleTone>;

}  // namespace

// The export name is stringized for the trace, and the expression names the engine getter with no
// arguments. A null out is refused inside the frame, after the trace and the root check.
#define QVTR_FFT_SCALAR(exportName, call)                                                   \
    QVTR_DAL_API ApiErrorCode exportName(int32_t* out) {                                    \
        return Frame::Scalar(#exportName, out, [](FFT_SingleTone& e) { return e.call(); }); \
    }
// The getter fills n with the element count and returns the engine's data pointer. Both are passed
// through unchanged.
#define QVTR_FFT_ARRAY(exportName, call)                                                                          \
    QVTR_DAL_API ApiErrorCode exportName(const int32_t** values, int32_t* count) {                                \
        return Frame::Array(#exportName, values, count, [](FFT_SingleTone& e, int32_t& n) { return e.call(n); }); \
    }

extern "C" {

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetRealOutputValuesMultiplier(int32_t* multiplier) {
    // The multiplier comes from the engine itself, which is the scale the fixed-point FFT results
    // are given in.
    return Frame::Scalar("QVTR_DAL_FFT_GetRealOutputValuesMultiplier", multiplier,
                         [](FFT_SingleTone& e) { return e.GetRealOutputValuesMultiplier(); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_SetActiveWindow(int32_t window) {
    // SetActiveWindow returns nothing, so this export returns API_OK whenever the frame reaches
    // the engine.
    return Frame::With("QVTR_DAL_FFT_SetActiveWindow", [&](FFT_SingleTone& e, qvtr::DeviceAccess&) {
        e.SetActiveWindow(window);
        return ApiErrorCode{qvtr::API_OK};
    });
}

QVTR_FFT_SCALAR(QVTR_DAL_FFT_GetActiveWindow, GetActiveWindow)

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_SetDcLeakage(int32_t value, int32_t divisor) {
    return Frame::With("QVTR_DAL_FFT_SetDcLeakage", [&](FFT_SingleTone& e, qvtr::DeviceAccess&) {
        // The engine's own status is what the caller receives for an invalid value or divisor.
        return ApiErrorCode{e.SetDcLeakage(value, divisor)};
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetDcLeakage(int32_t* value, int32_t multiplier) {
    return Frame::With("QVTR_DAL_FFT_GetDcLeakage", [&](FFT_SingleTone& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        // The null check runs inside With, so without a root the result is API_ERR_INVALID_REQUEST
        // even for a null pointer, and nothing is logged.
        if (value == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        return e.GetDcLeakage(*value, multiplier);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_SetSpectralLeakage(int32_t value, int32_t divisor) {
    return Frame::With("QVTR_DAL_FFT_SetSpectralLeakage", [&](FFT_SingleTone& e, qvtr::DeviceAccess&) {
        return ApiErrorCode{e.SetSpectralLeakage(value, divisor)};
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetSpectralLeakage(int32_t* value, int32_t multiplier) {
    return Frame::With("QVTR_DAL_FFT_GetSpectralLeakage", [&](FFT_SingleTone& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        if (value == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        return e.GetSpectralLeakage(*value, multiplier);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_PerformCalculation(const void* base, uint32_t byteOffset, uint32_t count) {
    return Frame::With("QVTR_DAL_FFT_PerformCalculation",
                       [&](FFT_SingleTone& e, qvtr::DeviceAccess& root) -> ApiErrorCode {
                           if (base == nullptr) return qvtr::API_ERR_INVALID_INPUT;
                           std::shared_ptr<qvtr::DeviceModel> model = root.Catalogue().GetActiveModel();
                           double ksps = 0.0;
                           // With no active model the rate cannot be known, and the call fails
                           // with API_ERR_INVALID_INPUT. A model that cannot give an exact rate
                           // returns its own code.
                           int32_t code = model ? model->GetKspsSampleRateExact(ksps) : qvtr::API_ERR_INVALID_INPUT;
                           if (code != qvtr::API_OK) {
                               qvtr::LogMessage(qvtr::LOG_ERROR, "FFT Single-Tone calculation cannot be performed...");
                               return code;
                           }
                           // The samples start byteOffset bytes past base. The engine reads count
                           // samples at the active part's sample rate.
                           return e.PerformCalculation(ksps, static_cast<const uint8_t*>(base), byteOffset, count);
                       });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetInputSamples(void* base, uint32_t byteOffset, uint32_t count) {
    return Frame::With("QVTR_DAL_FFT_GetInputSamples", [&](FFT_SingleTone& e, qvtr::DeviceAccess&) {
        // The engine's status is returned as it stands.
        return ApiErrorCode{e.GetInputSamples(static_cast<uint8_t*>(base), byteOffset, count)};
    });
}

QVTR_FFT_SCALAR(QVTR_DAL_FFT_GetSndrDb, GetSndrDb)
QVTR_FFT_SCALAR(QVTR_DAL_FFT_GetSnrDb, GetSnrDb)
QVTR_FFT_SCALAR(QVTR_DAL_FFT_GetSfdrDb, GetSfdrDb)
QVTR_FFT_SCALAR(QVTR_DAL_FFT_GetThdDb, GetThdDb)
QVTR_FFT_SCALAR(QVTR_DAL_FFT_GetSignal, GetSignal)
QVTR_FFT_SCALAR(QVTR_DAL_FFT_GetFund, GetFund)
QVTR_FFT_SCALAR(QVTR_DAL_FFT_GetNoiseFloor, GetNoiseFloor)
QVTR_FFT_SCALAR(QVTR_DAL_FFT_GetEnob, GetEnob)

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetOffset(int32_t* integerPart, int32_t* fraction) {
    return Frame::With("QVTR_DAL_FFT_GetOffset", [&](FFT_SingleTone& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        if (integerPart == nullptr || fraction == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        // The offset is returned in two parts, an integer part and a fraction, both filled by the
        // engine.
        e.GetOffset(*integerPart, *fraction);
        return qvtr::API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetMetrics(const FftMetrics** metrics, int32_t* count) {
    return Frame::With("QVTR_DAL_FFT_GetMetrics", [&](FFT_SingleTone& e, qvtr::DeviceAccess&) -> ApiErrorCode {
        if (metrics == nullptr || count == nullptr) return qvtr::API_ERR_INVALID_INPUT;
        int32_t n = 0;
        const int32_t* block = e.GetMetrics(n);
        *metrics = reinterpret_cast<const FftMetrics*>(block);
        *count = n;
        return qvtr::API_OK;
    });
}

// Each of these getters hands back the engine's snapshot pointer and count for that result.
QVTR_FFT_ARRAY(QVTR_DAL_FFT_GetInputPSD, GetInputPSD)
QVTR_FFT_ARRAY(QVTR_DAL_FFT_GetSignalPSD, GetSignalPSD)
QVTR_FFT_ARRAY(QVTR_DAL_FFT_GetHdnDb, GetHdnDb)
QVTR_FFT_ARRAY(QVTR_DAL_FFT_GetNoisePSD, GetNoisePSD)
QVTR_FFT_ARRAY(QVTR_DAL_FFT_GetHarmonicFreq, GetHarmonicFreq)
QVTR_FFT_ARRAY(QVTR_DAL_FFT_GetHarmonicTones, GetHarmonicTones)
QVTR_FFT_ARRAY(QVTR_DAL_FFT_GetFreqSpectrum, GetFreqSpectrum)

// Samples from the board: the newest ring samples, chunk waits and single shots.

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_ContinuousAcqCalculate(uint32_t count, uint32_t* read, int32_t* available) {
    // Board-sample analysis is delegated to the shared job exports, tagged with kSingleTone so
    // that the single-tone engine runs the job.
    return qvtr::api::ContinuousAnalysisExport("QVTR_DAL_FFT_ContinuousAcqCalculate", qvtr::AnalysisKind::kSingleTone,
                                               count, read, available);
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_GetChunkContinuousAcqCalculate(uint32_t count) {
    return qvtr::api::ChunkAnalysisExport("QVTR_DAL_FFT_GetChunkContinuousAcqCalculate",
                                          qvtr::AnalysisKind::kSingleTone, count);
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_DoChunkContinuousAcqCalculate(int32_t count, int32_t userValue,
                                                                     ResultCallback callback) {
    // The signed count, the user value and the callback are passed through unchanged to the posted
    // chunk job.
    return qvtr::api::PostChunkAnalysisExport("QVTR_DAL_FFT_DoChunkContinuousAcqCalculate",
                                              qvtr::AnalysisKind::kSingleTone, count, userValue, callback);
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_SingleShotAcqCalculate(uint32_t count) {
    return qvtr::api::SingleShotAnalysisExport("QVTR_DAL_FFT_SingleShotAcqCalculate", qvtr::AnalysisKind::kSingleTone,
                                               count);
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_FFT_DoSingleShotAcqCalculate(int32_t count, int32_t userValue,
                                                                ResultCallback callback) {
    // The single-shot job is started with the caller's callback and user value. The result reaches
    // the caller through that callback rather than through this return.
    return qvtr::api::StartSingleShotAnalysisExport("QVTR_DAL_FFT_DoSingleShotAcqCalculate",
                                                    qvtr::AnalysisKind::kSingleTone, count, userValue, callback);
}

}  // extern "C"
