// What the window takes from outside the back end's models: the connection flags it reads, the
// register read it starts, the document launcher, the install prefix, the file picker, the
// Downloads saver and the clock of file names. Unset members take the standard forms.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

#include "gui/backend/results/downloads_file.h"

namespace vrlgui {

struct HomePageServices {
    std::function<bool()> isDataExchGoingOn;  // none: the connection controller's
    std::function<bool()> fwMode;             // none: the connection controller's
    std::function<bool()> hasRegisters;       // none: the library's answer and a map with registers
    std::function<void()>
        refreshRegisterFields;  // reads every register when the panel opens; none: the register controller
    std::function<bool(const QUrl&)> openDocument;  // false when it cannot be opened; none: the desktop's
    QString installPrefix;                          // empty: the folder above the program's
    PickFileToOpen pickFileToOpen;                  // none: the file-open dialog
    SaveToDownloads saveToDownloads;                // none: the Downloads folder
    UtcClock utcClock;                              // none: the system clock
};

}  // namespace vrlgui
