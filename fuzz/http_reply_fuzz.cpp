// The HTTP client's replies: the status line, the head with or without Content-Length, chunked
// or cut bodies, read by the data path from a loopback service that answers with the input and
// closes; a 200 body then goes through the board-list parse as the scan reply does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dal/link/data_path.h"
#include "dal/link/http_client.h"
#include "dal/link/transaction_status.h"
#include "fuzz/support/loopback_data_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (vrl::fuzz::SilenceLogs(), true);
    (void)quiet;
    static vrl::fuzz::ReplyPeer peer;
    if (!peer.Listening()) return 0;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    (void)qvtr::http_text::ParseStatusCode(data, size);
    uint64_t length = 0;
    (void)qvtr::ParseContentLength(reply.data(), reply.size(), length);

    vrl::fuzz::RunOverLoopbackLink(peer, reply, vrl::fuzz::LinkKind::Http, [&](qvtr::DataPath& path) {
        const std::string request = qvtr::http_text::GetRequest(qvtr::http_text::kScanPath, "127.0.0.1", peer.Port());
        std::memcpy(path.TransmitBuffer(), request.data(), request.size());
        path.SetRequestLetter(0);
        if (path.ProcessRequest(qvtr::PROTOCOL_HTTP, nullptr, static_cast<int32_t>(request.size())) == 0) {
            const qvtr::TransactionStatus& status = path.Status();
            if (status.rx.message != nullptr &&
                qvtr::http_text::ParseStatusCode(status.rx.message, status.rx.headerLength) == 200) {
                const std::string body(reinterpret_cast<const char*>(status.rx.message) + status.rx.headerLength,
                                       status.rx.payloadLength);
                path.ParseDeviceList(body.c_str());
            }
        }
    });
    return 0;
}
