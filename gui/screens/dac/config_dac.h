// The DAC panel's configuration row: the channel picker, the requested, actual and highest
// sample rates and the play button. While the injection runs only the play button takes
// pointer input.
#pragma once

#include <QColor>
#include <QWidget>

class QToolButton;

namespace vrlgui {

class DacActions;
class DropDownCustomWidget;
class InputFieldCustomWidget;

class ConfigDAC : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPickerWidth = 150;

    ConfigDAC(DacActions& actions, QWidget* parent = nullptr);

    void refresh();

    DropDownCustomWidget* channelPicker() const { return picker_; }
    InputFieldCustomWidget* sampleRateField() const { return sampleRate_; }
    InputFieldCustomWidget* actualRateField() const { return actualRate_; }
    InputFieldCustomWidget* maxRateField() const { return maxRate_; }
    QToolButton* playButton() const { return play_; }
    bool playShowsStop() const { return showsStop_; }

private:
    DacActions& actions_;
    DropDownCustomWidget* picker_;
    InputFieldCustomWidget* sampleRate_;
    InputFieldCustomWidget* actualRate_;
    InputFieldCustomWidget* maxRate_;
    QToolButton* play_;
    bool showsStop_ = false;
    QColor iconColor_;
};

}  // namespace vrlgui
