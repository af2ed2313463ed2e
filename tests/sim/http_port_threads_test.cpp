// The HTTP port over loopback TCP, with requests written byte for byte as the service's HTTP
// client sends them: status and scan, the bootloader request, the multipart firmware upload, and
// the refusals and faults.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sim/http_service.h"
#include "sim_test_support.h"

namespace qvtr::test {
using namespace qvtr::sim;
namespace {

// Starts in-process simulators, opens raw TCP clients on the HTTP port and writes requests whose
// headers and pieces match what the service's client sends. Each reply is split into head, body
// and status. ReadReply reads a single receive, so these checks depend on the server writing a
// whole reply in one write; the close fault case instead reads until the peer ends. One connection
// is reused across requests, which checks that keep-alive parsing survives the stray line end
// after form bodies and the refusals that leave the connection open. kBoundary is the multipart
// boundary every upload here uses.
const std::string kBoundary = "----VarnelloBoundary1vcsOzOgc6bA7nxW";

std::string Common(uint16_t port) {
    // Every header line ends with CR LF, so callers append more headers or the blank line that
    // ends the head.
    return "Host: 127.0.0.1:" + std::to_string(port) +
           "\r\nAccept: */*\r\nAccept-Encoding: gzip, deflate, br, zstd\r\nAccept-Language: en-US,en;q=0.9\r\n"
           "Connection: keep-alive\r\n";
}

std::string Get(const std::string& path, uint16_t port) {
    return "GET " + path + " HTTP/1.1\r\n" + Common(port) + "\r\n";
}

std::string DfuPost(const std::string& body, uint16_t port) {
    // The line end after the body is not counted in Content-Length.
    return "POST /api/control/dfu HTTP/1.1\r\n" + Common(port) + "Content-Length: " + std::to_string(body.size()) +
           "\r\nContent-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n\r\n" + body + "\r\n";
}

// The upload in the pieces the client sends: head, multipart head, the file in 5000-byte pieces, tail.
std::vector<std::string> UploadPieces(const std::string& path, const std::string& file, uint16_t port) {
    // The head holds the path field and the opening of the file field. The file bytes follow
    // directly, and the tail's "--" boundary comes right after them with no separator, so any line
    // end the file ends with belongs to the file.
    const std::string head = "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"path\"\r\n\r\n" + path +
                             "\r\n--" + kBoundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"fw.zip\""
                             "\r\nContent-Type: application/x-zip-compressed\r\n\r\n";
    const std::string tail = "--" + kBoundary + "--\r\n\r\n";
    std::vector<std::string> pieces;
    // Content-Length sums the head, file and tail, and the request head goes out as its own piece
    // before them.
    pieces.push_back("POST /upload/ HTTP/1.1\r\n" + Common(port) +
                     "Content-Length: " + std::to_string(head.size() + file.size() + tail.size()) +
                     "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary + "\r\n\r\n");
    pieces.push_back(head);
    // A 12000-byte file gives pieces of 5000, 5000 and 2000 bytes; an empty file adds no piece.
    for (size_t at = 0; at < file.size(); at += 5000) pieces.push_back(file.substr(at, 5000));
    pieces.push_back(tail);
    return pieces;
}

struct Reply {
    std::string head;
    std::string body;
    int status = 0;
};

// One reply, taken from one receive: header and body come in one write.
Reply ReadReply(RawClient& c) {
    Reply r;
    const std::string chunk = c.ReadChunk();
    const size_t end = chunk.find("\r\n\r\n");
    // A chunk without a blank line leaves status 0, which no test expects, so that reply fails its
    // check.
    if (end == std::string::npos) return r;
    r.head = chunk.substr(0, end + 4);
    r.body = chunk.substr(end + 4);
    // The status is the three digits after "HTTP/1.1 ", at offsets 9 to 11. A head that starts any
    // other way keeps status 0.
    if (r.head.rfind("HTTP/1.1 ", 0) == 0) r.status = std::stoi(r.head.substr(9, 3));
    return r;
}

Reply Ask(RawClient& c, const std::string& request) {
    c.Send(request);
    return ReadReply(c);
}

std::string ContentLength(const Reply& r) {
    const std::string key = "Content-Length: ";
    const size_t at = r.head.find(key);
    // The value runs from just after the key to the next CR LF; an empty result means the header
    // is absent.
    return at == std::string::npos ? "" : r.head.substr(at + key.size(), r.head.find("\r\n", at) - at - key.size());
}

std::string Serial(const std::string& list, const char* section) {
    const size_t at = list.find(std::string("\"") + section + "\":[{");
    // The key includes "[{", so a match needs at least one entry in the section; an empty or
    // absent section gives "".
    return at == std::string::npos ? "" : list.substr(at);
}

TEST(HttpPort, StatusAndScanListTheBoardsInOneWriteWithTheirLength) {
    InProcessSim sim;
    ASSERT_TRUE(sim.Started()) << sim.Error();
    RawClient c(sim.HttpPort());
    // substr(3) strips the command channel's "ok " prefix, leaving the JSON that both routes must
    // return byte for byte.
    const std::string list = sim.Command("list").substr(3);
    for (const char* path : {"/api/status/", "/api/status/scan/"}) {
        SCOPED_TRACE(path);
        const Reply r = Ask(c, Get(path, sim.HttpPort()));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, list);
        EXPECT_EQ(ContentLength(r), std::to_string(list.size()));
        EXPECT_NE(r.head.find("Content-Type: application/json\r\n"), std::string::npos);
    }
}

TEST(HttpPort, BootloaderAndUploadRoundTripMovesTheBoardAndStoresTheImage) {
    InProcessSim sim({"id=3,path=usb|1|2,serial=S3"}, {"--reboot-ms", "0"});
    ASSERT_TRUE(sim.Started()) << sim.Error();
    const uint16_t port = sim.HttpPort();
    RawClient c(port);

    // The form value is URL-encoded: %7C decodes to |, so this names usb|1|2.
    Reply r = Ask(c, DfuPost("path=usb%7C1%7C2", port));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{\"status\":\"success\",\"message\":\"\"}");
    r = Ask(c, Get("/api/status/scan/", port));  // the same connection, past the stray CR LF
    // The board now sits in its bootloader under its path with |dfu appended, so the boards list
    // is empty; find returns 1 because the JSON opens with {.
    EXPECT_EQ(r.body.find("\"boards\":[]"), 1u) << r.body;
    EXPECT_NE(r.body.find("\"path\":\"usb|1|2|dfu\""), std::string::npos);
    EXPECT_EQ(Ask(c, DfuPost("path=usb%7C1%7C2", port)).status, 409);  // already there

    std::string file(12000, '\0');
    // The pattern i * 7 + i / 256 varies the bytes across the 5000-byte pieces. The last two bytes
    // are then set to CR LF, so the parser must not strip a line end before the closing boundary.
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7 + i / 256);
    file.replace(file.size() - 2, 2, "\r\n");  // a file that ends with a line end keeps it
    for (const std::string& piece : UploadPieces("usb|1|2|dfu", file, port)) c.Send(piece);
    r = ReadReply(c);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{\"status\":\"success\",\"message\":\"Done!\"}");

    std::istringstream uploads(sim.Command("uploads"));
    std::string ok, count, entry;
    // The reply reads "ok", then a count, then one entry of stored path and size. rfind splits the
    // entry at its last ':' so a colon inside the path stays in the path.
    uploads >> ok >> count >> entry;
    ASSERT_EQ(count, "1");
    const std::string stored = entry.substr(0, entry.rfind(':'));
    EXPECT_EQ(entry.substr(entry.rfind(':') + 1), "12000");
    std::ifstream in(stored, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, file);

    r = Ask(c, Get("/api/status/", port));
    // After the upload the bootloaders section is empty and the board is listed again with serial
    // S3.
    EXPECT_NE(r.body.find("\"serial\":\"S3\"}],\"bootloaders\":[]"), std::string::npos) << r.body;
}

TEST(HttpPort, RefusesBadRequestsWithErrorReplies) {
    // Board 2 starts in its bootloader at usb|8, and the upload cap is set to 1000 bytes for the
    // 3000-byte case below.
    InProcessSim sim({"id=1,path=usb|9", "id=2,state=bootloader,path=usb|8"}, {"--upload-max-bytes", "1000"});
    ASSERT_TRUE(sim.Started()) << sim.Error();
    const uint16_t port = sim.HttpPort();
    RawClient c(port);
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"unknown path", DfuPost("path=usb%7C7", port), 404},
        {"no path", DfuPost("other=1", port), 400},
        {"board in its bootloader", DfuPost("path=usb%7C8", port), 409},
        {"unknown route", Get("/api/nothing", port), 404},
        {"wrong method", "POST /api/status/ HTTP/1.1\r\n" + Common(port) + "Content-Length: 0\r\n\r\n", 405},
    };
    // Each of these refusals leaves the connection open, since c is reused for every case and for
    // the uploads that follow.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Reply r = Ask(c, k.request);
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(r.body.find("{\"status\":\"error\",\"message\":"), 0u) << r.body;
    }
    auto upload = [&](const std::string& path, const std::string& file) {
        for (const std::string& piece : UploadPieces(path, file, port)) c.Send(piece);
        return ReadReply(c).status;
    };
    EXPECT_EQ(upload("usb|9", "image"), 404);  // not a bootloader
    EXPECT_EQ(upload("usb|8|dfu", ""), 400);   // empty image
    // Neither refused upload was stored.
    EXPECT_EQ(sim.Command("uploads"), "ok 0");

    EXPECT_EQ(upload("usb|8|dfu", std::string(3000, 'z')), 413);  // above the cap
    RawClient huge(port);  // a body too large to take at all: refused before it comes, closed
    huge.Send("POST /upload/ HTTP/1.1\r\n" + Common(port) +
              "Content-Length: 99999999\r\nContent-Type: multipart/form-data; boundary=" + kBoundary + "\r\n\r\n");
    EXPECT_EQ(ReadReply(huge).status, 413);
    // PeerEnded shows the server closed after the 413 instead of waiting for 99999999 body bytes.
    EXPECT_TRUE(huge.PeerEnded());

    RawClient junk(port);
    // Bytes that do not form a request line get a 400 and a closed connection, while c on its own
    // connection is still answered.
    junk.Send(std::string("\x16\x03\x01 not http at all\r\n\r\n"));
    EXPECT_EQ(ReadReply(junk).status, 400);
    EXPECT_TRUE(junk.PeerEnded());
    EXPECT_EQ(Ask(c, Get("/api/status/", port)).status, 200);  // still serving
}

TEST(HttpPort, FaultsFailOrMangleTheNextReply) {
    InProcessSim sim({"id=1,path=usb|5"}, {"--reboot-ms", "0"});
    ASSERT_TRUE(sim.Started()) << sim.Error();
    const uint16_t port = sim.HttpPort();
    RawClient c(port);
    // Each fault is armed on the http target, with on= naming the request it waits for; status 500
    // takes the place of the whole reply.
    ASSERT_EQ(sim.Command("fault http status 500 on=dfu"), "ok armed http");
    Reply r = Ask(c, DfuPost("path=usb%7C5", port));
    EXPECT_EQ(r.status, 500);
    // The 500 came instead of handling the request, so the board never entered its bootloader and
    // that section has no entry.
    EXPECT_EQ(Serial(Ask(c, Get("/api/status/", port)).body, "bootloaders"), "");  // not served

    ASSERT_EQ(sim.Command("fault http fail on=dfu"), "ok armed http");
    r = Ask(c, DfuPost("path=usb%7C5", port));
    EXPECT_EQ(r.status, 200);
    // fail keeps status 200 but puts an error body in place of the success body.
    EXPECT_EQ(r.body, "{\"status\":\"error\",\"message\":\"Simulated failure\"}");

    ASSERT_EQ(sim.Command("fault http badjson on=status"), "ok armed http");
    // on=status does not match /api/status/scan/, so this reply is whole and serves as the
    // reference. Both routes return the same list.
    const std::string whole = Ask(c, Get("/api/status/scan/", port)).body;
    r = Ask(c, Get("/api/status/", port));
    EXPECT_EQ(r.body, whole.substr(0, whole.size() / 2));
    // The cut body is half the full one, and Content-Length matches the cut length, not the full
    // one.
    EXPECT_EQ(ContentLength(r), std::to_string(r.body.size()));

    ASSERT_EQ(sim.Command("fault http nolength"), "ok armed http");
    r = Ask(c, Get("/api/status/", port));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(ContentLength(r), "");
    // With no length header, the server closes the connection to mark where the body ends.
    EXPECT_TRUE(c.PeerEnded());

    RawClient d(port);
    const size_t full = FormatHttpResponse({200, sim.Command("list").substr(3), false}).size();
    ASSERT_EQ(sim.Command("fault http close"), "ok armed http");
    d.Send(Get("/api/status/", port));
    // full is the size of the complete formatted reply for the list. The close fault sends half of
    // it before closing, and ReadToClose collects all that arrives.
    EXPECT_EQ(d.ReadToClose().size(), full / 2);
}

}  // namespace
}  // namespace qvtr::test
