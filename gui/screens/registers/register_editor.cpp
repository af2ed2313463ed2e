/*
 * Lays out one register row: a save button followed by the value control that addValueControl
 * adds. showRow refreshes the tooltip and whether the save button is enabled on each repaint. The
 * save button passes the row's save address to saveRegisterToChip, with this editor as the notice
 * caller.
 */
#include "gui/screens/registers/register_editor.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

#include "gui/backend/app/app_colors.h"
#include "gui/screens/registers/register_actions.h"
#include "gui/screens/registers/register_view_context.h"

namespace vrlgui {

namespace {
constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kGreen = 0xFF4CAF50;
}  // namespace

RegisterEditor::RegisterEditor(RegisterViewContext& context, const RegisterRow& row, QWidget* parent)
    : QWidget(parent),
      context_(context),
      key_(row.key),
      kind_(row.kind),
      layout_(new QHBoxLayout(this)),
      save_(new QToolButton(this)) {
    setObjectName(row.key);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    save_->setToolTip(QStringLiteral("Save register to chip"));
    // Adding the row label makes each row's save button distinct to assistive tools.
    save_->setAccessibleName(save_->toolTip() + QStringLiteral(" ") + row.label);
    save_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    save_->setIconSize(QSize(28, 28));
    save_->setFixedSize(kSaveButtonSize, kSaveButtonSize);
    save_->setAutoRaise(true);
    layout_->addWidget(save_);
    connect(save_, &QToolButton::clicked, this, &RegisterEditor::save);
}

void RegisterEditor::addValueControl(QWidget* control) {
    control->setMinimumWidth(kLeastValueWidth);
    control->setMaximumWidth(kValueWidth);
    // The horizontal policy becomes Expanding while the control's own vertical policy is kept, so
    // with stretch 1 the control takes the room between its minimum and maximum widths.
    control->setSizePolicy(QSizePolicy::Expanding, control->sizePolicy().verticalPolicy());
    layout_->addWidget(control, 1);
}

QSize RegisterEditor::sizeHint() const {
    const QSize hint = QWidget::sizeHint();
    // The hint asks for at least the save button, one gap of spacing and a full value width, even
    // when the children ask for less.
    return {std::max(hint.width(), kSaveButtonSize + layout_->spacing() + kValueWidth), hint.height()};
}

void RegisterEditor::showRow(const RegisterRow& row) {
    setToolTip(row.rowToolTip);
    save_->setEnabled(!context_.exchangeRunning());
}

QColor RegisterEditor::toneColor(RegisterTone tone) const {
    switch (tone) {
        case RegisterTone::nonVolatile: return QColor::fromRgba(kRed);
        case RegisterTone::advisable: return QColor::fromRgba(kGreen);
        case RegisterTone::normal: break;
    }
    return QColor::fromRgba(context_.colors.textColor);
}

void RegisterEditor::save() { saveRegisterToChip(context_, this, saveAddress()); }

}  // namespace vrlgui
