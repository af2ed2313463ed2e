// The palette the screens read, per theme. Colours stay 0xAARRGGBB integers here; the screens
// turn them into QColor, so the back end needs no GUI module.
#pragma once

#include <cstdint>

namespace vrlgui {

namespace argb {
inline constexpr uint32_t white = 0xFFFFFFFF;
inline constexpr uint32_t black = 0xFF000000;
inline constexpr uint32_t black26 = 0x42000000;  // black at 26 % opacity
inline constexpr uint32_t yellow = 0xFFFFEB3B;
inline constexpr uint32_t orange = 0xFFFF9800;
inline constexpr uint32_t indigo = 0xFF3F51B5;
inline constexpr uint32_t indigo900 = 0xFF1A237E;
inline constexpr uint32_t blueGrey = 0xFF607D8B;
inline constexpr uint32_t grey = 0xFF9E9E9E;
inline constexpr uint32_t grey700 = 0xFF616161;
inline constexpr uint32_t grey800 = 0xFF424242;
}  // namespace argb

class AppColors {
public:
    static constexpr int kLightTheme = 1;

    uint32_t seriesColor = argb::yellow;    // first series of the linearity charts
    uint32_t textColor = argb::white;       // texts and axis labels
    uint32_t panelColor = argb::grey;       // the theme's seed and the analysis panel
    uint32_t surfaceColor = argb::grey800;  // panel and drop-down backgrounds
    uint32_t barColor = argb::grey700;      // ribbon and connection bar
    uint32_t accentColor = argb::blueGrey;  // analysis panel accents
    uint32_t menuColor = argb::black26;     // menu bar
    uint32_t focusColor = argb::yellow;     // the ring around the control with the keyboard focus

    // 1 selects the light palette, any other value the dark one.
    void setTheme(int theme);
};

}  // namespace vrlgui
