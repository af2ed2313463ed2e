/*
 * Sets the application's look from the colour table: themePalette maps the table's text, surface,
 * bar and accent colours and a chosen background to palette roles, and applyTheme installs that
 * palette under the Fusion style.
 */
#include "gui/screens/mainwindow/app_theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "gui/backend/app/app_colors.h"

namespace vrlgui {

QPalette themePalette(const AppColors& colors, uint32_t backgroundColor) {
    const QColor text = QColor::fromRgba(colors.textColor);
    const QColor window = QColor::fromRgba(backgroundColor);
    const QColor surface = QColor::fromRgba(colors.surfaceColor);
    // The bar colour serves for buttons and alternate rows alike.
    const QColor bar = QColor::fromRgba(colors.barColor);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, bar);
    palette.setColor(QPalette::Text, text);
    // Placeholder text is the text colour darkened by a factor of 1.5.
    palette.setColor(QPalette::PlaceholderText, text.darker(150));
    palette.setColor(QPalette::Button, bar);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor::fromRgba(colors.accentColor));
    palette.setColor(QPalette::HighlightedText, text);
    // Disabled texts of these three roles turn grey whatever the theme.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor::fromRgba(argb::grey));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor::fromRgba(argb::grey));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor::fromRgba(argb::grey));
    return palette;
}

void applyTheme(const AppColors& colors, uint32_t backgroundColor) {
    // The case-insensitive name check keeps a theme change from making a new style when Fusion is
    // already set.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    QApplication::setPalette(themePalette(colors, backgroundColor));
}

}  // namespace vrlgui
