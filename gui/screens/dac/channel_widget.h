// One selected channel's card: "Channel n" with a close button above, the channel's settings on
// the left and its output chart filling the rest.
#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace vrlgui {

class ConfigChannel;
class DACChart;
class DacActions;

class ChannelWidget : public QFrame {
    Q_OBJECT

public:
    static constexpr int kHeight = 300;
    static constexpr int kMaxWidth = 1000;

    ChannelWidget(DacActions& actions, int channel, std::function<void()> onRemove, QWidget* parent = nullptr);

    void refresh();

    int channel() const { return channel_; }
    QLabel* title() const { return title_; }
    QToolButton* closeButton() const { return close_; }
    ConfigChannel* config() const { return config_; }
    DACChart* chart() const { return chart_; }

private:
    DacActions& actions_;
    int channel_;
    std::function<void()> onRemove_;
    QLabel* title_;
    QToolButton* close_;
    ConfigChannel* config_;
    DACChart* chart_;
    uint32_t styledFor_ = 0;
};

}  // namespace vrlgui
