// The analysis exports that take their samples from the board: the newest ring samples, chunk
// waits and single shots, shared by the FFT, FFT2 and IDNL families.
#pragma once

#include <cstdint>

#include "dal/core/ctrl/analysis_kind.h"
#include "dal/core/qvtr_dal.h"

namespace qvtr::api {

int32_t ContinuousAnalysisExport(const char* name, AnalysisKind kind, uint32_t count, uint32_t* read,
                                 int32_t* available) noexcept;
int32_t ChunkAnalysisExport(const char* name, AnalysisKind kind, uint32_t count) noexcept;
int32_t PostChunkAnalysisExport(const char* name, AnalysisKind kind, int32_t count, int32_t user,
                                ResultCallback callback) noexcept;
int32_t SingleShotAnalysisExport(const char* name, AnalysisKind kind, uint32_t count) noexcept;
int32_t StartSingleShotAnalysisExport(const char* name, AnalysisKind kind, int32_t count, int32_t user,
                                      ResultCallback callback) noexcept;

}  // namespace qvtr::api
