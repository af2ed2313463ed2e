// The simulator's HTTP port: requests as a client sends them (status and scan, the bootloader
// switch with its form body, uploads as multipart forms), over a loopback connection to a fresh
// service. The multipart reader also gets the body alone, with the boundary its head names.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/loopback_peer.h"
#include "fuzz/support/sim_for_fuzz.h"
#include "sim/form_data.h"
#include "sim/http_request.h"
#include "sim/http_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vrl::fuzz::RequestPeer peer;
    auto service = vrl::fuzz::MakeFuzzSimService();
    if (!service || !peer.Listening()) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    qvtr::sim::HttpRequestParser parser(1 << 20);
    parser.Feed(data, size);
    qvtr::sim::HttpRequest request;
    while (parser.Next(request) == qvtr::sim::HttpRequestParser::Status::kComplete) {
        const std::string boundary = qvtr::sim::MultipartBoundary(request.Header("Content-Type"));
        if (!boundary.empty()) (void)qvtr::sim::ParseMultipart(request.body, boundary);
        (void)qvtr::sim::FormField(request.body, "path");
        request = qvtr::sim::HttpRequest{};
    }

    const std::atomic<bool> stop{false};
    peer.Run(input,
             [&](vrl::platform::TcpConnection c) { qvtr::sim::ServeHttpConnection(std::move(c), *service, stop); });
    return 0;
}
