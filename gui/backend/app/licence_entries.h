// The licences the program names on its about box's licence page.
#pragma once

#include "gui/backend/app/licence_registry.h"

namespace vrlgui {

// Adds, in order: the product's licence agreement, the web addresses of the licences of
// LibUsbDotNet, HidSharp, PocketFFT, the Cephes math library and NSIS, then the notices of the
// two toolkits this build is made with, Qt and QCustomPlot.
void initMyLibrary(LicenceRegistry& registry);

}  // namespace vrlgui
