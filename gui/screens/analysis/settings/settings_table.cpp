#include "gui/screens/analysis/settings/settings_table.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

#include "gui/backend/app/app_colors.h"

namespace vrlgui {

SettingsTable::SettingsTable(const QString& name, const AppColors& colors, QWidget* parent)
    : QScrollArea(parent), colors_(colors) {
    setObjectName(QStringLiteral("analysisSettings"));
    setAccessibleName(name);
    setWidgetResizable(true);
    setFrameShape(QFrame::StyledPanel);
    // The border is the scroll area's own, so it stays whole when a wide row is clipped.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("settingsBox"));
    body_ = box;
    grid_ = new QGridLayout(box);
    // Tight margins: the generic-SPI rate row (label, field, 150-pixel rate box) nearly fills
    // the 450-pixel column.
    grid_->setContentsMargins(4, 6, 4, 6);
    grid_->setHorizontalSpacing(4);
    // Both columns as wide as their widest cell; the spare width goes to a third, empty one.
    grid_->setColumnStretch(2, 1);
    setWidget(box);
}

int SettingsTable::addRow(const QString& label, QWidget* control) {
    const int row = static_cast<int>(labels_.size());
    auto* text = new QLabel(label, body_);
    text->setBuddy(control);
    if (control->accessibleName().isEmpty()) {
        control->setAccessibleName(label.trimmed());
    }
    grid_->addWidget(text, row, 0, Qt::AlignVCenter | Qt::AlignLeft);
    grid_->addWidget(control, row, 1, Qt::AlignVCenter | Qt::AlignLeft);
    grid_->setRowMinimumHeight(row, kRowHeight);
    grid_->setRowStretch(row, 0);
    grid_->setRowStretch(row + 1, 1);
    labels_.append(text);
    controls_.append(control);
    return row;
}

int SettingsTable::rowCount() const { return static_cast<int>(labels_.size()); }

QString SettingsTable::rowLabel(int row) const { return labels_.value(row) ? labels_.value(row)->text() : QString(); }

bool SettingsTable::rowShown(int row) const { return labels_.value(row) && !labels_.value(row)->isHidden(); }

QWidget* SettingsTable::rowControl(int row) const { return controls_.value(row); }

void SettingsTable::setRowLabel(int row, const QString& label) {
    if (QLabel* text = labels_.value(row); text && text->text() != label) {
        text->setText(label);
    }
}

void SettingsTable::setRowShown(int row, bool shown) {
    if (QLabel* text = labels_.value(row)) {
        text->setHidden(!shown);
        controls_.value(row)->setHidden(!shown);
        // The row's minimum height would otherwise keep its place as an empty band.
        grid_->setRowMinimumHeight(row, shown ? kRowHeight : 0);
    }
}

void SettingsTable::refreshTable() {
    const QString text = QColor::fromRgba(colors_.textColor).name();
    const QString style = QStringLiteral(
                              "QScrollArea#analysisSettings { border: 1px solid %1; border-radius: 4px; } "
                              "QWidget#settingsBox { background: transparent; } "
                              "QWidget#settingsBox > QLabel { color: %1; }")
                              .arg(text);
    if (styleSheet() != style) {
        setStyleSheet(style);
    }
}

QSize SettingsTable::minimumSizeHint() const {
    const int frame = 2 * frameWidth();
    return QSize(QScrollArea::minimumSizeHint().width(), body_->sizeHint().height() + frame);
}

QSize SettingsTable::sizeHint() const {
    const int frame = 2 * frameWidth();
    return QSize(body_->sizeHint().width() + frame, body_->sizeHint().height() + frame);
}

}  // namespace vrlgui
