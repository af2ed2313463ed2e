/*
 * Builds the DAC configuration row. Picker choices and sample-rate commits go to DacActions, and
 * the play button calls DacActions::play. refresh blocks pointer input on every control except
 * play while DacActions reports busy. It then rebuilds the picker entries and their ticks from
 * channelPickerItems and fills the three rates from the device info. The play icon is redrawn only
 * when the running state or the text colour has changed since it was last drawn.
 */
#include "gui/screens/dac/config_dac.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "gui/backend/app/app_colors.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/results/number_text.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/controls/input_field_custom_widget.h"
#include "gui/screens/dac/dac_actions.h"
#include "gui/screens/dac/dac_channel_selection.h"
#include "gui/screens/dac/dac_field_width.h"

namespace vrlgui {

namespace {

// Unlike the channel card's helper, this one also widens each field to fit its label.
void setTip(InputFieldCustomWidget* field, const QString& tip) {
    field->setToolTip(tip);
    field->field()->setToolTip(tip);
    fitFieldToLabel(field);
}

// Play and stop drawn in the theme's text colour, which the style's own icons ignore.
QIcon playIcon(bool stop, const QColor& color) {
    // 28 by 28 to match the icon size set on the play button.
    QPixmap pixmap(28, 28);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (stop) {
        // Stop is a 16-pixel square centred in the 28-pixel pixmap.
        painter.drawRoundedRect(QRectF(6, 6, 16, 16), 2, 2);
    } else {
        // Play is a right-pointing triangle.
        painter.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(24, 14), QPointF(7, 24)}));
    }
    return QIcon(pixmap);
}

}  // namespace

ConfigDAC::ConfigDAC(DacActions& actions, QWidget* parent) : QWidget(parent), actions_(actions) {
    setObjectName(QStringLiteral("configDac"));
    picker_ = new DropDownCustomWidget(kPickerWidth, kPickerWidth, 40, this);
    picker_->setObjectName(QStringLiteral("channelPicker"));
    picker_->setPlaceholderText(QStringLiteral("Select Channel"));
    picker_->setAccessibleName(QStringLiteral("Select Channel"));
    // Assistive tools name a drop-down by its value: the description says what it is.
    picker_->setAccessibleDescription(QStringLiteral("Channel selection"));
    // The styled delegate draws the entries' check boxes, which the menu delegate leaves out.
    picker_->setItemDelegate(new QStyledItemDelegate(picker_));
    // The entry text is parsed back into a channel number inside toggleChannel; text that does not
    // parse gives -1, which leaves the selection as it is.
    picker_->setOnChanged([this](std::optional<QString> text) { actions_.toggleChannel(text.value_or(QString())); });

    sampleRate_ = new InputFieldCustomWidget(
        QStringLiteral("Sample Rate"), [this](const QString& text) { actions_.commitSampleRate(text); }, this);
    setTip(sampleRate_, QStringLiteral("Sample Rate (sps)"));
    // The actual and highest rates get no commit handler; refresh fills them from the device info
    // and from a fixed text.
    actualRate_ = new InputFieldCustomWidget(QStringLiteral("Actual Sample Rate (sps)"), nullptr, this);
    setTip(actualRate_, QStringLiteral("Actual Sample Rate (sps)"));
    maxRate_ = new InputFieldCustomWidget(QStringLiteral("Max Recommended Sample Rate (SPS)"), nullptr, this);
    setTip(maxRate_, QStringLiteral("Maximum Recommended Sample Rate(sps)"));

    play_ = new QToolButton(this);
    play_->setObjectName(QStringLiteral("playButton"));
    play_->setToolTip(QStringLiteral("Play Button"));
    play_->setAccessibleName(QStringLiteral("Play Button"));
    play_->setIconSize(QSize(28, 28));
    play_->setAutoRaise(true);
    connect(play_, &QToolButton::clicked, this, [this] { actions_.play(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(16);
    layout->addWidget(picker_);
    layout->addWidget(sampleRate_);
    layout->addWidget(actualRate_);
    layout->addWidget(maxRate_);
    layout->addWidget(play_);
    layout->addStretch(1);
    refresh();
}

void ConfigDAC::refresh() {
    const DacScreenContext& context = actions_.context();
    const AppColors& colors = context.colors;
    const bool busy = actions_.busy();
    for (QWidget* w : {static_cast<QWidget*>(picker_), static_cast<QWidget*>(sampleRate_),
                       static_cast<QWidget*>(actualRate_), static_cast<QWidget*>(maxRate_)}) {
        // The play button is left out so a running injection can still be stopped; key input is
        // not blocked here and is refused in DacActions instead.
        w->setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    }

    const std::vector<ChannelPickerItem> items =
        channelPickerItems(context.device.info.channelCount, context.dac.selectedChannels);
    QStringList texts;
    for (const ChannelPickerItem& item : items) {
        texts.append(item.text);
    }
    const QColor text = QColor::fromRgba(colors.textColor);
    picker_->setState(std::nullopt, texts, text, QColor::fromRgba(colors.surfaceColor), text);
    // If the model is not a QStandardItemModel the ticks are skipped; the loop stops at the
    // shorter of the row count and the item count.
    if (auto* model = qobject_cast<QStandardItemModel*>(picker_->model())) {
        for (int i = 0; i < model->rowCount() && i < static_cast<int>(items.size()); ++i) {
            QStandardItem* entry = model->item(i);
            // Choosing the entry toggles it; the box only shows the state.
            entry->setFlags(entry->flags() & ~Qt::ItemIsUserCheckable);
            const Qt::CheckState state = items[static_cast<std::size_t>(i)].ticked ? Qt::Checked : Qt::Unchecked;
            // checkState reads an entry with no check data as Unchecked, so the validity test is
            // what gives unticked entries explicit data and therefore a box.
            if (entry->checkState() != state || !entry->data(Qt::CheckStateRole).isValid()) {
                entry->setCheckState(state);
            }
        }
    }

    const DeviceInfo& info = context.device.info;
    sampleRate_->setState(QString::fromStdString(integerText(info.requestedSampleRate)), true);
    actualRate_->setState(QString::fromStdString(integerText(info.sampleRate)), false);
    // The highest rate is a fixed text, not a value taken from the device.
    maxRate_->setState(QStringLiteral(" 4000"), false);

    // The first refresh always draws, because the button has no icon yet.
    if (showsStop_ != context.dac.injectionRunning || iconColor_ != text || play_->icon().isNull()) {
        showsStop_ = context.dac.injectionRunning;
        iconColor_ = text;
        play_->setIcon(playIcon(showsStop_, text));
    }
}

}  // namespace vrlgui
