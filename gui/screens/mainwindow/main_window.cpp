#include "gui/screens/mainwindow/main_window.h"

#include <QCloseEvent>

#include "gui/backend/app/app_titles.h"

namespace vrlgui {

MainWindow::MainWindow(MyAppState& appState, const Version& version, QWidget* parent)
    : QMainWindow(parent), appState_(appState), mainPanel_(new QWidget(this)) {
    setWindowTitle(vrlgui::windowTitle(version));
    mainPanel_->setObjectName(QStringLiteral("mainPanel"));
    setCentralWidget(mainPanel_);
    resize(1280, 800);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    appState_.handleExit();
    event->accept();
}

}  // namespace vrlgui
