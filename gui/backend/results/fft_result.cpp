/*
 * Holds one single-tone analysis result and turns it into CSV text. clear sizes the spectra from a
 * sample count and fills the bin frequencies through binFrequencies. convertToString writes the
 * spectra one bin per row, puts each harmonic beside a bin, and appends the scalar metrics to the
 * first data row only.
 */
#include "gui/backend/results/fft_result.h"

#include "gui/backend/results/csv_text.h"
#include "gui/backend/results/number_text.h"

#include <algorithm>

namespace vrlgui {

FFTResult::FFTResult(double sinad_, double snr_, double sfdr_, double thd_, double offset_, double noiseFloor_,
                     double enob_, double fundPower_, double fundFreq_, std::vector<double> inputPSD_,
                     std::vector<double> signalPSD_, std::vector<double> hdn_, std::vector<double> noisePSD_,
                     std::vector<double> spectrumFreq_, std::vector<double> harmonicsFreq_,
                     std::vector<double> harmonicsTones_)
    : sinad(sinad_),
      snr(snr_),
      sfdr(sfdr_),
      thd(thd_),
      offset(offset_),
      noiseFloor(noiseFloor_),
      enob(enob_),
      fundPower(fundPower_),
      fundFreq(fundFreq_),
      inputPSD(std::move(inputPSD_)),
      signalPSD(std::move(signalPSD_)),
      hdn(std::move(hdn_)),
      noisePSD(std::move(noisePSD_)),
      spectrumFreq(std::move(spectrumFreq_)),
      harmonicsFreq(std::move(harmonicsFreq_)),
      harmonicsTones(std::move(harmonicsTones_)) {}

// A member-wise copy: each std::vector member is copied with its elements, so the copy shares no
// list with this result.
FFTResult FFTResult::copyWith() const { return *this; }

std::vector<double> binFrequencies(int sampleCount, double rateKsps) {
    // Only the first half of the bins is kept. With sampleCount 8 and 1000 ksps, half is 4 and the
    // frequencies are 0, 125, 250 and 375 kHz.
    const int half = sampleCount / 2;
    std::vector<double> freqs;
    // A count below 2 gives an empty list instead of a division by zero.
    if (half <= 0) return freqs;
    freqs.reserve(static_cast<size_t>(half));
    for (int i = 0; i < half; ++i) freqs.push_back(i * 0.5 * rateKsps / half);
    return freqs;
}

void FFTResult::clear(int sampleCount, double rateKsps) {
    sinad = snr = sfdr = thd = offset = noiseFloor = enob = fundPower = fundFreq = 0;
    // A zero or negative count leaves every spectrum empty instead of turning a negative half into
    // a huge size_t.
    const size_t half = sampleCount > 0 ? static_cast<size_t>(sampleCount / 2) : 0;
    inputPSD.assign(half, 0.0);
    signalPSD.assign(half, 0.0);
    hdn.assign(half, 0.0);
    noisePSD.assign(half, 0.0);
    spectrumFreq = binFrequencies(sampleCount, rateKsps);
    // The two harmonic lists get six entries whatever the sample count; hdn follows the spectra's
    // length instead.
    harmonicsFreq.assign(6, 0.0);
    harmonicsTones.assign(6, 0.0);
}

std::string FFTResult::convertToString() const {
    CsvWriter csv;
    csv.addRow({"Freq(kHz)", "Input_PSD(dBFS)", "Signal_PSD(dBFS)", "Harmonics_Freq(kHz)", "Harmonics_Signal(dBFS)",
                "HD#(dBc)", "Offset(LSB)", "Noise_Floor(dBFS/bin)", "Fund_Freq(kHz)", "Fund_Power(dBFS)", "SNR(dB)",
                "SINAD(dB)", "SFDR(dBc)", "ENOB", "THD(dBc)"});
    // Rows stop at the shortest of the three lists, so lists of different lengths never read past
    // an end; noisePSD is not written.
    const size_t bins = std::min({spectrumFreq.size(), inputPSD.size(), signalPSD.size()});
    for (size_t i = 0; i < bins; ++i) {
        csv.addRow({doubleText(spectrumFreq[i]), doubleText(inputPSD[i]), doubleText(signalPSD[i])});
    }
    const size_t harmonics = std::min({harmonicsFreq.size(), harmonicsTones.size(), hdn.size()});
    // With the header as row 0, harmonic k is appended to the row of bin k, up to the shortest of
    // the three harmonic lists.
    for (size_t k = 0; k < harmonics; ++k) {
        csv.appendToRow(k + 1, {doubleText(harmonicsFreq[k]), doubleText(harmonicsTones[k]), doubleText(hdn[k])});
    }
    // The nine scalar metrics go only beside the first bin, after that row's harmonic cells.
    csv.appendToRow(1, {doubleText(offset), doubleText(noiseFloor), doubleText(fundFreq), doubleText(fundPower),
                        doubleText(snr), doubleText(sinad), doubleText(sfdr), doubleText(enob), doubleText(thd)});
    return csv.text();
}

}  // namespace vrlgui
