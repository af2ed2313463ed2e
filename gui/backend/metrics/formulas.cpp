/*
 * Derives code limits, LSB size and time step from the part figures, which are fetched afresh from
 * the source on every call.
 */
#include "gui/backend/metrics/formulas.h"

#include <cmath>

namespace vrlgui {

double Formulas::getCodesSpan() const { return std::ldexp(1.0, part_().resolution); }

double Formulas::getLSB() const {
    const PartFigures p = part_();
    // For example, vref 2.5 and resolution 16 give 2.5 / 65536, about 38.1 µV, or about 76.3 µV
    // for two's complement.
    const double lsb = p.vref / std::ldexp(1.0, p.resolution);
    return p.twosComplement ? 2 * lsb : lsb;
}

double Formulas::getMaxCode() const {
    const PartFigures p = part_();
    const double span = std::ldexp(1.0, p.resolution);
    return p.twosComplement ? span / 2 : span;
}

double Formulas::getMinCode() const {
    const PartFigures p = part_();
    return p.twosComplement ? -std::ldexp(1.0, p.resolution) / 2 : 0.0;
}

double Formulas::getTimeStep() const { return 1000.0 / part_().sampleRate; }

}  // namespace vrlgui
