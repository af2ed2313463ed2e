// The DAC panel, the main panel while a DAC part is selected: the configuration row on top and
// the channel cards below. The channel cards ignore pointer input while the injection runs.
#pragma once

#include <QWidget>

#include <memory>

#include "gui/screens/dac/dac_screen_context.h"

namespace vrlgui {

class ChannelsScreen;
class ConfigDAC;
class DacActions;

class DACDigipotView : public QWidget {
    Q_OBJECT

public:
    DACDigipotView(DacScreenContext context, QWidget* parent = nullptr);
    ~DACDigipotView() override;

    void refresh();
    void removeChannel(int channel);
    void refreshState();

    ConfigDAC* config() const { return config_; }
    ChannelsScreen* channels() const { return channels_; }
    DacActions& actions() const { return *actions_; }

private:
    std::unique_ptr<DacActions> actions_;
    ConfigDAC* config_;
    ChannelsScreen* channels_;
};

}  // namespace vrlgui
