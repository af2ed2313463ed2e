#pragma once
// The fixed series colours of the plots (the standard palette colours of those names).

#include "gui/backend/charts/chart_view.h"

namespace vrlgui::chart_colors {

inline constexpr Argb blue = 0xFF2196F3;
inline constexpr Argb red = 0xFFF44336;
inline constexpr Argb yellow = 0xFFFFEB3B;
inline constexpr Argb pink = 0xFFE91E63;
inline constexpr Argb blueGrey = 0xFF607D8B;
inline constexpr Argb lightBlue = 0xFF03A9F4;
inline constexpr Argb orange = 0xFFFF9800;

}  // namespace vrlgui::chart_colors
