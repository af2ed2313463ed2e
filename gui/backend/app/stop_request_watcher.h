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

    // Installs the process's handlers and starts watching; a request that arrived before is seen
    // at the first poll.
    explicit StopRequestWatcher(QObject* parent = nullptr);

signals:
    void stopRequested();  // once

private:
    QTimer poll_;
};

}  // namespace vrlgui
