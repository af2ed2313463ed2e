// What the register view and its editors work with: the register map, the controller that moves
// values between it, the chip and files, the repaint requests, the colours, and whether a data
// exchange runs (during which the chip is not to be touched).
#pragma once

#include <functional>

namespace vrlgui {

class AppColors;
class Device;
class HomePageController;
class RegisterController;

struct RegisterViewContext {
    Device& device;
    RegisterController& controller;
    HomePageController& homePage;
    const AppColors& colors;
    std::function<bool()> isDataExchGoingOn;  // none: never

    bool exchangeRunning() const { return isDataExchGoingOn && isDataExchGoingOn(); }
};

}  // namespace vrlgui
