/*
 * Switches the palette between the light colours and the dark defaults.
 */
#include "gui/backend/app/app_colors.h"

namespace vrlgui {

void AppColors::setTheme(int theme) {
    // Any other theme resets every field to the member defaults, which form the dark palette.
    if (theme == kLightTheme) {
        seriesColor = argb::orange;
        textColor = argb::black;
        panelColor = argb::indigo;
        surfaceColor = argb::white;
        barColor = argb::grey;
        accentColor = argb::grey;
        menuColor = argb::grey;
        focusColor = argb::indigo900;
    } else {
        *this = AppColors();
    }
}

}  // namespace vrlgui
