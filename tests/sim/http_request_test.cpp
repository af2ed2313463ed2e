// Reading the HTTP requests of the service's clients: kept-alive connections, the stray line end
// after a form body, URL-encoded paths and the multipart upload form.
#include <gtest/gtest.h>

#include <string>

#include "sim/form_data.h"
#include "sim/http_request.h"

namespace qvtr::sim {
namespace {

// Feeds raw request bytes into HttpRequestParser and pulls requests out with Next, which reports
// complete, incomplete, bad or too large. Bytes can arrive in any split, and Next must yield
// queued requests in order, skipping the CR LF left after a Content-Length body. FormField and
// ParseMultipart are then checked on the form bodies the service posts. FeedText lets std::string
// text go to Feed as bytes.
HttpRequestParser::Status FeedText(HttpRequestParser& p, const std::string& text) {
    p.Feed(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return HttpRequestParser::Status::kIncomplete;
}

TEST(HttpRequest, ReadsRequestsOneAfterTheOtherAcrossSplitsAndStrayLineEnds) {
    const std::string dfu =
        "POST /api/control/dfu HTTP/1.1\r\nHost: 127.0.0.1:12110\r\nContent-Length: 16\r\n"
        "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n\r\npath=usb%7C1%7C2\r\n";
    const std::string get = "GET /api/status/ HTTP/1.1\r\nHost: h:1\r\nConnection: keep-alive\r\n\r\n";
    // 1000 is the body limit that the refusal cases rely on, where a Content-Length of 1001 is too
    // large.
    HttpRequestParser parser(1000);
    HttpRequest r;
    const std::string all = dfu + get;
    // Seven-byte pieces cut the request line, headers, body and stray CR LF at arbitrary points,
    // so the parser must buffer across Feed calls.
    for (size_t i = 0; i < all.size(); i += 7) FeedText(parser, all.substr(i, 7));
    ASSERT_EQ(parser.Next(r), HttpRequestParser::Status::kComplete);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/control/dfu");
    // The body is exactly the 16 bytes that Content-Length counts; the CR LF after it is not
    // included.
    EXPECT_EQ(r.body, "path=usb%7C1%7C2");
    // Header lookup ignores case, since the request wrote Content-Type.
    EXPECT_EQ(r.Header("content-type"), "application/x-www-form-urlencoded; charset=UTF-8");
    // The second request comes right after the stray CR LF in the same buffer.
    ASSERT_EQ(parser.Next(r), HttpRequestParser::Status::kComplete);
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/api/status/");
    EXPECT_TRUE(r.body.empty());
    // Once the buffer is used up, Next waits for more bytes instead of failing.
    EXPECT_EQ(parser.Next(r), HttpRequestParser::Status::kIncomplete);
}

TEST(HttpRequest, RefusesMalformedAndOversizedRequests) {
    struct Case {
        std::string text;
        HttpRequestParser::Status status;
    };
    // Bad cases: a one-word request line, a non-HTTP protocol, a header with no colon, a
    // non-numeric length and chunked encoding. Too-large cases: a length over the 1000 limit, and
    // a 9000-byte header that is refused before its end arrives.
    const Case cases[] = {
        {"GARBAGE\r\n\r\n", HttpRequestParser::Status::kBad},
        {"GET / FTP/1.0\r\n\r\n", HttpRequestParser::Status::kBad},
        {"GET / HTTP/1.1\r\nno colon here\r\n\r\n", HttpRequestParser::Status::kBad},
        {"POST / HTTP/1.1\r\nContent-Length: 12x\r\n\r\n", HttpRequestParser::Status::kBad},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", HttpRequestParser::Status::kBad},
        {"POST / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", HttpRequestParser::Status::kTooLarge},
        {"GET / HTTP/1.1\r\nX: " + std::string(9000, 'a'), HttpRequestParser::Status::kTooLarge},
    };
    for (const Case& c : cases) {
        HttpRequestParser parser(1000);
        HttpRequest r;
        FeedText(parser, c.text);
        // Only the first 40 characters go into the message, which keeps the 9000-byte case
        // readable.
        EXPECT_EQ(parser.Next(r), c.status) << c.text.substr(0, 40);
    }
}

TEST(FormData, DecodesTheDevicePathOfAModeRequest) {
    // Values are URL-decoded, %7C to | and + to a space, and the field can sit among others joined
    // by &.
    EXPECT_EQ(FormField("path=usb%7C1%7C2", "path").value(), "usb|1|2");
    EXPECT_EQ(FormField("a=1&path=x+y&b=2", "path").value(), "x y");
    EXPECT_FALSE(FormField("other=1", "path").has_value());
    // A truncated or non-hexadecimal percent escape makes the field absent instead of partly
    // decoded.
    EXPECT_FALSE(FormField("path=bad%7", "path").has_value());
    EXPECT_FALSE(FormField("path=bad%zz", "path").has_value());
}

TEST(FormData, UploadFormKeepsEveryFileByteUpToTheClosingBoundary) {
    const std::string boundary = "----VarnelloBoundary1vcsOzOgc6bA7nxW";
    // The file ends with a line end of its own; nothing separates it from the closing boundary.
    std::string file = "PK\x03\x04";
    // The explicit length 8 keeps the leading NUL, which would end a C string. The embedded CR LF
    // and -- look like the start of a boundary without being the real one.
    file += std::string("\0\r\n--x\r\n", 8);
    file += "\r\n";
    const std::string body = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"path\"\r\n\r\nusb|1|2|dfu\r\n--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"fw.zip\"\r\n"
                             "Content-Type: application/x-zip-compressed\r\n\r\n" +
                             file + "--" + boundary + "--\r\n\r\n";
    EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=" + boundary), boundary);
    const auto parts = ParseMultipart(body, boundary);
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "path");
    EXPECT_EQ((*parts)[0].data, "usb|1|2|dfu");
    EXPECT_EQ((*parts)[1].name, "file");
    EXPECT_EQ((*parts)[1].fileName, "fw.zip");
    // The file data keeps its trailing CR LF, so only the boundary line ends the part.
    EXPECT_EQ((*parts)[1].data, file);

    // A wrong boundary, a body cut 20 bytes before its end, or a part with no blank line after its
    // headers makes the whole parse fail.
    EXPECT_FALSE(ParseMultipart(body, "other").has_value());
    EXPECT_FALSE(ParseMultipart(body.substr(0, body.size() - 20), boundary).has_value());
    EXPECT_FALSE(ParseMultipart("--" + boundary + "\r\nno header end--" + boundary + "--", boundary).has_value());
    // A content type with no boundary parameter yields nothing.
    EXPECT_EQ(MultipartBoundary("application/json"), "");
}

}  // namespace
}  // namespace qvtr::sim
