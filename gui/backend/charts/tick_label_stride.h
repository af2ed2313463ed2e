#pragma once
// How many grid positions apart the labels of an axis stand, so that neighbours do not run
// together on a narrow plot.

namespace vrlgui {

// Blank pixels kept between two neighbouring labels.
inline constexpr double kTickLabelGapPx = 6.0;

// Positions `interval` apart over a window of `span` shown on `axisPixels`; each label at most
// `labelPixels` wide. 1 labels every position; otherwise the smallest power of two that leaves
// kTickLabelGapPx between neighbours (powers of two keep whole bytes of a bit axis together).
// An axis with no width or no span has nothing to space: 1.
int tickLabelStride(double axisPixels, double span, double interval, double labelPixels);

}  // namespace vrlgui
