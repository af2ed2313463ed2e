// The controller's three analysis engines by type, for the code that drives one family of them.
#pragma once

#include "dal/analysis/fft_single_tone.h"
#include "dal/analysis/fft_two_tone.h"
#include "dal/analysis/inl_dnl.h"
#include "dal/core/ctrl/device_ctrl.h"

namespace qvtr {

template <typename Engine>
Engine& EngineOf(DeviceCtrl& ctrl);
template <>
inline FFT_SingleTone& EngineOf<FFT_SingleTone>(DeviceCtrl& ctrl) {
    return ctrl.SingleToneEngine();
}
template <>
inline FFT_TwoTone& EngineOf<FFT_TwoTone>(DeviceCtrl& ctrl) {
    return ctrl.TwoToneEngine();
}
template <>
inline InlDnl& EngineOf<InlDnl>(DeviceCtrl& ctrl) {
    return ctrl.InlDnlEngine();
}

}  // namespace qvtr
