// The SPI clock field of the generic-SPI mode. It takes the stored clock once, when made, and
// hands every commit to the library; a refused or out-of-range value gives a notice and leaves
// the stored clock as it was.
#pragma once

#include <functional>

#include "gui/screens/controls/commit_line_edit.h"

namespace vrlgui {

class SettingsModel;

class BaudRateWidget : public CommitLineEdit {
    Q_OBJECT

public:
    using BaudSetter = std::function<bool(int)>;  // the library's SPI clock setting

    BaudRateWidget(SettingsModel& settings, BaudSetter setBaudrate, std::function<void()> repaintMainPanel,
                   QWidget* parent = nullptr);

    void modifyBR(const QString& text);
    static QString tooltipText(const SettingsModel& settings);

private:
    SettingsModel& settings_;
    BaudSetter setBaudrate_;
    std::function<void()> repaintMainPanel_;
};

}  // namespace vrlgui
