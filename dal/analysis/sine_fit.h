// Weighted least-squares fits of a sine of known frequency.
#pragma once

#include <cstdint>

namespace qvtr {

// The fitted tone: A sin(t) + B cos(t), and the sum over the record of w^2 times its square.
struct SineFit {
    double sinCoef = 0.0;
    double cosCoef = 0.0;
    double weightedEnergy = 0.0;
};

// Fits A sin(t) + B cos(t), t[i] = 2 pi i f / fs, to x with weights w[i]^2. When the sine column
// vanishes or is collinear with the cosine (f = 0, f = fs/2 and their aliases) the cosine is
// fitted alone. x and residual may be the same array; fit may be null when only the residual
// and the coefficients are wanted.
SineFit FitSineAtFrequency(const double* x, const double* w, uint32_t n, double f, double fs, double* fit,
                           double* residual);

// The same with a constant term C fitted alongside and kept apart: fit holds the tone alone,
// residual = x - fit - C is free of the constant, and C is returned. Unlike the plain mean, C is
// not biased by a record that holds no whole number of periods.
double FitToneWithOffset(const double* x, const double* w, uint32_t n, double f, double fs, double* fit,
                         double* residual);

}  // namespace qvtr
