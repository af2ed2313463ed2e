// The program's one window. Made with the application's context it holds the home page with its
// menus, ribbon and panels; made with the application state alone it holds an empty panel.
// Closing it is the program's exit request and runs the library clean-up before the event loop
// ends.
#pragma once

#include <QMainWindow>

#include "gui/backend/app/my_app_state.h"
#include "gui/backend/app/version.h"
#include "gui/screens/mainwindow/home_page_services.h"

class QCloseEvent;

namespace vrlgui {

class AppContext;
class MyHomePage;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The least size at which every screen shows whole, with both side panels open too: the
    // connection bar's row, the analysis tab's settings column and a plot of its least width
    // beside the narrowed panels. A window made smaller all the same (a window manager that
    // ignores the hint) scrolls its contents rather than laying them over each other.
    static constexpr QSize kMinimumSize{1230, 560};

    MainWindow(MyAppState& appState, const Version& version, QWidget* parent = nullptr);
    explicit MainWindow(AppContext& context, HomePageServices services = {}, QWidget* parent = nullptr);

    QWidget* mainPanel() const;
    MyHomePage* homePage() const { return homePage_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MyAppState& appState_;
    QWidget* mainPanel_ = nullptr;
    MyHomePage* homePage_ = nullptr;
};

}  // namespace vrlgui
