// The firmware upload job: the board into its bootloader, the image, and the board back in its
// application, on a job thread of its own.

#include <string>
#include <utility>

#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/data_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/tcp_bridge.h"
#include "platform/regular_file.h"

namespace qvtr {

bool DeviceCtrl::IsHttpOpen() {
    TcpBridge* client = comm_.ServiceClient();
    if (client == nullptr) return false;
    DataPath& path = client->GetDataPath();
    // A link that died is no HTTP connection any more, also before the root has let it go.
    return path.IsHttpLink() && path.IsLinkUsable();
}

int32_t DeviceCtrl::UploadFirmware(const std::string& serial, const std::string& file) {
    if (file.empty()) {
        LogMessage(LOG_ERROR, "Firmware file name is missing.");
        return API_ERR_INVALID_INPUT;
    }
    // A named pipe or a device would block the upload thread, and with it the clean-up.
    vrl::platform::RegularFileReader image;
    if (!image.Open(file)) {
        LogMessage(LOG_ERROR, "Firmware file desired to be uploaded doesn't exist.");
        return API_ERR_INVALID_INPUT;
    }
    // Refused before the board is switched into its bootloader, where it would wait for an
    // image that never comes.
    if (image.Size() == 0) {
        LogMessage(LOG_ERROR, "Firmware file desired to be uploaded is empty.");
        return API_ERR_INVALID_INPUT;
    }
    image.Close();
    if (!IsHttpOpen()) return API_ERR_INCOMPATIBLE_OPMODE;
    AbstractBridge* bridge = ActiveBridge();
    if (bridge == nullptr) return API_ERR_INCOMPATIBLE_OPMODE;
    int32_t code = bridge->EnterBootloader(serial);
    if (code == API_OK) code = bridge->FirmwareUpload(serial, file);
    if (code == API_OK) code = bridge->WaitForApplication(serial);
    return code;
}

// One upload at a time; the job keeps its own copies of the texts. The destructor joins the job
// before the bridges it uses go.
int32_t DeviceCtrl::StartFirmwareUpload(std::string serial, std::string file, ResultCallback callback, int32_t user) {
    if (!IsHttpOpen()) return API_ERR_INCOMPATIBLE_OPMODE;
    if (!ClaimUpload()) return API_ERR_SAME_OPERATION_RUNNING;
    const bool started = jobs_.Start([this, serial = std::move(serial), file = std::move(file), callback, user] {
        int32_t code = API_ERR_UNKNOWN;
        try {
            code = UploadFirmware(serial, file);
        } catch (...) {
            LogMessage(LOG_ERROR, "Firmware upload failed with an exception (code: %d)", API_ERR_UNKNOWN);
        }
        if (callback != nullptr) callback(user, code);
        ReleaseUpload();
    });
    if (!started) {
        ReleaseUpload();
        return API_ERR_INVALID_REQUEST;
    }
    return API_OK;
}

}  // namespace qvtr
