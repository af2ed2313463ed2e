// The library's data path linked to the loopback peer, for the fuzz targets of the replies it
// reads: one client for the run, as in the program, with reply times short enough for a peer
// that answers at once and closes.
#pragma once

#include <functional>
#include <string_view>

#include "dal/link/data_path.h"
#include "fuzz/support/loopback_peer.h"

namespace vrl::fuzz {

enum class LinkKind { Board, Http };

// The peer answers `reply`; `transaction` runs on the data path while its link to the peer is
// open (a board link to board 1, or the HTTP link), with empty buffers. Nothing runs when the
// link does not open.
void RunOverLoopbackLink(ReplyPeer& peer, std::string_view reply, LinkKind kind,
                         const std::function<void(qvtr::DataPath&)>& transaction);

}  // namespace vrl::fuzz
