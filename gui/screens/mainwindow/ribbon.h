// The vertical button bar on the window's left: Settings, Register View (parts with a register
// map) and Results (ADC parts). A button is highlighted while its panel is shown; only the user's
// changes of a button's checked state act (a click, a key or an assistive tool's toggle).
#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace vrlgui {

class HomePageController;

struct RibbonState {
    bool hasRegisters = false;
    bool isAdc = true;  // SAR or delta-sigma part
    bool dataExchangeRunning = false;
};

class Ribbon : public QWidget {
    Q_OBJECT

public:
    Ribbon(HomePageController& homePage, std::function<bool()> dataExchangeRunning,
           std::function<void()> refreshRegisterFields, QWidget* parent = nullptr);

    void refresh(const RibbonState& state);

    QToolButton* settingsButton() const { return settings_; }
    QToolButton* registerViewButton() const { return registerView_; }
    QToolButton* resultsButton() const { return results_; }

private:
    void showRegisterView(bool shown);

    HomePageController& homePage_;
    std::function<bool()> dataExchangeRunning_;
    std::function<void()> refreshRegisterFields_;
    QToolButton* settings_;
    QToolButton* registerView_;
    QToolButton* results_;
};

}  // namespace vrlgui
