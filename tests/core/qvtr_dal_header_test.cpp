// The public C header: record layouts as callers read them, and the export list as the console
// binds it (every name declared, returning a status).
#include "dal/core/qvtr_dal.h"

// The export implementations see the public names beside the library's own.
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

template <typename T>
struct ReturnOf;
template <typename R, typename... Args>
struct ReturnOf<R (*)(Args...)> {
    using type = R;
};

// Each listed name must be a declared function returning ApiErrorCode; a missing or misspelt
// declaration stops the build here.
#define QVTR_DAL_EXPORT(name) static_assert(std::is_same_v<ReturnOf<decltype(&name)>::type, ApiErrorCode>, #name);
#include "dal/core/qvtr_dal_exports.h"
#undef QVTR_DAL_EXPORT

static_assert(std::is_same_v<ApiErrorCode, int32_t>);
static_assert(QVTR_LOG_LEVEL_NONE == qvtr::LOG_NONE && QVTR_LOG_LEVEL_ERROR == qvtr::LOG_ERROR &&
              QVTR_LOG_LEVEL_WARNING == qvtr::LOG_WARNING && QVTR_LOG_LEVEL_INFO == qvtr::LOG_INFO &&
              QVTR_LOG_LEVEL_DEBUG == qvtr::LOG_DEBUG);

// The public names and the library's own come from one list, so they cannot drift apart.
#define QVTR_DAL_STATUS(name, value, text)                                                 \
    static_assert(static_cast<int32_t>(QVTR_##name) == static_cast<int32_t>(qvtr::name) && \
                      static_cast<int32_t>(qvtr::name) == (value),                         \
                  #name);
#include "dal/core/qvtr_dal_status.h"
#undef QVTR_DAL_STATUS

const std::vector<std::string>& ListedExports() {
    static const std::vector<std::string> names = {
#define QVTR_DAL_EXPORT(name) #name,
#include "dal/core/qvtr_dal_exports.h"
#undef QVTR_DAL_EXPORT
    };
    return names;
}

TEST(QvtrDalHeader, ExportListHoldsEveryExportOnce) {
    const auto& names = ListedExports();
    EXPECT_EQ(names.size(), 206u);
    EXPECT_EQ(names.size(), static_cast<size_t>(QVTR_DAL_EXPORT_COUNT));
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const auto& name : names) EXPECT_EQ(name.rfind("QVTR_DAL_", 0), 0u) << name;
    // The console's binding table starts and ends with these.
    EXPECT_EQ(names.front(), "QVTR_DAL_Cleanup");
    EXPECT_EQ(names.back(), "QVTR_DAL_DAC_IsInjectionRunning");
}

TEST(QvtrDalHeader, RecordsHaveTheLayoutsCallersIndex) {
    EXPECT_EQ(sizeof(BoardConfig), 12u);
    EXPECT_EQ(offsetof(BoardConfig, operationMode), 0u);
    EXPECT_EQ(offsetof(BoardConfig, sampleRateCode), 4u);
    EXPECT_EQ(offsetof(BoardConfig, mcuSimWaveform), 8u);

    EXPECT_EQ(sizeof(GapRecord), 16u);
    EXPECT_EQ(offsetof(GapRecord, position), 0u);
    EXPECT_EQ(offsetof(GapRecord, serviceDroppedBytes), 4u);
    EXPECT_EQ(offsetof(GapRecord, mcuDroppedFlag), 8u);
    EXPECT_EQ(offsetof(GapRecord, backendDroppedBytes), 12u);

    // Callers read the metric blocks by entry index.
    EXPECT_EQ(sizeof(FftMetrics), 10 * sizeof(int32_t));
    EXPECT_EQ(offsetof(FftMetrics, sinad) / 4, 0u);
    EXPECT_EQ(offsetof(FftMetrics, thd) / 4, 3u);
    EXPECT_EQ(offsetof(FftMetrics, fundamental) / 4, 5u);
    EXPECT_EQ(offsetof(FftMetrics, offsetInteger) / 4, 6u);
    EXPECT_EQ(offsetof(FftMetrics, offsetFraction) / 4, 7u);
    EXPECT_EQ(offsetof(FftMetrics, enob) / 4, 9u);

    EXPECT_EQ(sizeof(Fft2Metrics), 11 * sizeof(int32_t));
    EXPECT_EQ(offsetof(Fft2Metrics, offsetInteger) / 4, 0u);
    EXPECT_EQ(offsetof(Fft2Metrics, noiseFloor) / 4, 2u);
    EXPECT_EQ(offsetof(Fft2Metrics, fund1) / 4, 3u);
    EXPECT_EQ(offsetof(Fft2Metrics, signal2) / 4, 6u);
    EXPECT_EQ(offsetof(Fft2Metrics, timd) / 4, 8u);
    EXPECT_EQ(offsetof(Fft2Metrics, snr2) / 4, 10u);

    EXPECT_EQ(sizeof(IdnlMetrics), 8 * sizeof(int32_t));
    EXPECT_EQ(offsetof(IdnlMetrics, maxInl) / 4, 0u);
    EXPECT_EQ(offsetof(IdnlMetrics, loading) / 4, 2u);
    EXPECT_EQ(offsetof(IdnlMetrics, offsetIdealInteger) / 4, 3u);
    EXPECT_EQ(offsetof(IdnlMetrics, offsetIdealFraction) / 4, 4u);
    EXPECT_EQ(offsetof(IdnlMetrics, dataRange) / 4, 5u);
    EXPECT_EQ(offsetof(IdnlMetrics, maxCode) / 4, 7u);

    EXPECT_EQ(sizeof(bool), 1u);  // boolean out-values are one byte
}

}  // namespace

namespace {

// Codes are never renumbered: callers that stored a number keep reading the same status.
TEST(QvtrDalHeader, StatusNamesKeepTheirNumbers) {
    const struct {
        int32_t named;
        int32_t number;
    } pinned[] = {
        {QVTR_API_OK, 0},
        {QVTR_API_WARN_INACCURATE, -1},
        {QVTR_API_WARN_FFT_UNDETECTABLE, -25},
        {QVTR_API_WARN_NOISE_FLOOR_LOW, -26},
        {QVTR_API_ERR_CONNECTION_ABORTED, -100},
        {QVTR_API_ERR_NO_HOST, -125},
        {QVTR_API_ERR_NO_DEVICE, -126},
        {QVTR_API_ERR_COMM_UNKNOWN, -199},
        {QVTR_API_ERR_SIMILAR_REQUEST, -200},
        {QVTR_API_ERR_INCOMPATIBLE_OPMODE, -204},
        {QVTR_API_ERR_ALGORITHM, -252},
        {QVTR_API_ERR_INVALID_REQUEST, -300},
        {QVTR_API_ERR_INVALID_INPUT, -301},
        {QVTR_API_ERR_PART_NOT_SUPPORTED, -312},
        {QVTR_API_ERR_SAME_OPERATION_RUNNING, -340},
        {QVTR_API_ERR_ACQUISITION_ONGOING, -343},
        {QVTR_API_ERR_FIRMWARE_UPLOAD_FAILED, -352},
        {QVTR_API_ERR_DAC_READBACK_MISMATCH, -402},
        {QVTR_API_ERR_UNKNOWN, -10000},
    };
    static_assert(QVTR_DAL_API_VERSION_MAJOR == 1 && QVTR_DAL_API_VERSION_MINOR == 4);
    for (const auto& code : pinned) EXPECT_EQ(code.named, code.number);
}

TEST(QvtrDalHeader, SuccessTestAcceptsTheWarnings) {
    for (int32_t code : {0, -1, -25, -26}) EXPECT_TRUE(QVTR_API_SUCCEEDED(code)) << code;
    for (int32_t code : {-2, -100, -301, -10000}) EXPECT_FALSE(QVTR_API_SUCCEEDED(code)) << code;
}

}  // namespace
