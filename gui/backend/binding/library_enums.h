// Enumerations that cross the library boundary as their index, which equals the library's
// number, and the binding's own names for the FFT lists.
#pragma once

namespace vrlgui {

enum class OperationMode { dop_unknown, dop_mcu_sim, dop_fw_acq_spi, dop_gen_spi };
constexpr int kOperationModeCount = 4;

enum class DeviceType { mdt_SAR_ADC, mdt_DS_ADC, mdt_DAC, mdt_typesNo };  // mdt_typesNo: the count

enum class QVTRFFTWindow { fwRectangular, fwBlackman, fwHamming, fwHann, fwKaiser };

enum class Signal { Sine, DC };

// The list of an FFT result that an FFT array fills.
enum class BufferOptions { hdn, inputPSD, signalPSD, noisePSD, spectrumFreq, harmonicsFreq, harmonicsTones };

}  // namespace vrlgui
