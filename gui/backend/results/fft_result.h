#pragma once

#include <string>
#include <vector>

namespace vrlgui {

// Single-tone FFT metrics and spectra as the library last reported them. Frequencies in kHz.
class FFTResult {
public:
    double sinad = 0;
    double snr = 0;
    double sfdr = 0;
    double thd = 0;
    double offset = 0;
    double noiseFloor = 0;
    double enob = 0;
    double fundPower = 0;
    double fundFreq = 0;
    std::vector<double> inputPSD;
    std::vector<double> signalPSD;
    std::vector<double> hdn;  // HD2 to HD7 in dBc
    std::vector<double> noisePSD;
    std::vector<double> spectrumFreq;
    std::vector<double> harmonicsFreq;
    std::vector<double> harmonicsTones;

    FFTResult() = default;
    FFTResult(double sinad, double snr, double sfdr, double thd, double offset, double noiseFloor, double enob,
              double fundPower, double fundFreq, std::vector<double> inputPSD, std::vector<double> signalPSD,
              std::vector<double> hdn, std::vector<double> noisePSD, std::vector<double> spectrumFreq,
              std::vector<double> harmonicsFreq, std::vector<double> harmonicsTones);

    // A new result with the same numbers and copies of every list.
    FFTResult copyWith() const;

    // Numbers to 0, the four spectra and HD lists to sampleCount / 2 zeros, the bin frequencies
    // for rateKsps (DeviceInfo.getSampleRateForMath), the harmonic lists to six zeros.
    void clear(int sampleCount, double rateKsps);

    // The CSV text of this result; callers pass the current result (AnalysisController.getFFT).
    std::string convertToString() const;
};

// Frequency of bin i in kHz: i x rate / sampleCount.
std::vector<double> binFrequencies(int sampleCount, double rateKsps);

}  // namespace vrlgui
