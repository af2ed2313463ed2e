// The selected part's register-map text, from the install prefix's devices folder only.
#include "gui/backend/binding/dll_comm.h"
#include "client/dal_library_path.h"
#include "gui/backend/device/register_map_file.h"

namespace vrlgui {

QString DllComm::getSVDFile() {
    QString prefix = paths_.installPrefix.isEmpty()
                         ? QString::fromStdString(vrl::client::InstallPrefix(vrl::client::ProcessEnvironment,
                                                                             vrl::client::BuiltInInstallPrefix()))
                         : paths_.installPrefix;
    return readRegisterMapFile(prefix, models_.device.partNumber(), getSupportedDevices(models_.device.familyName()));
}

}  // namespace vrlgui
