/*
 * Routes each parsed request by its path, with the query and one trailing slash removed, to the
 * board list, the bootloader switch or the firmware upload, and checks the method for each route.
 * Handlers return an HttpResponse carrying a JSON body, and FormatHttpResponse turns it into the
 * bytes that are sent. Errors do not throw; they become status codes paired with a JSON message
 * built by JsonStatus.
 */
#include "sim/http_service.h"

#include "dal/core/log/log.h"
#include "sim/device_list_json.h"
#include "sim/form_data.h"
#include "sim/sim_service.h"

namespace qvtr::sim {
namespace {

std::string PathOf(const HttpRequest& request) {
    std::string path = request.target.substr(0, request.target.find('?'));
    // A lone "/" is kept; "/upload/?x=1" becomes "/upload".
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        case 507: return "Insufficient Storage";
        // Statuses outside this list still get a reason text, "Error".
        default: return "Error";
    }
}

HttpResponse EnterBootloader(const HttpRequest& request, SimService& service,
                             std::chrono::steady_clock::time_point now) {
    const std::optional<std::string> path = FormField(request.body, "path");
    if (!path || path->empty()) return HttpError(400, "Missing device path");
    // When FindByPath returns nothing but a board's spec still carries this path, the device
    // exists but cannot switch, hence 409 rather than 404.
    Board* board = service.FindByPath(*path, now);
    if (board == nullptr) {
        for (const auto& b : service.Boards()) {
            if (b->Spec().path == *path) return HttpError(409, "Device is not running its application");
        }
        return HttpError(404, "No device at this path");
    }
    // A refusal by StartBootloader is reported with the same 409 message.
    if (!board->StartBootloader(now)) return HttpError(409, "Device is not running its application");
    LogMessage(LOG_INFO, "board %d: entering its bootloader", board->Id());
    return {200, JsonStatus("success", ""), false};
}

HttpResponse Upload(const HttpRequest& request, SimService& service, std::chrono::steady_clock::time_point now) {
    // A missing or non-multipart Content-Type gives an empty boundary, which ParseMultipart
    // rejects, so both cases end as 400.
    const std::string boundary = MultipartBoundary(request.Header("Content-Type"));
    const auto parts = ParseMultipart(request.body, boundary);
    if (!parts) return HttpError(400, "Malformed upload form");
    const FormPart* path = nullptr;
    const FormPart* file = nullptr;
    for (const FormPart& p : *parts) {
        // Only the first part of each name counts; repeated parts are ignored.
        if (p.name == "path" && path == nullptr) path = &p;
        if (p.name == "file" && file == nullptr) file = &p;
    }
    if (path == nullptr || file == nullptr) return HttpError(400, "Upload form lacks the path or the file");
    if (file->data.empty()) return HttpError(400, "Empty firmware image");
    // The path part's data is used as it stands, with no decoding or trimming.
    Board* board = service.FindByBootloaderPath(path->data, now);
    if (board == nullptr) return HttpError(404, "No bootloader at this path");
    std::filesystem::path stored;
    // The image is stored before the board is told the upload finished, so a storage failure
    // returns early without calling FinishUpload.
    switch (service.Uploads().Save(file->data, stored)) {
        case UploadStore::Result::kStored: break;
        case UploadStore::Result::kTooLarge: return HttpError(413, "Firmware image too large");
        case UploadStore::Result::kFull: return HttpError(507, "No room for more firmware images");
        case UploadStore::Result::kFailed: return HttpError(500, "Firmware image could not be stored");
    }
    LogMessage(LOG_INFO, "board %d: firmware image of %zu bytes (%s) stored as %s", board->Id(), file->data.size(),
               file->fileName.c_str(), stored.string().c_str());
    board->FinishUpload(now);
    return {200, JsonStatus("success", "Done!"), false};
}

}  // namespace

std::string JsonStatus(const std::string& status, const std::string& message) {
    return "{\"status\":" + JsonString(status) + ",\"message\":" + JsonString(message) + "}";
}

HttpResponse HttpError(int status, const std::string& message) { return {status, JsonStatus("error", message), false}; }

// Unknown paths map to "other", which HandleHttpRequest answers with 404 and which the session
// still uses as a fault route.
std::string HttpRouteName(const HttpRequest& request) {
    const std::string path = PathOf(request);
    if (path == "/api/status") return "status";
    if (path == "/api/status/scan") return "scan";
    if (path == "/api/control/dfu") return "dfu";
    if (path == "/upload") return "upload";
    return "other";
}

HttpResponse HandleHttpRequest(const HttpRequest& request, SimService& service,
                               std::chrono::steady_clock::time_point now) {
    const std::string route = HttpRouteName(request);
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    // Status and scan both return the same device list and accept only GET.
    if (route == "status" || route == "scan") {
        if (!get) return HttpError(405, "Use GET");
        return {200, service.DeviceList(now), false};
    }
    if (route == "dfu") {
        if (!post) return HttpError(405, "Use POST");
        return EnterBootloader(request, service, now);
    }
    if (route == "upload") {
        if (!post) return HttpError(405, "Use POST");
        return Upload(request, service, now);
    }
    return HttpError(404, "Not found");
}

std::string FormatHttpResponse(const HttpResponse& response, bool withLength) {
    std::string text = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
    text += "Content-Type: application/json\r\n";
    if (withLength) text += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    // A reply without Content-Length is delimited only by the end of the connection, so it always
    // announces close.
    text += response.close || !withLength ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    text += "\r\n";
    text += response.body;
    return text;
}

}  // namespace qvtr::sim
