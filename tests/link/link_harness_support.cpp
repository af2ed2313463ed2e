/*
 * Builds a bridge wired to the recording upper layer. The constructor installs the logger and cuts
 * every data and control time-out to at most one second. Connect opens a loopback socket through
 * the control path and hands it to the data path. Ascii and Request then fill the transmit buffer
 * and set the request letter before calling ProcessRequest, so Connect has to succeed before
 * either is used.
 */
#include "tests/link/link_harness.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "dal/core/log/log.h"
#include "platform/debug_output.h"

namespace qvtr::test {

LinkHarness::LinkHarness() {
    bridge.SetLogger(&logger);
    DataPathTimings t;
    t.boardReplyMs = 400;
    t.httpReplyMs = 400;
    t.retrySpacingMs = 1;
    t.closePollMs = 1;
    data().SetTimings(t);
    ControlPathTimings c;
    c.connectTimeoutMs = 1000;
    c.replyTimeoutMs = 400;
    control().SetTimings(c);
}

bool LinkHarness::Connect(uint16_t port, bool http) {
    control().SetHost("127.0.0.1");
    vrl::platform::TcpSocket socket;
    // A non-zero result from OpenSocket, which waits at most 2000 ms, returns false and leaves the
    // data path unlinked.
    if (control().OpenSocket(socket, port, 2000) != 0) return false;
    data().OpenLink(std::move(socket));
    data().SetHttpLink(http);
    if (!http) control().SetDeviceId(1);
    return true;
}

int32_t LinkHarness::Ascii(char letter, void* destination) {
    data().ClearBuffers();
    data().TransmitBuffer()[0] = static_cast<uint8_t>(letter);
    data().SetRequestLetter(letter);
    return data().ProcessRequest(PROTOCOL_ASCII, destination, 1);
}

int32_t LinkHarness::Request(const std::string& bytes, int32_t kind, void* destination) {
    data().ClearBuffers();
    std::memcpy(data().TransmitBuffer(), bytes.data(), std::min(bytes.size(), DataPath::kTransmitBufferSize));
    // An empty ASCII text sets letter 0 instead of reading a first byte that is not there.
    if (kind == PROTOCOL_ASCII) data().SetRequestLetter(bytes.empty() ? 0 : bytes[0]);
    if (kind == PROTOCOL_BINARY) data().SetRequestLetter('w');
    if (kind == PROTOCOL_HTTP) data().SetRequestLetter(0);
    return data().ProcessRequest(kind, destination, static_cast<int32_t>(bytes.size()));
}

}  // namespace qvtr::test
