// The selected part's register-map text, from the install prefix's devices folder only.
#include "gui/backend/binding/dll_comm.h"
#include "gui/backend/binding/library_location.h"
#include "gui/backend/device/register_map_file.h"

namespace vrlgui {

QString DllComm::getSVDFile() {
    QString prefix = paths_.installPrefix.isEmpty() ? QString::fromStdString(InstallPrefix()) : paths_.installPrefix;
    return readRegisterMapFile(prefix, models_.device.partNumber(), getSupportedDevices(models_.device.familyName()));
}

}  // namespace vrlgui
