// Modified Bessel function of the first kind, order zero (for the Kaiser window).
#pragma once

namespace qvtr {

// Chebyshev expansions on [0, 8] and (8, inf); even in x.
double BesselI0(double x);

}  // namespace qvtr
