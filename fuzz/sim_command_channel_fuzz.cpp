// The simulator's command channel: each input line as a test harness would send it, then the
// same input over a loopback connection to the channel's session.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/loopback_peer.h"
#include "fuzz/support/sim_for_fuzz.h"
#include "sim/command_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vrl::fuzz::RequestPeer peer;
    auto service = vrl::fuzz::MakeFuzzSimService();
    if (!service || !peer.Listening()) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view rest = input;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        (void)qvtr::sim::RunCommand(std::string(rest.substr(0, end)), *service);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    const std::atomic<bool> stop{false};
    peer.Run(input,
             [&](vrl::platform::TcpConnection c) { qvtr::sim::ServeCommandConnection(std::move(c), *service, stop); });
    return 0;
}
