// The titles the window and its home page carry.
#pragma once

#include <QString>

#include "gui/backend/app/version.h"

namespace vrlgui {

QString windowTitle(const Version& version);    // "Varnello GUI Version:1.0.0"
QString homePageTitle(const Version& version);  // "Varnello GUI - Version:1.0.0"

}  // namespace vrlgui
