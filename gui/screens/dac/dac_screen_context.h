// What the DAC screens read and drive: the DAC model, the selected part, the library facade, the
// repaint requests, the theme, the code limits and the data-exchange gate.
#pragma once

#include <functional>

namespace vrlgui {

class AppColors;
class DACModel;
class Device;
class Formulas;
class GenericComm;
class HomePageController;

struct DacScreenContext {
    DACModel& dac;
    Device& device;
    GenericComm& comm;
    HomePageController& homePage;
    const AppColors& colors;
    const Formulas& formulas;
    std::function<bool()> isDataExchGoingOn;  // none: never
};

}  // namespace vrlgui
