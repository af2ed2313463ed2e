/*
 * Prefixes the version string with the program name; the home page's title adds a dash.
 */
#include "gui/backend/app/app_titles.h"

namespace vrlgui {

QString windowTitle(const Version& version) { return QStringLiteral("Varnello GUI ") + version.getVersionString(); }

QString homePageTitle(const Version& version) { return QStringLiteral("Varnello GUI - ") + version.getVersionString(); }

}  // namespace vrlgui
