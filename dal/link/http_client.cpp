/*
 * Builds the HTTP request texts for the board service and runs them as a bridge whose requests
 * pass through the shared request queue. Methods on callers' threads look a board up by serial,
 * post a typed request and, when asked, wait for its completion id; mode and upload requests carry
 * a heap PathPayload with the board path and firmware file. On the pump thread ProcessRequest
 * dispatches by type: list requests send one GET whose body ProcessReply parses into the link's
 * lists, reporting through listCode_; mode requests send one form POST; uploads stream a multipart
 * body in pieces and then run a final transaction that reads the reply. Reply bodies are kept,
 * cut, in reply_ under replyLock_ for LastReply. After a broken list request or a refused upload a
 * new socket replaces the connection; other failures once an upload has started mark the link
 * dead.
 */
#include "dal/link/http_client.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "dal/core/json/json_value.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/request_type.h"
#include "dal/link/service_ports.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/transaction_status.h"
#include "platform/regular_file.h"

namespace qvtr {

namespace {

// Turns a RequestType into the int32_t type code that PostRequest, WaitRequestCompletion and
// TxRequest use.
constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

// Bytes below 0x20 and DEL count as control bytes; bytes from 0x80 up pass, so UTF-8 names are
// kept.
bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The QVTR_DAL_HTTP_PORT environment variable, when ServicePortFromEnvironment accepts it,
// overrides ServiceHttpPort; it is read on every call.
uint32_t HttpPort() { return ServicePortFromEnvironment("QVTR_DAL_HTTP_PORT", ServiceHttpPort); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Request texts.

namespace http_text {

std::string HostHeaderValue(const std::string& host, uint32_t port) {
    // Only a host holding a colon and not already starting with "[" is bracketed, so "fe80::1"
    // with port 12110 gives "[fe80::1]:12110". An empty host has no colon, so front() is never
    // reached on it.
    const bool ipv6 = host.find(':') != std::string::npos && host.front() != '[';
    std::string value = ipv6 ? "[" + host + "]" : host;
    return value + ":" + std::to_string(port);
}

std::string CommonHeaders(const std::string& host, uint32_t port) {
    // The client cannot decode compressed bodies, so it asks for none.
    return "Host: " + HostHeaderValue(host, port) +
           "\r\n"
           "Accept: */*\r\n"
           "Accept-Encoding: identity\r\n"
           "Accept-Language: en-US,en;q=0.9\r\n"
           "Connection: keep-alive\r\n";
}

std::string GetRequest(const char* path, const std::string& host, uint32_t port) {
    // A GET has no body: the request line, the common headers and the blank line that ends the
    // head.
    return std::string("GET ") + path + " " + kProtocol + "\r\n" + CommonHeaders(host, port) + "\r\n";
}

std::string FormEncode(std::string_view value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Reserves one byte per input byte; each encoded byte takes three, so the string may still
    // grow.
    out.reserve(value.size());
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // The high nibble then the low nibble, so '/' (0x2F) becomes "%2F" and a space becomes
            // "%20".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
    return out;
}

// For example, "/dev/tty 1" gives "path=%2Fdev%2Ftty%201".
std::string BootloaderModeBody(std::string_view boardPath) { return "path=" + FormEncode(boardPath); }

std::string BootloaderModeRequest(const std::string& host, uint32_t port, const std::string& body) {
    // The CR LF after the body is not counted in its length.
    return std::string("POST ") + kModePath + " " + kProtocol + "\r\n" + CommonHeaders(host, port) +
           "Content-Length: " + std::to_string(body.size()) +
           "\r\n"
           "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
           "\r\n" +
           body + "\r\n";
}

bool MultipartFileName(std::string_view filePath, std::string& out) {
    const size_t cut = filePath.find_last_of("/\\");
    // With no separator the whole path is the name; "C:\fw\app.zip" gives "app.zip", and "fw/"
    // gives an empty name, which is refused.
    std::string_view name = cut == std::string_view::npos ? filePath : filePath.substr(cut + 1);
    if (name.empty()) {
        return false;
    }
    for (unsigned char c : name) {
        // The name goes between double quotes in the Content-Disposition header, so a quote or a
        // CR/LF would break the header.
        if (c == '"' || IsControlByte(c)) {
            return false;
        }
    }
    // out is only written once the whole name has passed, so it stays untouched on every false
    // return.
    out.assign(name);
    return true;
}

bool IsSafeFormValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(),
                        [](char c) { return IsControlByte(static_cast<unsigned char>(c)); });
}

// The board path is written unencoded into the "path" part, which is why UploadMultipart runs
// IsSafeFormValue on it first. The head ends with the blank line after the file part's headers, so
// the file bytes follow it directly.
std::string MultipartHead(const std::string& bootloaderPath, const std::string& fileName) {
    return std::string("--") + kBoundary +
           "\r\n"
           "Content-Disposition: form-data; name=\"path\"\r\n"
           "\r\n" +
           bootloaderPath + "\r\n--" + kBoundary +
           "\r\n"
           "Content-Disposition: form-data; name=\"file\"; filename=\"" +
           fileName +
           "\"\r\n"
           "Content-Type: application/x-zip-compressed\r\n"
           "\r\n";
}

// The closing boundary carries the trailing "--" that ends the multipart body.
std::string MultipartTail() { return std::string("--") + kBoundary + "--\r\n\r\n"; }

// contentLength must be the exact count of everything sent after this head: multipart head, file
// bytes and tail.
std::string UploadHead(const std::string& host, uint32_t port, uint64_t contentLength) {
    return std::string("POST ") + kUploadPath + " " + kProtocol + "\r\n" + CommonHeaders(host, port) +
           "Content-Length: " + std::to_string(contentLength) +
           "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary + "\r\n\r\n";
}

int32_t ParseStatusCode(const uint8_t* reply, size_t length) {
    static constexpr char kPrefix[] = "HTTP/";
    const size_t prefixLength = sizeof(kPrefix) - 1;
    // Anything not starting with "HTTP/", including a null or too short reply, gives -1.
    if (reply == nullptr || length < prefixLength || std::memcmp(reply, kPrefix, prefixLength) != 0) {
        return -1;
    }
    size_t i = prefixLength;
    // Skips the version, e.g. "1.1", stopping at the space before the code or at a line end.
    while (i < length && reply[i] != ' ' && reply[i] != '\r' && reply[i] != '\n') {
        ++i;
    }
    // A space plus three digits must fit: in "HTTP/1.1 200 OK" i stops at 8, i + 4 = 12 fits, and
    // digits at 9 to 11 give 200. "HTTP/1.1 20" fails here.
    if (i + 4 > length || reply[i] != ' ') {
        return -1;
    }
    int32_t code = 0;
    for (size_t k = i + 1; k < i + 4; ++k) {
        if (reply[k] < '0' || reply[k] > '9') {
            return -1;
        }
        code = code * 10 + (reply[k] - '0');
    }
    // The code must end at a space, a CR or the end of the data, so "HTTP/1.1 2000" gives -1.
    if (i + 4 < length && reply[i + 4] != ' ' && reply[i + 4] != '\r') {
        return -1;
    }
    return code;
}

}  // namespace http_text

// ---------------------------------------------------------------------------------------------
// The bridge.

HTTPClient::HTTPClient(DeviceComm& comm, DeviceManager& catalogue) : AbstractBridge(comm, catalogue) {
    // The board's own requests (keep-alive, metadata, modes, polling) make no sense here.
    requestsDisabled_ = true;
}

HTTPClient::~HTTPClient() = default;

int32_t HTTPClient::CheckOpMode() { return API_OK; }
int32_t HTTPClient::AbortDeviceActivity() { return API_OK; }
int32_t HTTPClient::RestoreOpMode() { return API_OK; }
int32_t HTTPClient::activate_bridge_mode() { return API_OK; }

// Every send and receive of this bridge goes through the service client's data path; the control
// path only supplies the host and new sockets.
DataPath& HTTPClient::Link() { return comm_.ServiceClient()->GetDataPath(); }

std::string HTTPClient::LastReply() const {
    // replyLock_ is shared with TakeReplyBody, which writes reply_ on the pump thread.
    std::lock_guard<std::mutex> guard(replyLock_);
    return reply_;
}

void HTTPClient::ReleasePathPayload(void* owner, void* payload) {
    // Used as the release callback of each path payload; it frees only when both pointers are set.
    // ProcessRequest nulls request.payload after taking it, so a taken payload is not freed twice.
    if (owner != nullptr && payload != nullptr) {
        delete static_cast<PathPayload*>(payload);
    }
}

// ---------------------------------------------------------------------------------------------
// Posting (callers' threads).

int32_t HTTPClient::KeepAlive() { return PostBootloaderStatus(); }

int32_t HTTPClient::PostBootloaderScan() {
    // PostRequest returns the new request id, and 0 when the queue refuses it, which is reported
    // as a similar request.
    return PostRequest(T(RequestType::HttpBootloaderScan), kPriorityNormal, 0, nullptr, nullptr, nullptr, nullptr) != 0
               ? API_OK
               : API_ERR_SIMILAR_REQUEST;
}

int32_t HTTPClient::PostBootloaderStatus() {
    return PostRequest(T(RequestType::HttpBootloaderStatus), kPriorityNormal, 0, nullptr, nullptr, nullptr, nullptr) !=
                   0
               ? API_OK
               : API_ERR_SIMILAR_REQUEST;
}

int32_t HTTPClient::BootloaderScan() {
    const int32_t type = T(RequestType::HttpBootloaderScan);
    uint32_t id = PostRequest(type, kPriorityNormal, 0, nullptr, nullptr, nullptr, nullptr, 1, true);
    // With no new id, the wait falls on the latest request of the same type instead.
    if (id == 0) {
        return WaitLatestRequest(type);
    }
    return comm_.WaitRequestCompletion(type, id);
}

int32_t HTTPClient::PostPath(int32_t type, PathPayload* payload, uint32_t& id, bool awaited) {
    uint32_t posted = PostRequest(type, kPriorityNormal, 0, payload, &ReleasePathPayload, nullptr, nullptr, 1, awaited);
    if (posted == 0) {
        // A refused payload was never handed to the queue, so it is freed here.
        delete payload;
        return API_ERR_SIMILAR_REQUEST;
    }
    id = posted;
    return API_OK;
}

int32_t HTTPClient::PostBootloaderModeRequest(uint32_t& id, const std::string& serial, bool awaited) {
    std::string path;
    bool isBootloader = false;
    // The serial gives the board's path and whether it is listed as a bootloader.
    if (Link().FindDeviceBySerial(serial, path, isBootloader) != API_OK) {
        return API_ERR_DEVICE_ID_UNAVAILABLE;
    }
    if (isBootloader) {
        // Switching a board that is already a bootloader is refused; BootloaderMode reads this
        // code as success.
        return API_ERR_INVALID_REQUEST;
    }
    return PostPath(T(RequestType::HttpBootloaderMode), new PathPayload{std::move(path), {}}, id, awaited);
}

int32_t HTTPClient::PostFirmwareUploadRequest(uint32_t& id, const std::string& serial, const std::string& file,
                                              bool awaited) {
    std::string path;
    bool isBootloader = false;
    if (Link().FindDeviceBySerial(serial, path, isBootloader) != API_OK) {
        return API_ERR_DEVICE_ID_UNAVAILABLE;
    }
    if (!isBootloader) {
        return API_ERR_INVALID_REQUEST;
    }
    uint64_t size = 0;
    std::string name;
    // The file is checked when the request is posted, so a bad file fails at once on the caller's
    // thread. UploadMultipart checks it again on the pump, since the file may change in between.
    if (CheckFirmwareFile(file, size) != API_OK || !http_text::MultipartFileName(file, name)) {
        LogMessage(LOG_ERROR, "Firmware file cannot be uploaded: %s", file.c_str());
        return API_ERR_INVALID_INPUT;
    }
    return PostPath(T(RequestType::HttpFirmwareUpload), new PathPayload{std::move(path), file}, id, awaited);
}

int32_t HTTPClient::PostBootloaderMode(const std::string& serial) {
    uint32_t id = 0;
    return PostBootloaderModeRequest(id, serial);
}

int32_t HTTPClient::BootloaderMode(const std::string& serial) {
    uint32_t id = 0;
    int32_t code = PostBootloaderModeRequest(id, serial, true);
    // For example, a board already listed as a bootloader returns API_OK without a request being
    // sent.
    if (code == API_ERR_INVALID_REQUEST) {
        return API_OK;  // already in the bootloader
    }
    if (code != API_OK) {
        return code;
    }
    return comm_.WaitRequestCompletion(T(RequestType::HttpBootloaderMode), id);
}

int32_t HTTPClient::EnterBootloader(const std::string& serial) {
    int32_t code = BootloaderMode(serial);
    if (code != API_OK) {
        return code;
    }
    // The POST only asks for the switch; the board counts as entered once it shows in the
    // bootloader list.
    return WaitForDeviceListed(serial, true);
}

int32_t HTTPClient::WaitForApplication(const std::string& serial) { return WaitForDeviceListed(serial, false); }

int32_t HTTPClient::FirmwareUpload(const std::string& serial, const std::string& file) {
    uint32_t id = 0;
    int32_t code = PostFirmwareUploadRequest(id, serial, file, true);
    if (code != API_OK) {
        return code;
    }
    return comm_.WaitRequestCompletion(T(RequestType::HttpFirmwareUpload), id);
}

int32_t HTTPClient::WaitForDeviceListed(const std::string& serial, bool bootloaders) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (;;) {
        // A scan that met the dead link ends the wait with the link's code: the lists it would
        // look at are the old ones, and no later scan can go out.
        if (const int32_t scan = BootloaderScan(); scan != API_OK && !Link().IsLinkUsable()) {
            const int32_t lost = comm_.DeadLinkCode();
            // API_ERR_COMM_UNKNOWN from the link says nothing, so the scan's own code is returned
            // instead.
            return lost != API_ERR_COMM_UNKNOWN ? lost : scan;
        }
        // The list is checked before the timeout, so a serial found in the last round still
        // succeeds.
        if (Link().Lists().IsSerialListed(serial, bootloaders)) {
            return API_OK;
        }
        // Elapsed time is only checked between scans, so with kListedWaitMs 5000 and
        // kListedPauseMs 300 the wait can run past 5000 ms by one scan and one check.
        if (Clock::now() - start > std::chrono::milliseconds(kListedWaitMs)) {
            return API_ERR_REQUEST_TIMEOUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kListedPauseMs));
    }
}

// ---------------------------------------------------------------------------------------------
// Checks.

int32_t HTTPClient::CheckJsonStatus(const JsonValue* tree, const std::string& expected) {
    if (tree == nullptr) {
        return -1;
    }
    auto text = [tree](const char* name) -> std::string {
        const JsonValue* member = tree->Child(name);
        // A missing member or one that is not a string reads as an empty string.
        return member != nullptr && member->Kind() == JSON_STRING ? member->StringValue() : std::string();
    };
    // Both members must match. With expected "" a reply without a "message" member passes.
    return text("status") == "success" && text("message") == expected ? 0 : -1;
}

int32_t HTTPClient::CheckFirmwareFile(const std::string& file, uint64_t& size) {
    // std::filesystem::status on an empty path would fail anyway; the early return gives the same
    // code.
    if (file.empty()) {
        return API_ERR_INVALID_INPUT;
    }
    std::error_code error;
    // The error_code overloads report failure in error instead of throwing, so a missing file ends
    // as API_ERR_INVALID_INPUT.
    const auto status = std::filesystem::status(file, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        return API_ERR_INVALID_INPUT;
    }
    const uintmax_t bytes = std::filesystem::file_size(file, error);
    // An empty file is refused, and so is one larger than kFirmwareMaxBytes; a file of exactly 64
    // MiB passes.
    if (error || bytes == 0 || bytes > kFirmwareMaxBytes) {
        return API_ERR_INVALID_INPUT;
    }
    size = bytes;
    return API_OK;
}

// ---------------------------------------------------------------------------------------------
// Execution (pump thread).

int32_t HTTPClient::ProcessRequest(TxRequest& request) {
    switch (static_cast<RequestType>(request.type)) {
        case RequestType::HttpBootloaderScan:
        case RequestType::HttpBootloaderStatus: {
            const bool scan = request.type == T(RequestType::HttpBootloaderScan);
            // Reset first, so a parse failure left by an earlier list request cannot fail this
            // one. ProcessReply sets it from this request's reply.
            listCode_ = API_OK;
            int32_t code = SendGet(scan ? http_text::kScanPath : http_text::kStatusPath);
            if (code != API_OK) {
                // A connection that broke during the GET is replaced so the next request can go
                // out; the lists from before remain.
                ReplaceBrokenConnection();
                return code;  // the previous lists stay
            }
            if (!ReplyIsOk()) {
                // A reply other than 200 was never parsed by ProcessReply, so it is reported as a
                // failed connection.
                return API_ERR_HTTP_CONNECT;
            }
            if (listCode_ != API_OK) {
                return listCode_;  // the previous lists stay
            }
            LogMessage(LOG_INFO, "operation succeeded: HTTP GET request");
            return API_OK;
        }
        case RequestType::HttpBootloaderMode:
        case RequestType::HttpFirmwareUpload: {
            // Ownership moves to this unique_ptr and request.payload is nulled, so the payload is
            // freed exactly once, here.
            std::unique_ptr<PathPayload> payload(static_cast<PathPayload*>(request.payload));
            request.payload = nullptr;
            if (!payload) {
                return API_ERR_INVALID_INPUT;
            }
            return request.type == T(RequestType::HttpBootloaderMode) ? bootloader_mode(*payload)
                                                                      : firmware_upload(*payload);
        }
        default: return AbstractBridge::ProcessRequest(request);
    }
}

void HTTPClient::ProcessReply(const TxRequest& request, const TransactionStatus& status) {
    if (request.type != T(RequestType::HttpBootloaderScan) && request.type != T(RequestType::HttpBootloaderStatus)) {
        return;
    }
    // Only a whole, successful HTTP exchange with a body is parsed; an empty body leaves listCode_
    // and the lists as they were.
    if (status.kind != PROTOCOL_HTTP || status.result != API_OK || status.rx.payloadLength == 0) {
        return;
    }
    // A refused request's body is no device list.
    if (http_text::ParseStatusCode(status.rx.message, status.rx.headerLength) != 200) {
        return;
    }
    const std::string body = TakeReplyBody(status);
    // The parse result decides in ProcessRequest whether the request fails; a body that is no list
    // does not read as "no boards".
    listCode_ = Link().ParseDeviceList(body.c_str());
}

std::string HTTPClient::TakeReplyBody(const TransactionStatus& status) {
    std::string body;
    if (status.rx.message != nullptr && status.rx.payloadLength != 0) {
        // The body starts headerLength bytes into the received message and runs payloadLength
        // bytes.
        body.assign(reinterpret_cast<const char*>(status.rx.message) + status.rx.headerLength, status.rx.payloadLength);
    }
    std::lock_guard<std::mutex> guard(replyLock_);
    // Only reply_ is cut to kReplyBufferSize (1000) bytes; the caller gets the whole body, so a
    // 3000-byte reply is parsed whole.
    reply_.assign(body, 0, std::min(body.size(), kReplyBufferSize));
    return body;
}

bool HTTPClient::ReplyIsOk() {
    // Reads the status of the link's last transaction, so it is only meaningful right after a
    // request on this link.
    const TransactionStatus& status = Link().Status();
    return http_text::ParseStatusCode(status.rx.message, status.rx.headerLength) == 200;
}

int32_t HTTPClient::PutTransmit(const std::string& text) {
    // A text exactly kTransmitBufferSize long still fits; longer ones are refused before the copy.
    if (text.size() > DataPath::kTransmitBufferSize) {
        LogMessage(LOG_ERROR, "Dropping Tx message too long");
        return API_ERR_TX_TOO_LONG_LINK;
    }
    std::memcpy(Link().TransmitBuffer(), text.data(), text.size());
    return API_OK;
}

int32_t HTTPClient::OpenConnection(ControlPath& control, vrl::platform::TcpSocket& socket) {
    // The port is narrowed to 16 bits for the socket.
    return control.OpenSocket(socket, static_cast<uint16_t>(HttpPort()), HttpReceiveTimeoutMs);
}

// A connection that broke during a list request (a scan, or the keep-alive's status request)
// says nothing about the host, whose control port is reached on connections of their own: the
// next request goes out on a new connection. Only when the service takes none does the link stay
// dead, and the pump report it lost.
void HTTPClient::ReplaceBrokenConnection() {
    DataPath& link = Link();
    // A link still alive needs no new connection.
    if (link.IsLinkAlive()) {
        return;
    }
    vrl::platform::TcpSocket socket;
    if (OpenConnection(comm_.ServiceClient()->GetControlPath(), socket) != 0) {
        LogMessage(LOG_ERROR, "HTTP connection could not be opened again after the failed request");
        return;
    }
    // ReopenLink takes the socket over; a failure there is not logged.
    if (link.ReopenLink(std::move(socket))) {
        LogMessage(LOG_INFO, "HTTP connection opened again after the failed request");
    }
}

int32_t HTTPClient::SendGet(const char* path) {
    ControlPath& control = comm_.ServiceClient()->GetControlPath();
    // Without a host there is no Host header to write and nowhere to send.
    if (!control.HasHost()) {
        return API_ERR_HOST_NOT_AVAILABLE;
    }
    DataPath& link = Link();
    // Buffers are cleared before the text is copied in, so no bytes of an earlier exchange remain.
    link.ClearBuffers();
    link.SetRequestLetter(0);
    const std::string text = http_text::GetRequest(path, control.GetHost(), HttpPort());
    int32_t code = PutTransmit(text);
    if (code != API_OK) {
        return code;
    }
    // Runs the whole transaction, send and receive; the reply stays in the link's status for
    // ReplyIsOk and ProcessReply.
    return link.ProcessRequest(PROTOCOL_HTTP, nullptr, static_cast<int32_t>(text.size()));
}

int32_t HTTPClient::bootloader_mode(const PathPayload& payload) {
    ControlPath& control = comm_.ServiceClient()->GetControlPath();
    const std::string body = http_text::BootloaderModeBody(payload.path);
    if (!control.HasHost()) {
        return API_ERR_HOST_NOT_AVAILABLE;
    }
    DataPath& link = Link();
    link.ClearBuffers();
    link.SetRequestLetter(0);
    const std::string text = http_text::BootloaderModeRequest(control.GetHost(), HttpPort(), body);
    int32_t code = PutTransmit(text);
    if (code != API_OK) {
        return code;
    }
    code = link.ProcessRequest(PROTOCOL_HTTP, nullptr, static_cast<int32_t>(text.size()));
    if (code != API_OK) {
        return code;
    }
    LogMessage(LOG_INFO, "operation succeeded: HTTP POST request sent and response received");
    if (!ReplyIsOk()) {
        return API_ERR_BOOTLOADER_FAILED;
    }
    // The body is stored for LastReply even when it is empty.
    const std::string reply = TakeReplyBody(link.Status());
    // An empty body after a 200 counts as success; a body must be JSON with "status" "success".
    if (!reply.empty()) {
        std::unique_ptr<JsonValue> tree = JsonValue::Parse(reply);
        if (CheckJsonStatus(tree.get(), "") != 0) {
            return API_ERR_BOOTLOADER_FAILED;
        }
    }
    LogMessage(LOG_INFO, "operation succeeded: HTTP POST request bootloader_mode");
    return API_OK;
}

int32_t HTTPClient::firmware_upload(const PathPayload& payload) {
    int32_t code = UploadMultipart(payload.path, payload.file);
    if (code != API_OK) {
        return code;
    }
    // The 200 check comes first, so a refused upload's body is not taken as JSON.
    if (!ReplyIsOk()) {
        return API_ERR_FIRMWARE_UPLOAD_FAILED;
    }
    const std::string reply = TakeReplyBody(Link().Status());
    if (!reply.empty()) {
        std::unique_ptr<JsonValue> tree = JsonValue::Parse(reply);
        // The service's answer to a finished upload must carry the message "Done!".
        if (CheckJsonStatus(tree.get(), "Done!") != 0) {
            return API_ERR_FIRMWARE_UPLOAD_FAILED;
        }
    }
    LogMessage(LOG_INFO, "operation succeeded: HTTP POST request firmware_upload");
    return API_OK;
}

int32_t HTTPClient::SendPiece(const void* bytes, size_t length) {
    DataPath& link = Link();
    // The copy is not checked for length; the three callers pass the upload head checked against
    // kTransmitBufferSize, the multipart head of at most kMultipartHeadMax bytes, and file pieces
    // of at most kUploadPieceSize bytes.
    std::memcpy(link.TransmitBuffer(), bytes, length);
    int32_t code = link.SendRequest(static_cast<int32_t>(length));
    // The status is reported after each piece, and the state is set back to idle so that the next
    // SendRequest can start.
    link.ReportTxStatus();
    link.SetState(TRANSACTION_IDLE);
    return code;
}

int32_t HTTPClient::UploadMultipart(const std::string& path, const std::string& file) {
    ControlPath& control = comm_.ServiceClient()->GetControlPath();
    if (!control.HasHost()) {
        return API_ERR_HOST_NOT_AVAILABLE;
    }
    uint64_t size = 0;
    std::string name;
    // Checked again on the pump thread, since the file may have changed or gone since it was
    // posted.
    if (CheckFirmwareFile(file, size) != API_OK || !http_text::MultipartFileName(file, name)) {
        LogMessage(LOG_ERROR, "Firmware file cannot be uploaded: %s", file.c_str());
        return API_ERR_INVALID_INPUT;
    }
    if (!http_text::IsSafeFormValue(path)) {
        LogMessage(LOG_ERROR, "Bootloader path cannot be sent: %s", path.c_str());
        return API_ERR_LINK_INVALID_INPUT;
    }
    vrl::platform::RegularFileReader in;
    // A size other than the one just checked means the file changed between the check and the
    // open.
    if (!in.Open(file) || in.Size() != size) {
        LogMessage(LOG_ERROR, "Firmware file cannot be opened: %s", file.c_str());
        return API_ERR_INVALID_INPUT;
    }
    const std::string head = http_text::MultipartHead(path, name);
    if (head.size() > http_text::kMultipartHeadMax) {
        LogMessage(LOG_ERROR, "Multipart head too long: %zu bytes", head.size());
        return API_ERR_LINK_INVALID_INPUT;
    }
    const std::string tail = http_text::MultipartTail();
    // Content-Length counts the head, the file and the tail; for example, a 400-byte head, a
    // 12000-byte file and a 44-byte tail announce 12444.
    const std::string upload = http_text::UploadHead(control.GetHost(), HttpPort(), head.size() + size + tail.size());
    if (upload.size() > DataPath::kTransmitBufferSize) {
        LogMessage(LOG_ERROR, "Dropping Tx message too long");
        return API_ERR_TX_TOO_LONG_LINK;
    }

    DataPath& link = Link();
    link.ClearBuffers();
    link.SetRequestLetter(0);
    link.SetRetryOverride(0, 1);
    link.SetKind(PROTOCOL_HTTP);

    // Once the first bytes are out, the service expects the whole announced body: a failure
    // leaves the connection out of step, so the link is given up.
    auto fail = [&link](int32_t code) {
        // Transaction options set for the upload are dropped before the link is marked dead with
        // the failure's code.
        link.ClearTransactionOptions();
        link.MarkLinkDead(code);
        return code;
    };
    // A send fails when the service has refused the request and closed before reading it whole
    // (an image larger than it takes): its answer, when whole, says so, and the service lives,
    // so the next request goes out on a new connection instead of the host being given up.
    auto sendFailed = [this, &link, &fail](int32_t code) {
        // Reads whatever reply the service sent before closing; when no whole reply arrives the
        // status counts as -1.
        const int32_t status = link.ReceiveReplyAfterFailedSend() == API_OK
                                   ? http_text::ParseStatusCode(link.Status().rx.message, link.Status().rx.headerLength)
                                   : -1;
        fail(code);
        // Only an error status is a refusal; anything else leaves the link's loss as the answer.
        if (status < 400) {
            return code;
        }
        LogMessage(LOG_ERROR, "Firmware upload refused by the service with HTTP status %d", static_cast<int>(status));
        // The refusal's body is kept so that LastReply can show why.
        TakeReplyBody(link.Status());
        ReplaceBrokenConnection();
        // A service that refused and then went takes no new connection: the host goes with the
        // link, and the loss is the answer.
        if (!link.IsLinkAlive()) {
            return code;
        }
        return static_cast<int32_t>(API_ERR_FIRMWARE_UPLOAD_FAILED);
    };

    int32_t code = SendPiece(upload.data(), upload.size());
    if (code != API_OK) {
        return sendFailed(code);
    }
    code = SendPiece(head.data(), head.size());
    if (code != API_OK) {
        return sendFailed(code);
    }
    // One buffer of kUploadPieceSize bytes is reused for every piece.
    std::vector<char> piece(kUploadPieceSize);
    for (uint64_t left = size; left > 0;) {
        // A 12000-byte file with pieces of 5000 bytes goes out as 5000, 5000 and 2000 bytes.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, kUploadPieceSize));
        if (!in.ReadExactly(piece.data(), n)) {
            LogMessage(LOG_ERROR, "Firmware file changed while it was uploaded: %s", file.c_str());
            // A short read means the file shrank mid-upload; part of the body is already out, so
            // the link is given up.
            return fail(API_ERR_INVALID_INPUT);
        }
        code = SendPiece(piece.data(), n);
        if (code != API_OK) {
            return sendFailed(code);
        }
        left -= n;
    }
    // The reader is closed before the tail so that the file is no longer held while the reply is
    // awaited.
    in.Close();

    std::memcpy(link.TransmitBuffer(), tail.data(), tail.size());
    // The tail goes out as a whole transaction, which also receives the service's reply to the
    // upload.
    code = link.ExecuteRequest(nullptr, static_cast<int32_t>(tail.size()));
    link.ClearTransactionOptions();
    if (code != API_OK) {
        // A failed send of the tail may be a refusal and gets the same handling as the other
        // pieces; a failure after a successful send only gives the link up.
        return link.Status().tx.result != API_OK ? sendFailed(code) : fail(code);
    }
    LogMessage(LOG_INFO, "operation succeeded: HTTP POST Upload request sent and response received");
    return API_OK;
}

}  // namespace qvtr
