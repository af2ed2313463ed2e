// The bridge that speaks the board service's HTTP interface: board and bootloader lists, switching
// a board into its bootloader, and firmware upload to a board in bootloader mode. Its requests go
// through the request queue and the pump like those of the other bridges.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "dal/link/abstract_bridge.h"
#include "platform/tcp_socket.h"

namespace qvtr {

class ControlPath;
class DataPath;
class JsonValue;

inline constexpr uint16_t ServiceHttpPort = 12110;
inline constexpr int32_t HttpReceiveTimeoutMs = 10000;

// The texts of the HTTP requests, kept apart from the bridge so that the wire form can be checked
// byte for byte.
namespace http_text {

inline constexpr const char* kProtocol = "HTTP/1.1";
inline constexpr const char* kScanPath = "/api/status/scan/";
inline constexpr const char* kStatusPath = "/api/status/";
inline constexpr const char* kModePath = "/api/control/dfu";
inline constexpr const char* kUploadPath = "/upload/";
inline constexpr const char* kBoundary = "----VarnelloBoundary1vcsOzOgc6bA7nxW";
inline constexpr size_t kMultipartHeadMax = 2000;

// "host:port", with an IPv6 literal in brackets.
std::string HostHeaderValue(const std::string& host, uint32_t port);
// The header lines that every request carries, each ending with CR LF.
std::string CommonHeaders(const std::string& host, uint32_t port);
std::string GetRequest(const char* path, const std::string& host, uint32_t port);
// Percent-encodes every byte outside the unreserved set (letters, digits, "-", ".", "_", "~").
std::string FormEncode(std::string_view value);
// "path=" and the encoded board path.
std::string BootloaderModeBody(std::string_view boardPath);
std::string BootloaderModeRequest(const std::string& host, uint32_t port, const std::string& body);
// The part of a file path after its last "/" or "\"; false (out untouched) when that name is
// empty or holds a double quote, CR, LF or another control byte, since it goes into a header.
bool MultipartFileName(std::string_view filePath, std::string& out);
// A board path from the service goes into the form unencoded: false when it holds control bytes.
bool IsSafeFormValue(std::string_view value);
std::string MultipartHead(const std::string& bootloaderPath, const std::string& fileName);
std::string MultipartTail();
std::string UploadHead(const std::string& host, uint32_t port, uint64_t contentLength);
// The status code of the reply's status line ("HTTP/1.1 200 OK" gives 200), or -1.
int32_t ParseStatusCode(const uint8_t* reply, size_t length);

}  // namespace http_text

class HTTPClient : public AbstractBridge {
public:
    static constexpr size_t kReplyBufferSize = 1000;
    static constexpr size_t kUploadPieceSize = 5000;
    static constexpr uint64_t kFirmwareMaxBytes = 64ull * 1024 * 1024;
    static constexpr int kListedWaitMs = 5000;
    static constexpr int kListedPauseMs = 300;

    HTTPClient(DeviceComm& comm, DeviceManager& catalogue);
    ~HTTPClient() override;

    int32_t CheckOpMode() override;
    int32_t AbortDeviceActivity() override;
    int32_t RestoreOpMode() override;
    int32_t activate_bridge_mode() override;
    int32_t ProcessRequest(TxRequest& request) override;
    void ProcessReply(const TxRequest& request, const TransactionStatus& status) override;
    int32_t KeepAlive() override;
    int32_t PostBootloaderScan() override;
    int32_t PostBootloaderStatus() override;
    int32_t BootloaderScan() override;
    int32_t PostBootloaderMode(const std::string& serial) override;
    int32_t BootloaderMode(const std::string& serial) override;
    int32_t EnterBootloader(const std::string& serial) override;
    int32_t WaitForApplication(const std::string& serial) override;
    int32_t FirmwareUpload(const std::string& serial, const std::string& file) override;

    // 0, COMM_DEVICE_ID_UNAVAILABLE (serial not listed), API_ERR_INVALID_REQUEST (already in the bootloader)
    // or API_ERR_SIMILAR_REQUEST (queue refused).
    // With awaited the caller waits for the request next (DeviceComm::Post).
    int32_t PostBootloaderModeRequest(uint32_t& id, const std::string& serial, bool awaited = false);
    // 0, COMM_DEVICE_ID_UNAVAILABLE, API_ERR_INVALID_REQUEST (not in the bootloader), API_ERR_INVALID_INPUT
    // (unusable firmware file) or API_ERR_SIMILAR_REQUEST.
    int32_t PostFirmwareUploadRequest(uint32_t& id, const std::string& serial, const std::string& file,
                                      bool awaited = false);

    // 0 when the top-level object says "status" "success" and "message" equals expected; else -1.
    static int32_t CheckJsonStatus(const JsonValue* tree, const std::string& expected);
    // 0 with the size of a regular file of 1 byte to kFirmwareMaxBytes; else API_ERR_INVALID_INPUT.
    static int32_t CheckFirmwareFile(const std::string& file, uint64_t& size);

    // 0 once the serial is in the published list of boards (or of bootloaders), API_ERR_REQUEST_TIMEOUT after
    // kListedWaitMs, the link's code as soon as a scan met the dead link.
    int32_t WaitForDeviceListed(const std::string& serial, bool bootloaders);

    // Copy of the body of the last reply, cut to kReplyBufferSize bytes.
    std::string LastReply() const;

    // Connects a socket to the host's HTTP port (QVTR_DAL_HTTP_PORT, else ServiceHttpPort): 0 or -1.
    static int32_t OpenConnection(ControlPath& control, vrl::platform::TcpSocket& socket);

private:
    // The board path (and the firmware file) of a mode or upload request travel with the request
    // itself, so that no other request can take them.
    struct PathPayload {
        std::string path;
        std::string file;
    };
    static void ReleasePathPayload(void* owner, void* payload);

    DataPath& Link();
    int32_t PostPath(int32_t type, PathPayload* payload, uint32_t& id, bool awaited);
    int32_t SendGet(const char* path);
    // After a list request that found the connection broken: a new connection in its place.
    void ReplaceBrokenConnection();
    int32_t bootloader_mode(const PathPayload& payload);
    int32_t firmware_upload(const PathPayload& payload);
    int32_t UploadMultipart(const std::string& path, const std::string& file);
    // One send of an upload outside a whole transaction; leaves the state idle for the next.
    int32_t SendPiece(const void* bytes, size_t length);
    // Copies the transmit text; COMM_TX_TOO_LONG when it does not fit the transmit buffer.
    int32_t PutTransmit(const std::string& text);
    // The reply's status code is 200.
    bool ReplyIsOk();
    // Stores the reply body (cut) and returns the whole body as text.
    std::string TakeReplyBody(const TransactionStatus& status);

    mutable std::mutex replyLock_;
    std::string reply_;
    // What the list parse of the running scan or status request said (pump thread only): a body
    // that is no board list fails the request instead of reading as "no boards attached".
    int32_t listCode_ = 0;
};

}  // namespace qvtr
