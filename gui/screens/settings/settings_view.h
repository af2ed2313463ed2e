// The general settings panel: seconds of data to save, the slowdown of the continuous
// time-domain plot and the theme, each a labelled drop-down. It shows the settings model at every
// refresh and changes it only on a pick by the user.
#pragma once

#include <QScrollArea>

namespace vrlgui {

class AppColors;
class DropDownCustomWidget;
class HomePageController;
class SettingsModel;

class SettingsView : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kPanelWidth = 450;

    SettingsView(SettingsModel& settings, AppColors& colors, HomePageController& homePage, QWidget* parent = nullptr);

    void refresh();
    void changeTheme(const QString& value);

    DropDownCustomWidget* secondsDropDown() const { return seconds_; }
    DropDownCustomWidget* slowdownDropDown() const { return slowdown_; }
    DropDownCustomWidget* themeDropDown() const { return theme_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SettingsModel& settings_;
    AppColors& colors_;
    HomePageController& homePage_;
    DropDownCustomWidget* seconds_;
    DropDownCustomWidget* slowdown_;
    DropDownCustomWidget* theme_;
};

}  // namespace vrlgui
