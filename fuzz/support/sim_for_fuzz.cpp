#include "fuzz/support/sim_for_fuzz.h"

#include <string>

#include "fuzz/support/loopback_peer.h"
#include "sim/sim_config.h"

namespace vrl::fuzz {

std::unique_ptr<qvtr::sim::SimService> MakeFuzzSimService() {
    static const bool quiet = (SilenceLogs(), true);
    (void)quiet;
    qvtr::sim::SimConfig config;
    std::string error;
    // No reboot wait, and uploads small enough for fuzz inputs.
    if (!qvtr::sim::ParseSimArgs({"--reboot-ms", "0", "--upload-max-bytes", "65536"}, config, error)) return nullptr;
    return qvtr::sim::MakeSimService(config, error);
}

}  // namespace vrl::fuzz
