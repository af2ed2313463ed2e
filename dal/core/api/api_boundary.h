// What every C export shares at the boundary: the name trace, the common guards, the refusal of
// null pointers, exceptions turned into a status, and the snapshots that texts and arrays are
// handed out from.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dal/core/qvtr_dal.h"
#include "dal/core/root/root_access.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {

class DeviceAttr;
class DeviceModel;

namespace api {

// Name trace at debug level: an empty line, then the line. These helpers never throw.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceEmptyLine();

// API_ERR_INVALID_INPUT for a null pointer or a negative count, logged with the export's name.
int32_t RefuseNull(const char* exportName);
int32_t RefuseNegative(const char* exportName, int64_t value);
// API_ERR_INVALID_REQUEST while there is no root (after cleanup, or a failed load).
int32_t RefuseWithoutRoot(const char* exportName);
// API_ERR_UNKNOWN for an exception that reached the boundary, logged with its text.
int32_t ReportException(const char* exportName, const char* what);

template <typename... Pointers>
bool AnyNull(const Pointers&... pointers) {
    return ((pointers == nullptr) || ...);
}

// The body with every exception caught; exports never throw.
template <typename Body>
int32_t Boundary(const char* exportName, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        return ReportException(exportName, e.what());
    } catch (...) {
        return ReportException(exportName, nullptr);
    }
}

// The body with the root, which cleanup waits for while the body runs.
template <typename Body>
int32_t WithRoot(const char* exportName, Body&& body) noexcept {
    return Boundary(exportName, [&]() -> int32_t {
        RootAccess root;
        if (!root) return RefuseWithoutRoot(exportName);
        return body(*root);
    });
}

// The common guards, each logged as the callers expect: API_ERR_NO_HOST, API_ERR_NO_DEVICE,
// API_ERR_ACQUISITION_ONGOING.
int32_t CheckHost(DeviceAccess& root);
int32_t CheckDevice(DeviceAccess& root);
int32_t CheckNoAcquisition(DeviceAccess& root);
// API_ERR_NO_HOST, then API_ERR_NO_DEVICE: the guard of every export that posts to the board's data socket.
int32_t CheckBoardLink(DeviceAccess& root);

bool HasHost(DeviceAccess& root);
bool IsDeviceConnected(DeviceAccess& root);
// The HTTP link to the service is open.
bool IsHttpOpen(DeviceAccess& root);

// An analysis job holds one of the engines.
bool IsAnalysisRunning(DeviceAccess& root);

// The catalogue's active part, kept alive while it is used; null when there is none.
std::shared_ptr<DeviceModel> ActiveModel(DeviceAccess& root);
std::shared_ptr<DeviceAttr> ActiveAttr(DeviceAccess& root);

// The export's own copy of a text it hands out: valid until the same export is called again.
class TextSnapshot {
public:
    const char* Hand(std::string text);

private:
    std::mutex lock_;
    std::string text_;
};

// The export's own copy of an array it hands out: valid until the same export is called again.
template <typename T>
class ArraySnapshot {
public:
    const T* Hand(std::vector<T> values, int32_t& count) {
        std::lock_guard<std::mutex> guard(lock_);
        values_ = std::move(values);
        count = static_cast<int32_t>(values_.size());
        return values_.empty() ? nullptr : values_.data();
    }

private:
    std::mutex lock_;
    std::vector<T> values_;
};

}  // namespace api
}  // namespace qvtr
