// The four analysis jobs of device control; each has its own busy flag.
#pragma once

namespace qvtr {

enum class AnalysisKind {
    kSingleTone,  // single-tone FFT engine, worker 2
    kTwoTone,     // two-tone FFT engine, worker 3
    kInlDnl,      // histogram and INL/DNL, worker 4
    kHistogram,   // histogram only, worker 5
};

}  // namespace qvtr
