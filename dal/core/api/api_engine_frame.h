// The frame that the three analysis families share: the name trace, the engine reached through
// the root, exceptions turned into a status, and the getters of scalars and arrays.
#pragma once

#include <cstdint>
#include <exception>

#include "dal/core/api/api_boundary.h"
#include "dal/core/ctrl/analysis_engines.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/root/device_access.h"
#include "dal/core/root/root_access.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr::api {

template <typename Engine>
struct EngineFrame {
    // Traces the name, reaches the engine and runs body on it; every exception becomes a status.
    template <typename Body>
    static ::ApiErrorCode With(const char* name, Body body) {
        try {
            Trace("%s", name);
            RootAccess root;
            if (!root) return API_ERR_INVALID_REQUEST;
            return body(EngineOf<Engine>(root.get()->Ctrl()), *root.get());
        } catch (const std::exception& e) {
            LogMessage(LOG_ERROR, "%s failed: %s", name, e.what());
            return API_ERR_UNKNOWN;
        } catch (...) {
            return API_ERR_UNKNOWN;
        }
    }

    template <typename Getter>
    static ::ApiErrorCode Scalar(const char* name, int32_t* out, Getter getter) {
        return With(name, [&](Engine& engine, DeviceAccess&) -> ::ApiErrorCode {
            if (out == nullptr) return API_ERR_INVALID_INPUT;
            *out = getter(engine);
            return API_OK;
        });
    }

    // The array is the engine's snapshot, valid until the same getter is called again.
    template <typename Getter>
    static ::ApiErrorCode Array(const char* name, const int32_t** values, int32_t* count, Getter getter) {
        return With(name, [&](Engine& engine, DeviceAccess&) -> ::ApiErrorCode {
            if (values == nullptr || count == nullptr) return API_ERR_INVALID_INPUT;
            int32_t n = 0;
            const int32_t* data = getter(engine, n);
            *values = data;
            *count = n;
            return API_OK;
        });
    }
};

}  // namespace qvtr::api
