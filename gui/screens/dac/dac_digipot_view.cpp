/*
 * Builds the DAC panel around one DacActions object that the configuration row and the channel
 * cards share; refresh blocks pointer input on the cards while the actions report busy, then
 * refreshes both children.
 */
#include "gui/screens/dac/dac_digipot_view.h"

#include <QVBoxLayout>

#include "gui/backend/app/home_page_controller.h"
#include "gui/screens/controls/notice_bar.h"
#include "gui/screens/dac/channels_screen.h"
#include "gui/screens/dac/config_dac.h"
#include "gui/screens/dac/dac_actions.h"

namespace vrlgui {

DACDigipotView::DACDigipotView(DacScreenContext context, QWidget* parent)
    : QWidget(parent), actions_(std::make_unique<DacActions>(std::move(context), [this](const QString& text) {
          showSnackBar(this, text, true);
      })) {
    setObjectName(QStringLiteral("dacPanel"));
    setAccessibleName(QStringLiteral("DAC"));
    config_ = new ConfigDAC(*actions_, this);
    channels_ = new ChannelsScreen(*actions_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(config_);
    layout->addWidget(channels_, 1);
    refresh();
}

DACDigipotView::~DACDigipotView() {
    // The children use the actions; they go first.
    delete channels_;
    delete config_;
}

void DACDigipotView::refresh() {
    // Busy is read only here, so the cards take up a change of it at the next refresh.
    channels_->setAttribute(Qt::WA_TransparentForMouseEvents, actions_->busy());
    config_->refresh();
    channels_->refresh();
}

void DACDigipotView::removeChannel(int channel) { actions_->removeChannel(channel); }

void DACDigipotView::refreshState() { actions_->context().homePage.refreshMainPanel(); }

}  // namespace vrlgui
