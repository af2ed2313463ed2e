// Status of every export: success, three warnings (result valid), other negatives errors. The
// names and values come from the one list that also gives the public names and the texts.
#pragma once

#include <cstdint>

namespace qvtr {

enum ApiErrorCode : int32_t {
#define QVTR_DAL_STATUS(name, value, text) name = value,
#include "dal/core/qvtr_dal_status.h"
#undef QVTR_DAL_STATUS
};

// Success or one of the warnings: the result is valid.
inline bool IsApiSuccess(int32_t code) {
    return code == API_OK || code == API_WARN_INACCURATE || code == API_WARN_FFT_UNDETECTABLE ||
           code == API_WARN_NOISE_FLOOR_LOW;
}

}  // namespace qvtr
