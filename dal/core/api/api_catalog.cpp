// The catalogue and attribute family of the C interface: families, parts, the active part and
// its static attributes, and the SAR rate-code conversions. None of them needs host or device.

#include <cmath>
#include <cstring>
#include <vector>

#include "dal/core/api/api_boundary.h"
#include "dal/core/catalog/catalog_tables.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/root/device_access.h"

namespace {

using namespace qvtr::api;
using qvtr::DeviceAccess;
using qvtr::DeviceAttr;
using qvtr::DeviceManager;
using qvtr::FamilyEntry;
using qvtr::LogMessage;
using enum qvtr::ApiErrorCode;
using enum qvtr::LogLevel;

// A single snapshot serves every per-family query of QVTR_DAL_DeviceGetSupportedPartNo, so the
// list from one call is replaced by the next call for any family.
ArraySnapshot<const char*> g_partNoSnapshot;

// A part selection swaps the model under every running job; those are refused instead.
ApiErrorCode CheckNothingRunning(DeviceAccess& root) {
    // The checks run in a fixed order: single shot, acquisition, analysis, then injection. Only
    // the first failing code is returned, so a caller with several jobs running sees just the
    // earliest of them.
    if (ApiErrorCode code = root.Ctrl().CheckNoSingleShot(); code != API_OK) return code;
    if (ApiErrorCode code = CheckNoAcquisition(root); code != API_OK) return code;
    if (IsAnalysisRunning(root)) {
        LogMessage(LOG_DEBUG, "Request rejected because an analysis is running");
        return API_ERR_SAME_OPERATION_RUNNING;
    }
    if (root.Ctrl().IsInjectionBusy()) {
        LogMessage(LOG_DEBUG, "Request rejected because signal injection is running");
        return API_ERR_INJECTION_RUNNING;
    }
    return API_OK;
}

// Fills *out from the active part's attributes. A null out is refused before the root is taken.
// With no active attributes the result is API_ERR_INVALID_REQUEST, nothing is logged, and *out is
// left as it was.
template <typename T, typename Read>
ApiErrorCode AttrValue(const char* exportName, T* out, Read read) {
    if (out == nullptr) return RefuseNull(exportName);
    return WithRoot(exportName, [&](DeviceAccess& root) -> ApiErrorCode {
        std::shared_ptr<DeviceAttr> attr = ActiveAttr(root);
        if (attr == nullptr) return API_ERR_INVALID_REQUEST;
        *out = read(*attr);
        return API_OK;
    });
}

}  // namespace

extern "C" {

// ---- Catalogue ---------------------------------------------------------------------------

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceSelectPartNo(const char* partNo) {
    // A null part number is refused before the root is taken, so it is rejected even while the
    // library is not initialized.
    if (partNo == nullptr) return RefuseNull("QVTR_DAL_DeviceSelectPartNo");
    return WithRoot("QVTR_DAL_DeviceSelectPartNo", [&](DeviceAccess& root) -> ApiErrorCode {
        // A selection is refused as long as any job is running, and it is never queued for later.
        if (ApiErrorCode code = CheckNothingRunning(root); code != API_OK) return code;
        return root.Ctrl().SelectPartNo(partNo);
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetActivePartNo(const char** partNo) {
    if (partNo == nullptr) return RefuseNull("QVTR_DAL_DeviceGetActivePartNo");
    return WithRoot("QVTR_DAL_DeviceGetActivePartNo", [&](DeviceAccess& root) -> ApiErrorCode {
        *partNo = root.Catalogue().GetActivePartNo();  // the part table's own text
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetActiveTypeId(int32_t* typeId) {
    if (typeId == nullptr) return RefuseNull("QVTR_DAL_DeviceGetActiveTypeId");
    return WithRoot("QVTR_DAL_DeviceGetActiveTypeId", [&](DeviceAccess& root) -> ApiErrorCode {
        *typeId = root.Catalogue().GetActiveTypeId();
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetActiveFamilyId(int32_t* familyId) {
    if (familyId == nullptr) return RefuseNull("QVTR_DAL_DeviceGetActiveFamilyId");
    return WithRoot("QVTR_DAL_DeviceGetActiveFamilyId", [&](DeviceAccess& root) -> ApiErrorCode {
        *familyId = root.Catalogue().GetActiveFamilyId();
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetSupportedFamilies(const char* const** families, int32_t* count) {
    // Both out-pointers must be non-null. Nothing is copied: the caller receives the catalogue's
    // span data and its size directly.
    if (AnyNull(families, count)) return RefuseNull("QVTR_DAL_DeviceGetSupportedFamilies");
    return WithRoot("QVTR_DAL_DeviceGetSupportedFamilies", [&](DeviceAccess& root) -> ApiErrorCode {
        std::span<const char* const> names = root.Catalogue().GetSupportedFamilies();
        *families = names.data();
        *count = static_cast<int32_t>(names.size());
        return API_OK;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetSupportedPartNo(const char* family, const char* const** partNos,
                                                            int32_t* count) {
    // Only the out-pointers are required. A null family is valid and selects the full part list.
    if (AnyNull(partNos, count)) return RefuseNull("QVTR_DAL_DeviceGetSupportedPartNo");
    return WithRoot("QVTR_DAL_DeviceGetSupportedPartNo", [&](DeviceAccess& root) -> ApiErrorCode {
        if (family == nullptr) {
            // A null family hands back the catalogue's own list directly, without going through
            // the snapshot.
            std::span<const char* const> all = root.Catalogue().GetSupportedPartNo(nullptr);
            *partNos = all.data();
            *count = static_cast<int32_t>(all.size());
            return API_OK;
        }
        // Built here from the constant table, so that no other caller's query overwrites it.
        std::vector<const char*> parts;
        // When the family is unknown, parts stays empty. Hand then returns nullptr with *count set
        // to 0, and the export still returns API_OK.
        if (const FamilyEntry* entry = DeviceManager::FindFamily(family)) {
            for (uint32_t i = 0; i < entry->partCount; ++i) parts.push_back(entry->partAt(i)->partNo);
        }
        *partNos = g_partNoSnapshot.Hand(std::move(parts), *count);
        return API_OK;
    });
}

// Boundary is used instead of WithRoot, because the static DeviceManager lookup needs no root. It
// therefore also answers after cleanup.
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetDefaultPartNo(const char* family, const char** partNo) {
    if (AnyNull(family, partNo)) return RefuseNull("QVTR_DAL_DeviceGetDefaultPartNo");
    return Boundary("QVTR_DAL_DeviceGetDefaultPartNo", [&]() -> ApiErrorCode {
        *partNo = DeviceManager::GetDefaultPartNo(family);
        // A null result is the only sign of an unknown family. It is logged, and *partNo is left
        // as null.
        if (*partNo != nullptr) return API_OK;
        LogMessage(LOG_ERROR, "Unknown device family: %s", family);
        return API_ERR_INVALID_INPUT;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceGetSupportedOpmodes(const char* family, const int32_t** opModes,
                                                             int32_t* count) {
    if (AnyNull(opModes, count)) return RefuseNull("QVTR_DAL_DeviceGetSupportedOpmodes");
    return Boundary("QVTR_DAL_DeviceGetSupportedOpmodes", [&]() -> ApiErrorCode {
        // A null family is not an error here: it yields an empty span, so the caller gets nullptr,
        // a count of 0 and API_OK.
        std::span<const int32_t> modes =
            family != nullptr ? DeviceManager::GetSupportedOpmodes(family) : std::span<const int32_t>();
        *opModes = modes.empty() ? nullptr : modes.data();
        *count = static_cast<int32_t>(modes.size());
        return API_OK;
    });
}

// ---- Attributes of the active part -------------------------------------------------------

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetTopSampleRate(int32_t* sampleRate) {
    return AttrValue("QVTR_DAL_DeviceAttrGetTopSampleRate", sampleRate,
                     [](const DeviceAttr& a) { return static_cast<int32_t>(a.GetTopSampleRate()); });
}

// When the code is 0, *rateCode has already been written as 0 by the time API_ERR_INVALID_REQUEST
// is returned.
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetTopQvtrSampleRate(int32_t* rateCode) {
    ApiErrorCode code = AttrValue("QVTR_DAL_DeviceAttrGetTopQvtrSampleRate", rateCode,
                                  [](const DeviceAttr& a) { return static_cast<int32_t>(a.GetTopQvtrSampleRate()); });
    // Families without rate codes have no top code.
    return code == API_OK && *rateCode == 0 ? API_ERR_INVALID_REQUEST : code;
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetInputMode(int32_t* inputMode) {
    return AttrValue("QVTR_DAL_DeviceAttrGetInputMode", inputMode,
                     [](const DeviceAttr& a) { return a.GetInputMode(); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetEncodingScheme(int32_t* encodingScheme) {
    return AttrValue("QVTR_DAL_DeviceAttrGetEncodingScheme", encodingScheme,
                     [](const DeviceAttr& a) { return a.GetEncodingScheme(); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetBitResolution(uint8_t* bits) {
    return AttrValue("QVTR_DAL_DeviceAttrGetBitResolution", bits,
                     [](const DeviceAttr& a) { return a.GetBitResolution(); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrHasRegisters(bool* hasRegisters) {
    return AttrValue("QVTR_DAL_DeviceAttrHasRegisters", hasRegisters,
                     [](const DeviceAttr& a) { return a.HasRegisters(); });
}

// This returns a compile-time constant. It needs no root or active part, so it succeeds even when
// the library is not initialized.
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetRealOutputMultiplier(int32_t* multiplier) {
    if (multiplier == nullptr) return RefuseNull("QVTR_DAL_DeviceAttrGetRealOutputMultiplier");
    *multiplier = QVTR_DEVICE_ATTR_MULTIPLIER;
    return API_OK;
}

// This is also a constant that needs no root. It is a different multiplier from the one
// QVTR_DAL_DeviceAttrGetVref scales by.
QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetRealOutputMultiplierGranular(int32_t* multiplier) {
    if (multiplier == nullptr) return RefuseNull("QVTR_DAL_DeviceAttrGetRealOutputMultiplierGranular");
    *multiplier = QVTR_REAL_OUTPUT_VALUES_MULTIPLIER;
    return API_OK;
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetVref(int32_t* vref) {
    return AttrValue("QVTR_DAL_DeviceAttrGetVref", vref, [](const DeviceAttr& a) {
        // Vref is scaled to a fixed-point integer by QVTR_DEVICE_ATTR_MULTIPLIER. lround rounds to
        // the nearest integer and sends halves away from zero.
        return static_cast<int32_t>(std::lround(a.GetVref() * QVTR_DEVICE_ATTR_MULTIPLIER));
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_DeviceAttrGetNoChannels(int32_t* channels) {
    // Only the low eight bits are kept. For example, a channel count of 258 (0x102) would be
    // reported as 2.
    return AttrValue("QVTR_DAL_DeviceAttrGetNoChannels", channels,
                     [](const DeviceAttr& a) { return static_cast<int32_t>(a.GetNoChannels() & 0xFF); });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_ConvertKspsToQvtrSampleRate(uint32_t ksps, int32_t* rateCode) {
    if (rateCode == nullptr) return RefuseNull("QVTR_DAL_ConvertKspsToQvtrSampleRate");
    // The trace is written before the root is taken, so the request is logged even when WithRoot
    // then refuses it.
    Trace("QVTR_DAL_ConvertKspsToQvtrSampleRate: sampleRate = %d ksps", static_cast<int32_t>(ksps));
    return WithRoot("QVTR_DAL_ConvertKspsToQvtrSampleRate", [&](DeviceAccess& root) -> ApiErrorCode {
        std::shared_ptr<DeviceAttr> attr = ActiveAttr(root);
        if (attr == nullptr) return API_ERR_INVALID_REQUEST;
        *rateCode = static_cast<int32_t>(attr->ConvertKspsToQvtr(ksps));
        // A result of 0 means the rate is not supported. *rateCode has already been set to 0 when
        // API_ERR_INVALID_INPUT is returned.
        if (*rateCode != 0) return API_OK;
        LogMessage(LOG_ERROR, "Invalid requested sample rate: %d Ksps (is not supported)", static_cast<int32_t>(ksps));
        return API_ERR_INVALID_INPUT;
    });
}

QVTR_DAL_API ApiErrorCode QVTR_DAL_ConvertQvtrToKspsSampleRate(uint32_t rateCode, uint32_t* ksps) {
    if (ksps == nullptr) return RefuseNull("QVTR_DAL_ConvertQvtrToKspsSampleRate");
    // Only an empty line is traced on entry. The converted value is logged at debug level once the
    // conversion succeeds.
    TraceEmptyLine();
    return WithRoot("QVTR_DAL_ConvertQvtrToKspsSampleRate", [&](DeviceAccess& root) -> ApiErrorCode {
        std::shared_ptr<DeviceAttr> attr = ActiveAttr(root);
        if (attr == nullptr) return API_ERR_INVALID_REQUEST;
        // The result is kept signed so that 0 and negative values can be told apart from real
        // rates before the unsigned out-value is written.
        const int32_t value = attr->ConvertQvtrToKsps(rateCode);
        // 0: no such code; negative: the family has no rate codes at all.
        if (value <= 0) {
            *ksps = 0;
            LogMessage(LOG_ERROR, "Invalid requested sample rate: %d (is not supported)",
                       static_cast<int32_t>(rateCode));
            return API_ERR_INVALID_INPUT;
        }
        *ksps = static_cast<uint32_t>(value);
        LogMessage(LOG_DEBUG, "QVTR_DAL_ConvertQvtrToKspsSampleRate: sampleRate = %d ksps", value);
        return API_OK;
    });
}

}  // extern "C"
