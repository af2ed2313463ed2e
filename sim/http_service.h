// The routes of the service's HTTP port: board list and scan, switching a board into its
// bootloader, and the firmware upload to a bootloader.
#pragma once

#include <chrono>
#include <string>

#include "sim/http_request.h"

namespace qvtr::sim {

class SimService;

struct HttpResponse {
    int status = 200;
    std::string body;    // JSON
    bool close = false;  // end the connection after this reply
};

// "status", "scan", "dfu", "upload" or "other": the request names that faults wait for.
std::string HttpRouteName(const HttpRequest& request);

HttpResponse HandleHttpRequest(const HttpRequest& request, SimService& service,
                               std::chrono::steady_clock::time_point now);

// {"status":"<status>","message":"<message>"}
std::string JsonStatus(const std::string& status, const std::string& message);
HttpResponse HttpError(int status, const std::string& message);

// Status line, headers and body as one text; without Content-Length when `withLength` is false.
std::string FormatHttpResponse(const HttpResponse& response, bool withLength = true);

}  // namespace qvtr::sim
