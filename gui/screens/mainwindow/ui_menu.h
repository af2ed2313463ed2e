// The menu bar's File and Help menus: sample-buffer export and import, the screenshot of the
// main panel, the user guide and the about box, each ending with its notice.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

#include "gui/screens/mainwindow/home_page_services.h"

class QAction;
class QMenuBar;
class QWidget;

namespace vrlgui {

class AppContext;

class UIMenu : public QObject {
    Q_OBJECT

public:
    // `frame` is the screenshot frame, lent to the connection controller's screenshot controller
    // while the menu lives; notices go to the window of `noticeCaller`.
    UIMenu(AppContext& context, const HomePageServices& services, QMenuBar* menuBar, QWidget* frame,
           QWidget* noticeCaller);
    ~UIMenu() override;

    QAction* exportAction() const { return export_; }
    QAction* importAction() const { return import_; }
    QAction* screenshotAction() const { return screenshot_; }
    QAction* helpAction() const { return help_; }
    QAction* aboutAction() const { return about_; }

    QUrl userGuideAddress() const;
    bool downloadCSV();
    bool importcsv();
    // What an import came to: none when it succeeded or the dialog was cancelled, else the error
    // notice that says why nothing was imported.
    std::optional<QString> importSampleBuffer();
    bool saveImage();
    void openUserGuide();
    void showAbout();

private:
    AppContext& context_;
    const HomePageServices& services_;
    QPointer<QWidget> frame_;
    QPointer<QWidget> noticeCaller_;
    QAction* export_;
    QAction* import_;
    QAction* screenshot_;
    QAction* help_;
    QAction* about_;
};

}  // namespace vrlgui
