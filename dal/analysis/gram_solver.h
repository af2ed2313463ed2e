// Least squares over up to three basis columns, given their Gram matrix.
#pragma once

namespace qvtr {

struct GramSolution {
    double coef[3] = {0.0, 0.0, 0.0};  // 0 for a column that was left out
    double energy = 0.0;               // energy of the fitted part: b . coef
};

// g: the symmetric n x n Gram matrix (only g[i][j] with j <= i is read); b: the inner products of
// the data with the columns. Columns are taken in order; one that is (numerically) a combination
// of the columns before it is left out, so a degenerate basis still gives a bounded fit instead of
// dividing by a vanishing determinant.
GramSolution SolveGram(int n, const double g[3][3], const double b[3]);

}  // namespace qvtr
