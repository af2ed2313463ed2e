// A board's replies on the data path: the first input byte picks the request (a letter, or a
// binary command after 'w'), the rest is what the board answers before it closes. Replies carry
// acknowledges, metadata blocks and sample data; the metadata block is also decoded alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "dal/link/data_path.h"
#include "dal/link/service_metadata.h"
#include "dal/link/transaction_status.h"
#include "fuzz/support/loopback_data_path.h"

namespace {

constexpr char kLetters[] = {'p', 'm', 'k', 'l', 'r', 'b', 'w', 'W'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (vrl::fuzz::SilenceLogs(), true);
    (void)quiet;
    static vrl::fuzz::ReplyPeer peer;
    if (size == 0 || !peer.Listening()) return 0;
    const uint8_t pick = data[0];
    const std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
    if (reply.size() >= qvtr::kServiceMetadataSize) {
        (void)qvtr::ServiceMetadata::Decode(reinterpret_cast<const uint8_t*>(reply.data()));
    }

    vrl::fuzz::RunOverLoopbackLink(peer, reply, vrl::fuzz::LinkKind::Board, [&](qvtr::DataPath& path) {
        const bool binary = (pick & 0x80) != 0;
        if (binary) {
            // A command header as the bridges build it: the input's choice of bytes.
            uint8_t* transmit = path.TransmitBuffer();
            std::memset(transmit, 0, 64);
            transmit[0] = pick & 0x7F;
            path.SetRequestLetter('w');
            path.ProcessRequest(qvtr::PROTOCOL_BINARY, nullptr, 64);
        } else {
            const char letter = kLetters[pick % sizeof kLetters];
            uint8_t* transmit = path.TransmitBuffer();
            transmit[0] = static_cast<uint8_t>(letter);
            int32_t length = 1;
            if (letter == 'l') {
                std::memcpy(transmit + 1, "0004000", 7);
                length = 8;
            }
            path.SetRequestLetter(letter);
            path.ProcessRequest(qvtr::PROTOCOL_ASCII, nullptr, length);
        }
    });
    return 0;
}
