#pragma once
// The colours a plot reads from the window's theme.

#include <QColor>

namespace vrlgui {

struct ChartTheme {
    QColor textColor;
    QColor seriesColor;
    QColor surfaceColor;

    static ChartTheme dark() { return {Qt::white, QColor(0xFF, 0xEB, 0x3B), QColor(0x42, 0x42, 0x42)}; }
    static ChartTheme light() { return {Qt::black, QColor(0xFF, 0x98, 0x00), Qt::white}; }
};

}  // namespace vrlgui
