// Enumerations that cross the library boundary as their index, which equals the library's
// number (operation modes and device types are the device description's, signals the DAC
// model's), and the binding's own names for the FFT lists.
#pragma once

#include "gui/backend/dac/dac_model.h"
#include "gui/backend/device/device_family.h"

namespace vrlgui {

enum class QVTRFFTWindow { fwRectangular, fwBlackman, fwHamming, fwHann, fwKaiser };

// The list of an FFT result that an FFT array fills.
enum class BufferOptions { hdn, inputPSD, signalPSD, noisePSD, spectrumFreq, harmonicsFreq, harmonicsTones };

}  // namespace vrlgui
