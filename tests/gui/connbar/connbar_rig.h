// A simulated service with four boards (a SAR part, a delta-sigma part with registers, a DAC and
// a board in its bootloader) on free loopback ports, the program's context over the real library,
// and the connection bar in a shown window.
#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "gui/backend/app/app_context.h"
#include "gui/screens/connection/connection_view.h"
#include "tests/gui/support/sim_rig.h"

namespace vrlgui::test {

inline const QString kSimHost = QStringLiteral("127.0.0.2");  // not the local host: no start script
inline const QString kSarSerial = QStringLiteral("SNSAR1");
inline const QString kBootSerial = QStringLiteral("SNBOOT2");
inline const QString kDsSerial = QStringLiteral("SNDS3");
inline const QString kDacSerial = QStringLiteral("SNDAC4");

class ConnBarRig {
public:
    ConnBarRig();
    ~ConnBarRig();

    bool ok() const { return error.empty(); }
    QString entryOf(const QString& serial) const;

    std::string error;
    SimRig sim;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QWidget> window;
    ConnectionView* view = nullptr;
    // The picker's answer and the folders it was opened in.
    std::optional<QString> pickedFirmware;
    QStringList pickerFolders;
    // Runs inside the part rebuild, after it, when set.
    std::function<void()> duringRebuild;
    QStringList rebuilds;
};

}  // namespace vrlgui::test
