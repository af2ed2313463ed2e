// The program's one window. Until the screens exist it holds an empty panel; closing it is the
// program's exit request and runs the library clean-up before the event loop ends.
#pragma once

#include <QMainWindow>

#include "gui/backend/app/my_app_state.h"
#include "gui/backend/app/version.h"

class QCloseEvent;

namespace vrlgui {

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(MyAppState& appState, const Version& version, QWidget* parent = nullptr);

    QWidget* mainPanel() const { return mainPanel_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MyAppState& appState_;
    QWidget* mainPanel_;
};

}  // namespace vrlgui
