// vrl_gui: wires the back end and the screens together and runs the event loop.
#include <QApplication>
#include <QLocale>

#include <clocale>
#include <utility>

#include "gui/backend/app/app_context.h"
#include "gui/backend/app/licence_entries.h"
#include "gui/backend/app/stop_request_watcher.h"
#include "gui/screens/mainwindow/file_open_dialog.h"
#include "gui/screens/mainwindow/main_window.h"

int main(int argc, char** argv) {
    vrlgui::StopRequestWatcher::installHandlers();
    // English (United States) is the program's only locale; numbers never go through QLocale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);
    // The application object takes the process locale from the environment; number texts of the
    // C library must not get a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    vrlgui::StopRequestWatcher stopRequests;

    vrlgui::AppContextSetup setup;
    setup.pickFileToOpen = vrlgui::pickWithDialog;
    vrlgui::AppContext context(std::move(setup));
    context.checkApiVersion();  // a mismatch still opens the window, with the message among the errors
    vrlgui::initMyLibrary(context.licences);

    vrlgui::MainWindow window(context);
    // The window's close event is the exit; quitting without one still cleans up, once.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &context.appState, &vrlgui::MyAppState::handleExit);
    QObject::connect(&stopRequests, &vrlgui::StopRequestWatcher::stopRequested, &window, &QWidget::close);
    context.appState.start();
    window.show();
    return application.exec();
}
