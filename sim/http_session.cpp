/*
 * Serves one HTTP connection in a loop that alternates between parsing buffered bytes and reading
 * more. Each complete request is checked against the faults armed for its route, answered, and
 * written with SendReply. Malformed or oversized input gets one final error reply and ends the
 * connection. A read failure, a failed send or a reply marked close also ends it.
 */
#include "sim/http_session.h"

#include <chrono>
#include <vector>

#include "dal/core/log/log.h"
#include "sim/connection_reader.h"
#include "sim/fault_reply.h"
#include "sim/http_request.h"
#include "sim/http_service.h"
#include "sim/sim_service.h"

namespace qvtr::sim {
namespace {

// Room for the multipart head and tail around the largest image.
constexpr size_t kFormOverheadBytes = 64 * 1024;

// Final replies force close, so the Connection header tells the client that nothing more will be
// read.
bool SendFinal(vrl::platform::TcpConnection& connection, int status, const std::string& message,
               const std::atomic<bool>& stop) {
    HttpResponse response = HttpError(status, message);
    response.close = true;
    return SendReply(connection, FormatHttpResponse(response), std::nullopt, stop);
}

}  // namespace

void ServeHttpConnection(vrl::platform::TcpConnection connection, SimService& service, const std::atomic<bool>& stop) {
    connection.SetNoDelay(true);
    const std::string peer = connection.PeerText();
    LogMessage(LOG_INFO, "http: connection from %s", peer.c_str());
    ConnectionReader reader(connection, stop);
    // The body limit is the upload store's largest file plus room for the multipart framing, so
    // the largest accepted image fits in one form.
    HttpRequestParser parser(service.Uploads().MaxFileBytes() + kFormOverheadBytes);
    std::vector<uint8_t> chunk;
    for (;;) {
        HttpRequest request;
        const auto parsed = parser.Next(request);
        if (parsed == HttpRequestParser::Status::kIncomplete) {
            chunk.clear();
            const auto status = reader.Some(chunk, ConnectionReader::kSliceMs);
            // A timed-out slice is not an error; the loop parses and reads again.
            if (status == ConnectionReader::Status::kTimedOut) continue;
            if (status != ConnectionReader::Status::kOk) break;
            parser.Feed(chunk.data(), chunk.size());
            continue;
        }
        if (parsed == HttpRequestParser::Status::kBad) {
            LogMessage(LOG_WARNING, "http: malformed request, connection closed");
            SendFinal(connection, 400, "Malformed request", stop);
            break;
        }
        if (parsed == HttpRequestParser::Status::kTooLarge) {
            LogMessage(LOG_WARNING, "http: request too large, connection closed");
            SendFinal(connection, 413, "Request too large", stop);
            break;
        }
        const std::string route = HttpRouteName(request);
        const auto fault = service.Faults().Take("http", route);
        HttpResponse response;
        // Status and fail faults replace the handler, so the request is not served; other kinds
        // still run the handler and then alter its reply.
        if (fault && fault->kind == FaultKind::kHttpStatus) {
            response = HttpError(fault->value, "Simulated failure");
        } else if (fault && fault->kind == FaultKind::kFailJson) {
            response = {200, JsonStatus("error", "Simulated failure"), false};
        } else {
            response = HandleHttpRequest(request, service, std::chrono::steady_clock::now());
        }
        // Halving the body keeps Content-Length consistent with the shortened text, because the
        // length is computed when the reply is formatted.
        if (fault && fault->kind == FaultKind::kBadJson) response.body.resize(response.body.size() / 2);
        const bool withLength = !(fault && fault->kind == FaultKind::kNoLength);
        if (!withLength) response.close = true;
        LogMessage(LOG_INFO, "http: %s %s (%zu body bytes) -> %d %s", request.method.c_str(), request.target.c_str(),
                   request.body.size(), response.status, response.body.c_str());
        if (!SendReply(connection, FormatHttpResponse(response, withLength), fault, stop) || response.close) break;
    }
    LogMessage(LOG_INFO, "http: connection from %s ended", peer.c_str());
}

}  // namespace qvtr::sim
