/*
 * A framed card for one DAC channel. It holds a bold title with a close button that calls the
 * owner's removal handler, and a ConfigChannel on the left with a DACChart stretched beside it.
 * refresh reads the shared screen context from the actions object and restyles the card only when
 * the surface colour changes. It then refreshes the settings panel and feeds the chart the
 * channel's outputs, playback rate, maximum code and theme.
 */
#include "gui/screens/dac/channel_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/backend/app/app_colors.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/results/number_text.h"
#include "gui/screens/charts/chart_theme.h"
#include "gui/screens/dac/config_channel.h"
#include "gui/screens/dac/dac_actions.h"
#include "gui/screens/dac/dac_chart.h"

namespace vrlgui {

ChannelWidget::ChannelWidget(DacActions& actions, int channel, std::function<void()> onRemove, QWidget* parent)
    : QFrame(parent), actions_(actions), channel_(channel), onRemove_(std::move(onRemove)) {
    // The object name lets the style sheet's selector match this frame alone and not other frames
    // inside it.
    setObjectName(QStringLiteral("channelCard"));
    setFixedHeight(kHeight);
    setMaximumWidth(kMaxWidth);
    const QString name = QStringLiteral("Channel ") + QString::fromStdString(integerText(channel));
    setAccessibleName(name);
    title_ = new QLabel(name, this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    close_ = new QToolButton(this);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setAutoRaise(true);
    close_->setToolTip(QStringLiteral("Close"));
    close_->setAccessibleName(QStringLiteral("Close ") + name);
    // The card does not remove itself; the owner's handler decides what closing means.
    connect(close_, &QToolButton::clicked, this, [this] {
        if (onRemove_) {
            onRemove_();
        }
    });
    config_ = new ConfigChannel(actions_, channel_, this);
    chart_ = new DACChart(this);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 0, 0);
    header->addWidget(title_);
    header->addStretch(1);
    header->addWidget(close_);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(config_);
    // The stretch gives any extra width to the chart, while the settings panel keeps its own size.
    body->addWidget(chart_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(2);
    layout->addLayout(header);
    layout->addLayout(body, 1);
    // styledFor_ starts at 0, so this first refresh applies the style unless the surface colour is
    // itself 0.
    refresh();
}

void ChannelWidget::refresh() {
    const DacScreenContext& context = actions_.context();
    const AppColors& colors = context.colors;
    // The style is keyed on the surface colour only: a text colour change on the same surface does
    // not restyle the card.
    if (styledFor_ != colors.surfaceColor) {
        styledFor_ = colors.surfaceColor;
        const QColor border = QColor::fromRgba(colors.textColor);
        // The border is the text colour at alpha 90 of 255, written in HexArgb form so the style
        // sheet keeps the transparency.
        setStyleSheet(QStringLiteral("QFrame#channelCard { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                     " QFrame#channelCard QLabel { color: %3; }")
                          .arg(QColor::fromRgba(colors.surfaceColor).name(),
                               QColor(border.red(), border.green(), border.blue(), 90).name(QColor::HexArgb),
                               border.name()));
    }
    config_->refresh();
    const auto it = context.dac.channels.find(channel_);
    // The static empty vector gives the chart a lasting reference when the model has no entry for
    // this channel.
    static const std::vector<int> none;
    // Each channel's outputs play at its own rate, not at the total over the sine channels.
    const int rate = context.dac.channelRate > 0 ? context.dac.channelRate : context.device.info.sampleRate;
    chart_->setState(it != context.dac.channels.end() ? it->second.outputs : none, rate, actions_.maxCode(),
                     ChartTheme::from(colors));
}

}  // namespace vrlgui
