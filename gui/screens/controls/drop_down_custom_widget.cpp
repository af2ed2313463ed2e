/*
 * A fixed-size combo box whose items, selection and colours are pushed in by the owner through
 * setState with signals blocked. Because of that, only an activation by the user reaches the
 * change handler. The popup list is held to its own width, and the style sheet is rebuilt only
 * when one of the three colours changes.
 */
#include "gui/screens/controls/drop_down_custom_widget.h"

#include <QAbstractItemView>
#include <QSignalBlocker>

namespace vrlgui {

DropDownCustomWidget::DropDownCustomWidget(int width, int menuWidth, int height, QWidget* parent)
    : QComboBox(parent), menuWidth_(menuWidth) {
    setFixedSize(width, height);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    view()->setTextElideMode(Qt::ElideRight);
    // textActivated fires on a user's choice but not on setCurrentIndex, and this path always
    // passes a value, never nullopt.
    connect(this, &QComboBox::textActivated, this, [this](const QString& text) {
        if (onChanged_) {
            onChanged_(text);
        }
    });
}

void DropDownCustomWidget::setState(const std::optional<QString>& value, const QStringList& items,
                                    const QColor& borderColor, const QColor& listColor, const QColor& textColor) {
    // The blocker keeps clear, addItems and setCurrentIndex from emitting index or text changes
    // during a refresh.
    const QSignalBlocker blocker(this);
    QStringList current;
    for (int i = 0; i < count(); ++i) {
        current.append(itemText(i));
    }
    if (current != items) {
        clear();
        addItems(items);
    }
    // findText gives -1 for a value not among the items, so an absent or unknown value clears the
    // selection and value() then returns nullopt; with duplicate items the first match is chosen.
    setCurrentIndex(value ? findText(*value, Qt::MatchExactly) : -1);
    if (borderColor != borderColor_ || listColor != listColor_ || textColor != textColor_) {
        borderColor_ = borderColor;
        listColor_ = listColor;
        textColor_ = textColor;
        applyStyle();
    }
}

std::optional<QString> DropDownCustomWidget::value() const {
    if (currentIndex() < 0) {
        return std::nullopt;
    }
    return currentText();
}

void DropDownCustomWidget::showPopup() {
    // Equal minimum and maximum fix the popup to exactly menuWidth pixels, whatever the width of
    // the box itself.
    view()->setMinimumWidth(menuWidth_);
    view()->setMaximumWidth(menuWidth_);
    QComboBox::showPopup();
}

void DropDownCustomWidget::applyStyle() {
    QString style = QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 4px; padding: 0 4px; ")
                        .arg(borderColor_.name(QColor::HexArgb));
    // The default, invalid colours leave text and list colour out of the sheet, so the palette
    // decides them.
    if (textColor_.isValid()) {
        style += QStringLiteral("color: %1; ").arg(textColor_.name());
    }
    style += QStringLiteral("}");
    if (listColor_.isValid()) {
        style += QStringLiteral(" QComboBox QAbstractItemView { background: %1; }").arg(listColor_.name());
    }
    setStyleSheet(style);
}

}  // namespace vrlgui
