// Turns the operating system's terminate and interrupt requests into one signal on the UI thread,
// so that the program closes its window, and so cleans up, as when the user closes it.
#pragma once

#include <QObject>
#include <QTimer>

namespace vrlgui {

class StopRequestWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollMs = 100;

    // Installs the process's handlers; the earlier in main, the fewer requests end the process
    // before it can clean up. Later calls change nothing.
    static void installHandlers();

    // Installs the handlers and starts watching; a request that arrived before is seen at the
    // first poll. Needs the application object.
    explicit StopRequestWatcher(QObject* parent = nullptr);

signals:
    void stopRequested();  // once

private:
    QTimer poll_;
};

}  // namespace vrlgui
