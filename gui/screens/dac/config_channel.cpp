/*
 * Builds one channel's signal-type drop-down and its frequency and code fields. Each edit handler
 * passes channel_ and the raw text or choice to DacActions, which validates and stores it. The
 * widgets never change the model themselves. refresh reads the channel's entry from the DAC model
 * in the context, shows the fields that fit its signal and fills them from the stored values. It
 * must be called again after the model changes before the change appears here.
 */
#include "gui/screens/dac/config_channel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "gui/backend/app/app_colors.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/results/number_text.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/controls/input_field_custom_widget.h"
#include "gui/screens/dac/dac_actions.h"
#include "gui/screens/dac/dac_field_width.h"

namespace vrlgui {

namespace {

// Formats through integerText so numbers look the same as on the other DAC screens.
QString numberText(std::int64_t value) { return QString::fromStdString(integerText(value)); }

// The tip goes on both the wrapper and its inner editor, so hovering over either one shows it.
void setTip(InputFieldCustomWidget* field, const QString& tip) {
    field->setToolTip(tip);
    field->field()->setToolTip(tip);
}

}  // namespace

ConfigChannel::ConfigChannel(DacActions& actions, int channel, QWidget* parent)
    : QWidget(parent), actions_(actions), channel_(channel) {
    setObjectName(QStringLiteral("configChannel"));
    signalLabel_ = new QLabel(QStringLiteral("Signal Type"), this);
    signalType_ = new DropDownCustomWidget(100, 100, 40, this);
    signalType_->setObjectName(QStringLiteral("signalType"));
    signalType_->setAccessibleName(QStringLiteral("Signal Type"));
    // Assistive tools name a drop-down by its value: the description says what it sets.
    signalType_->setAccessibleDescription(QStringLiteral("Signal Type: the waveform channel ") + numberText(channel) +
                                          QStringLiteral(" plays"));
    signalLabel_->setBuddy(signalType_);
    signalType_->setOnChanged(
        [this](std::optional<QString> choice) { actions_.changeSignal(channel_, choice.value_or(QString())); });
    frequency_ = new InputFieldCustomWidget(
        QStringLiteral("Input Signal Frequency"),
        [this](const QString& text) { actions_.commitFrequency(channel_, text); }, this);
    setTip(frequency_,
           QStringLiteral("Input Signal Frequency must be significantly smaller than the Actual Sample Rate"));
    // Only the frequency field is widened here, because its label is the long one; the code fields
    // keep their default width.
    fitFieldToLabel(frequency_);
    dcCode_ = new InputFieldCustomWidget(
        QStringLiteral("DC Code"),
        [this](const QString& text) { actions_.commitCode(channel_, DacCodeField::dcCode, text); }, this);
    minCode_ = new InputFieldCustomWidget(
        QStringLiteral("Min Code"),
        [this](const QString& text) { actions_.commitCode(channel_, DacCodeField::minCode, text); }, this);
    maxCode_ = new InputFieldCustomWidget(
        QStringLiteral("Max Code"),
        [this](const QString& text) { actions_.commitCode(channel_, DacCodeField::maxCode, text); }, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->setSpacing(6);
    layout->addWidget(signalLabel_);
    layout->addWidget(signalType_);
    for (QWidget* field : {static_cast<QWidget*>(frequency_), static_cast<QWidget*>(dcCode_),
                           static_cast<QWidget*>(minCode_), static_cast<QWidget*>(maxCode_)}) {
        layout->addWidget(field);
    }
    layout->addStretch(1);
    refresh();
}

void ConfigChannel::refresh() {
    const DacScreenContext& context = actions_.context();
    const AppColors& colors = context.colors;
    const auto it = context.dac.channels.find(channel_);
    const bool known = it != context.dac.channels.end();
    const bool sine = known && it->second.signal == Signal::Sine;
    // A channel with no model entry shows "DC" as its value, although none of its fields are
    // shown.
    signalType_->setState(known ? QString(sine ? QStringLiteral("Sine") : QStringLiteral("DC")) : QStringLiteral("DC"),
                          {QStringLiteral("Sine"), QStringLiteral("DC")}, QColor::fromRgba(colors.textColor),
                          QColor::fromRgba(colors.surfaceColor), QColor::fromRgba(colors.textColor));
    // Sine shows the frequency and the min and max codes, DC shows only its code, and an unknown
    // channel shows none of the four.
    frequency_->setVisible(sine);
    minCode_->setVisible(sine);
    maxCode_->setVisible(sine);
    dcCode_->setVisible(known && !sine);
    if (!known) {
        return;
    }
    const DACChannel& channel = it->second;
    // Example: a max code of 4096 gives "Possible values 0-4095". The double is truncated to an
    // integer before the subtraction.
    const QString codeTip =
        QStringLiteral("Possible values 0-") + numberText(static_cast<std::int64_t>(actions_.maxCode()) - 1);
    for (InputFieldCustomWidget* field : {dcCode_, minCode_, maxCode_}) {
        setTip(field, codeTip);
    }
    // The fields are refilled from the model on every refresh, so each one shows the value that
    // was last stored.
    frequency_->setState(numberText(channel.frequency), true);
    dcCode_->setState(numberText(channel.dcCode), true);
    minCode_->setState(numberText(channel.minCode), true);
    maxCode_->setState(numberText(channel.maxCode), true);
}

}  // namespace vrlgui
