/*
 * Each theme holds three colours. dark and light are fixed sets, and from converts the app's
 * stored ARGB colours; ChartContext starts out with the dark set.
 */
#pragma once
// The colours a plot reads from the window's theme.

#include <QColor>

#include "gui/backend/app/app_colors.h"

namespace vrlgui {

struct ChartTheme {
    QColor textColor;
    QColor seriesColor;
    QColor surfaceColor;

    static ChartTheme dark() { return {Qt::white, QColor(0xFF, 0xEB, 0x3B), QColor(0x42, 0x42, 0x42)}; }
    static ChartTheme light() { return {Qt::black, QColor(0xFF, 0x98, 0x00), Qt::white}; }
    static ChartTheme from(const AppColors& colors) {
        return {QColor::fromRgba(colors.textColor), QColor::fromRgba(colors.seriesColor),
                QColor::fromRgba(colors.surfaceColor)};
    }
};

}  // namespace vrlgui
