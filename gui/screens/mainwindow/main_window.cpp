#include "gui/screens/mainwindow/main_window.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "gui/backend/app/app_context.h"
#include "gui/backend/app/app_titles.h"
#include "gui/screens/mainwindow/my_home_page.h"

namespace vrlgui {

MainWindow::MainWindow(MyAppState& appState, const Version& version, QWidget* parent)
    : QMainWindow(parent), appState_(appState), mainPanel_(new QWidget(this)) {
    setWindowTitle(vrlgui::windowTitle(version));
    mainPanel_->setObjectName(QStringLiteral("mainPanel"));
    setCentralWidget(mainPanel_);
    resize(1280, 800);
}

MainWindow::MainWindow(AppContext& context, HomePageServices services, QWidget* parent)
    : QMainWindow(parent), appState_(context.appState) {
    setWindowTitle(vrlgui::windowTitle(context.version));
    homePage_ = new MyHomePage(context, std::move(services), menuBar(), this);
    setCentralWidget(homePage_);
    resize(1280, 800);
}

QWidget* MainWindow::mainPanel() const { return homePage_ != nullptr ? homePage_->mainPanel() : mainPanel_; }

void MainWindow::closeEvent(QCloseEvent* event) {
    appState_.handleExit();
    event->accept();
}

}  // namespace vrlgui
