// Board-list extraction as the control and HTTP replies feed it: a whole list, then the same
// text as the board reply of the first listed board, then the lookups.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dal/link/data_path.h"
#include "dal/link/tcp_bridge.h"
#include "fuzz/support/loopback_peer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (vrl::fuzz::SilenceLogs(), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);  // replies are read as text
    // One client for the run, as in the program: its buffers are large, and a list parse
    // replaces whatever the last input left.
    static qvtr::TcpBridge bridge(nullptr);
    qvtr::DataPath& path = bridge.GetDataPath();
    path.ParseDeviceList(text.c_str());
    const qvtr::DeviceListSet lists = path.Lists().GetPublished();
    if (!lists.boards.empty()) path.parse_response(lists.boards.front().id, text.c_str());
    std::string out;
    for (int32_t id : path.Lists().GetDeviceIds()) {
        path.GetDeviceSerial(id, out);
        path.GetDeviceDescription(id, out);
        path.GetBoardPort(id);
        bool bootloader = false;
        std::string where;
        path.FindDeviceBySerial(out, where, bootloader);
    }
    return 0;
}
