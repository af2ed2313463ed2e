// The window's look for a theme: the Fusion style with a palette made from the colour table.
#pragma once

#include <QPalette>

namespace vrlgui {

class AppColors;

QPalette themePalette(const AppColors& colors, uint32_t backgroundColor);
// Sets the Fusion style once and the theme's palette on the application.
void applyTheme(const AppColors& colors, uint32_t backgroundColor);

}  // namespace vrlgui
