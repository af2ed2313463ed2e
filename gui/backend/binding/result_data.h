// The analysis results as the binding fills them from the library.
#pragma once

#include <QList>

namespace vrlgui {

// Single-tone FFT result: nine numbers and seven lists.
struct FftData {
    double sinad = 0, snr = 0, sfdr = 0, thd = 0, offset = 0, noiseFloor = 0, enob = 0, fundPower = 0,
           fundFreq = 0;
    QList<double> inputPSD, signalPSD, hdn, noisePSD, spectrumFreq, harmonicsFreq, harmonicsTones;
};

struct InlData {
    double offset = 0;
    int range = 0;
    int maxCode = 0;
    int minCode = 0;
    double maxInl = 0;
    double maxDnl = 0;
    QList<double> inl, dnl;
};

struct HistogramData {
    QList<int> codes, counts;
    double offset = 0, range = 0, maxCode = 0, minCode = 0;
};

}  // namespace vrlgui
