#pragma once

#include <string>
#include <vector>

namespace vrlgui {

// INL and DNL per code with their metrics (LSB).
class INL {
public:
    double offset = 0;
    int range = 0;
    int maxCode = 0;
    int minCode = 0;
    double maxInl = 0;
    double maxDnl = 0;
    std::vector<double> inl;
    std::vector<double> dnl;

    explicit INL(int resolution = 0) { reset(resolution); }

    // All numbers 0; inl and dnl 2^resolution zeros each. Run whenever the resolution changes.
    void reset(int resolution);

    // Resets when the part's resolution differs from the one the lists were made for; the part
    // rebuild runs it so lists and codes never disagree.
    bool resetIfResolutionChanged(int resolution) {
        if (resolution == resolution_) return false;
        reset(resolution);
        return true;
    }

    int resolution() const { return resolution_; }

    // The CSV text; codes start at -(2^resolution / 2) for two's-complement parts, else at 0.
    std::string convertToString(bool twosComplement) const;

private:
    int resolution_ = 0;
};

}  // namespace vrlgui
