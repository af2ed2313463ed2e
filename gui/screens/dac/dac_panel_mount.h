// The DAC panel as the main window mounts it, over the program's context.
#pragma once

#include <QWidget>

#include <functional>

namespace vrlgui {

class AppContext;

QWidget* makeDacPanel(AppContext& context, std::function<bool()> isDataExchGoingOn, QWidget* parent);

// Refreshes the panel when `panel` is the DAC panel; false otherwise.
bool refreshDacPanel(QWidget* panel);

}  // namespace vrlgui
