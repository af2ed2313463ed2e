// How the HTTP client takes a list reply: the whole body, and only from a reply that says 200.
#include <string>

#include <gtest/gtest.h>

#include "dal/core/catalog/device_manager.h"
#include "dal/link/data_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/http_client.h"
#include "dal/link/request_type.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/transaction_status.h"

namespace qvtr {
namespace {

// Hand-built HTTP replies are fed straight into HTTPClient::ProcessReply, and the parsed lists
// land in the bridge's data path. The members are declared in the order they are needed: bridge
// and catalogue exist before comm takes them, and comm before client.
class HttpReply : public ::testing::Test {
protected:
    // A list of `boards` boards with long descriptions, well over the stored copy's size.
    static std::string ListBody(int boards) {
        std::string body = "{\"boards\":[";
        for (int id = 1; id <= boards; ++id) {
            body += (id > 1 ? "," : "") + std::string("{\"id\":") + std::to_string(id) +
                    ",\"port\":" + std::to_string(12000 + id) + ",\"desc\":\"" + std::string(120, 'd') +
                    "\",\"serial\":\"S" + std::to_string(id) + "\"}";
        }
        return body + "],\"bootloaders\":[]}";
    }

    // Builds a reply from a status line, a Content-Length header and the body, then hands the
    // client a status that points into reply_ with result 0.
    void Deliver(int32_t type, const std::string& statusLine, const std::string& body) {
        reply_ = statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        // The header length is taken before the body is appended, so it covers the status line,
        // the header and the blank line.
        const auto header = static_cast<uint32_t>(reply_.size());
        reply_ += body;
        TransactionStatus status;
        status.kind = PROTOCOL_HTTP;
        status.result = 0;
        // reply_ is a member rather than a local, so this pointer stays valid while ProcessReply
        // reads it.
        status.rx.message = reinterpret_cast<const uint8_t*>(reply_.c_str());
        status.rx.headerLength = header;
        status.rx.payloadLength = static_cast<uint32_t>(body.size());
        status.rx.receivedLength = static_cast<uint32_t>(reply_.size());
        TxRequest request;
        request.type = type;
        client.ProcessReply(request, status);
    }

    DataPath& data() { return bridge.GetDataPath(); }

    TcpBridge bridge{nullptr};
    DeviceManager catalogue;
    DeviceComm comm{&bridge, &catalogue};
    HTTPClient client{comm, catalogue};
    std::string reply_;
};

// A 20-board list more than three times the reply buffer's size is still parsed whole, since every
// id is found. Only the copy returned by LastReply is cut to kReplyBufferSize bytes.
TEST_F(HttpReply, LongListIsParsedWholeAndOnlyItsCopyIsCut) {
    const std::string body = ListBody(20);
    ASSERT_GT(body.size(), 3 * HTTPClient::kReplyBufferSize);
    Deliver(static_cast<int32_t>(RequestType::HttpBootloaderScan), "HTTP/1.1 200 OK", body);
    for (int id = 1; id <= 20; ++id) {
        EXPECT_GE(data().FindBoardIndex(id), 0) << id;
    }
    EXPECT_EQ(client.LastReply(), body.substr(0, HTTPClient::kReplyBufferSize));
}

// A 200 status reply fills boards 1 and 2. A 503 reply with empty arrays and a 200 reply to a mode
// request with an empty board list both leave those boards listed.
TEST_F(HttpReply, ListFromARefusedOrForeignReplyIsIgnored) {
    Deliver(static_cast<int32_t>(RequestType::HttpBootloaderStatus), "HTTP/1.1 200 OK", ListBody(2));
    ASSERT_GE(data().FindBoardIndex(2), 0);
    Deliver(static_cast<int32_t>(RequestType::HttpBootloaderStatus), "HTTP/1.1 503 Service Unavailable",
            "{\"boards\":[],\"bootloaders\":[]}");
    Deliver(static_cast<int32_t>(RequestType::HttpBootloaderMode), "HTTP/1.1 200 OK", "{\"boards\":[]}");
    EXPECT_GE(data().FindBoardIndex(1), 0);
    EXPECT_GE(data().FindBoardIndex(2), 0);
}

}  // namespace
}  // namespace qvtr
