// The desktop program's own version and the library API version it was built for.
#pragma once

#include <QString>

namespace vrlgui {

struct Version {
    int major = 1;
    int minor = 0;
    int patch = 0;
    int apiMajor = 1;  // the library API the program speaks; its patch is not compared
    int apiMinor = 4;

    // "Version:" and major.minor.patch, e.g. "Version:1.0.0".
    QString getVersionString() const;
};

}  // namespace vrlgui
