// The simulator's board data port: the input is what a client sends (request letters, data
// lengths, binary commands after 'w' or 'W'), over a loopback connection to a fresh board.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/support/loopback_peer.h"
#include "fuzz/support/sim_for_fuzz.h"
#include "sim/board_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vrl::fuzz::RequestPeer peer;
    auto service = vrl::fuzz::MakeFuzzSimService();
    if (!service || !peer.Listening()) return 0;
    qvtr::sim::Board* board = service->FindBoard(1);
    const std::atomic<bool> stop{false};
    peer.Run(std::string_view(reinterpret_cast<const char*>(data), size), [&](vrl::platform::TcpConnection c) {
        qvtr::sim::ServeBoardConnection(std::move(c), *board, service->Faults(), stop);
    });
    return 0;
}
