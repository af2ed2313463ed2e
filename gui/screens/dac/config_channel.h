// One channel's signal settings: the signal type and, for a sine, its frequency and code limits,
// for DC its code. A channel the DAC model has no entry for shows only the signal type.
#pragma once

#include <QWidget>

class QLabel;

namespace vrlgui {

class DacActions;
class DropDownCustomWidget;
class InputFieldCustomWidget;

class ConfigChannel : public QWidget {
    Q_OBJECT

public:
    ConfigChannel(DacActions& actions, int channel, QWidget* parent = nullptr);

    void refresh();

    int channel() const { return channel_; }
    DropDownCustomWidget* signalType() const { return signalType_; }
    InputFieldCustomWidget* frequencyField() const { return frequency_; }
    InputFieldCustomWidget* dcCodeField() const { return dcCode_; }
    InputFieldCustomWidget* minCodeField() const { return minCode_; }
    InputFieldCustomWidget* maxCodeField() const { return maxCode_; }

private:
    DacActions& actions_;
    int channel_;
    QLabel* signalLabel_;
    DropDownCustomWidget* signalType_;
    InputFieldCustomWidget* frequency_;
    InputFieldCustomWidget* dcCode_;
    InputFieldCustomWidget* minCode_;
    InputFieldCustomWidget* maxCode_;
};

}  // namespace vrlgui
