// The window's fixed arrangement: the ribbon, the register and settings side panels, the main
// panel inside the screenshot frame, and the connection bar at the bottom. Everything is rebuilt
// from the models when the home page controller repaints; no panel keeps state of its own.
#pragma once

#include <QWidget>

#include "gui/screens/mainwindow/home_page_services.h"

class QFrame;
class QToolButton;
class QMenuBar;

namespace vrlgui {

class AppContext;
class ConnectionStatusRow;
class ConnectionView;
class FocusMark;
class RegisterView;
class Ribbon;
class SettingsView;
class UIMenu;

class MyHomePage : public QWidget {
    Q_OBJECT

public:
    // The side panels' widths where the window has the room; as the window narrows they narrow
    // to what their toolbars need, and their rows scroll. Both open, they share one column, the
    // short settings above the registers, so the plot keeps its width.
    static constexpr int kRegisterPanelWidth = 500;
    static constexpr int kSettingsPanelWidth = 450;

    MyHomePage(AppContext& context, HomePageServices services, QMenuBar* menuBar, QWidget* parent = nullptr);

    void refresh();

    QString title() const { return title_; }
    Ribbon* ribbon() const { return ribbon_; }
    UIMenu* menu() const { return menu_; }
    QWidget* registerPanel() const { return registerPanel_; }
    RegisterView* registerView() const { return registerView_; }
    QWidget* settingsPanel() const { return settingsPanel_; }
    SettingsView* settingsView() const { return settingsView_; }
    QFrame* screenshotFrame() const { return screenshotFrame_; }
    QWidget* mainPanel() const { return mainPanel_; }
    QWidget* connectionBar() const { return connectionBar_; }
    QToolButton* hideConnectionButton() const { return hideConnection_; }
    QToolButton* showConnectionButton() const { return showConnection_; }
    ConnectionStatusRow* statusRow() const { return statusRow_; }
    ConnectionView* connectionView() const { return connectionView_; }
    QWidget* sidePanels() const { return sidePanels_; }
    FocusMark* focusMark() const { return focusMark_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshSettingsPanel();
    void fitSettingsHeight();
    void refreshMainPanel();
    void refreshTheme();
    bool isDataExchangeRunning() const;

    AppContext& context_;
    HomePageServices services_;
    QString title_;
    QMenuBar* menuBar_;
    Ribbon* ribbon_;
    QWidget* registerPanel_;
    RegisterView* registerView_;
    QWidget* settingsPanel_;
    QWidget* sidePanels_;
    FocusMark* focusMark_ = nullptr;
    SettingsView* settingsView_ = nullptr;
    QFrame* screenshotFrame_;
    QWidget* mainPanel_ = nullptr;
    QWidget* connectionBar_;
    QToolButton* hideConnection_;
    QToolButton* showConnection_;
    ConnectionStatusRow* statusRow_;
    ConnectionView* connectionView_;
    UIMenu* menu_;
    int themeShown_ = -1;
    uint32_t backgroundShown_ = 0;
};

}  // namespace vrlgui
