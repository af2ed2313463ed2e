// Two doubles processed as one: the long sums of the fits and the refinement run two samples per
// instruction on any target (the compiler splits the pair where the machine has no vector unit).
#pragma once

#include <cstring>

namespace qvtr {

typedef double DoublePair __attribute__((vector_size(2 * sizeof(double))));

inline DoublePair LoadPair(const double* p) {
    DoublePair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double* p, DoublePair v) { std::memcpy(p, &v, sizeof v); }

inline DoublePair BothOf(double v) { return DoublePair{v, v}; }

inline double SumOf(DoublePair v) { return v[0] + v[1]; }

}  // namespace qvtr
