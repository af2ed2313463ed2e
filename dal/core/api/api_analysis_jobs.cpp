/*
 * Five helpers back the analysis exports. Each one traces the export name it is given, applies its
 * own guards, then makes one controller analysis call inside WithRoot under that name and returns
 * the controller's code. The AnalysisKind is passed to the controller unchanged. The continuous
 * helper refuses null outputs and lets the controller fill *read and *available. The single-shot
 * pair run CheckHost first, and the posted single-shot start also refuses a negative count, while
 * the chunk pair go straight to the controller.
 */
#include "dal/core/api/api_analysis_jobs.h"

#include "dal/core/api/api_boundary.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/root/device_access.h"

namespace qvtr::api {

int32_t ContinuousAnalysisExport(const char* name, AnalysisKind kind, uint32_t count, uint32_t* read,
                                 int32_t* available) noexcept {
    // Passing the name as the argument of "%s" keeps any percent sign in it from being read as a
    // conversion; the other helpers trace the same way.
    Trace("%s", name);
    if (AnyNull(read, available)) return RefuseNull(name);
    return WithRoot(name, [&](DeviceAccess& root) -> int32_t {
        return root.Ctrl().ContinuousAcqCalculate(kind, count, *read, *available);
    });
}

int32_t ChunkAnalysisExport(const char* name, AnalysisKind kind, uint32_t count) noexcept {
    Trace("%s", name);
    return WithRoot(name, [&](DeviceAccess& root) -> int32_t { return root.Ctrl().ChunkAcqCalculate(kind, count); });
}

int32_t PostChunkAnalysisExport(const char* name, AnalysisKind kind, int32_t count, int32_t user,
                                ResultCallback callback) noexcept {
    Trace("%s", name);
    return WithRoot(name, [&](DeviceAccess& root) -> int32_t {
        return root.Ctrl().PostChunkAnalysisRequest(kind, count, callback, user);
    });
}

int32_t SingleShotAnalysisExport(const char* name, AnalysisKind kind, uint32_t count) noexcept {
    Trace("%s", name);
    return WithRoot(name, [&](DeviceAccess& root) -> int32_t {
        if (int32_t code = CheckHost(root); code != API_OK) return code;
        return root.Ctrl().SingleShotAcqCalculate(kind, count);
    });
}

int32_t StartSingleShotAnalysisExport(const char* name, AnalysisKind kind, int32_t count, int32_t user,
                                      ResultCallback callback) noexcept {
    Trace("%s", name);
    if (count < 0) return RefuseNegative(name, count);
    return WithRoot(name, [&](DeviceAccess& root) -> int32_t {
        if (int32_t code = CheckHost(root); code != API_OK) return code;
        return root.Ctrl().StartSingleShotAnalysisJob(kind, count, callback, user);
    });
}

}  // namespace qvtr::api
