// The HTTP client's texts on the wire and its checks of replies and firmware files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "dal/core/json/json_value.h"
#include "dal/core/qvtr_dal.h"
#include "dal/link/http_client.h"

namespace qvtr {
namespace {

const std::string kHeaders =
    "Host: 127.0.0.1:12110\r\n"
    "Accept: */*\r\n"
    "Accept-Encoding: identity\r\n"
    "Accept-Language: en-US,en;q=0.9\r\n"
    "Connection: keep-alive\r\n";

// A GET request consists of the request line for the path, the fixed headers and an empty line,
// with no body.
TEST(HttpRequestText, GetRequestIsExact) {
    EXPECT_EQ(http_text::GetRequest(http_text::kScanPath, "127.0.0.1", 12110),
              "GET /api/status/scan/ HTTP/1.1\r\n" + kHeaders + "\r\n");
    EXPECT_EQ(http_text::GetRequest(http_text::kStatusPath, "127.0.0.1", 12110),
              "GET /api/status/ HTTP/1.1\r\n" + kHeaders + "\r\n");
}

// The body is "path=" followed by the form-encoded path, with each '|' becoming %7C.
// Content-Length counts only the body's 16 characters (5 + 3 + 3 + 1 + 3 + 1), not the CRLF sent
// after it.
TEST(HttpRequestText, BootloaderModeEncodesPathAndCountsBodyOnly) {
    const std::string body = http_text::BootloaderModeBody("usb|1|2");
    EXPECT_EQ(body, "path=usb%7C1%7C2");
    EXPECT_EQ(http_text::BootloaderModeRequest("127.0.0.1", 12110, body),
              "POST /api/control/dfu HTTP/1.1\r\n" + kHeaders +
                  "Content-Length: 16\r\n"
                  "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
                  "\r\n"
                  "path=usb%7C1%7C2\r\n");
}

// Only letters, digits and -._~ stay as they are. Every other byte becomes '%' plus two upper-case
// hex digits, and that includes the space and each byte of a multi-byte UTF-8 character.
TEST(HttpRequestText, FormEncodeKeepsOnlyUnreserved) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Az09-._~", "Az09-._~"}, {"a b", "a%20b"},       {"k=v&x", "k%3Dv%26x"}, {"100%", "100%25"},
        {"\r\n", "%0D%0A"},       {"\xc3\xa9", "%C3%A9"}, {"a+b/c", "a%2Bb%2Fc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(http_text::FormEncode(c.in), c.out) << c.in;
    }
}

// IPv6 literals go inside brackets, with a zone after '%' kept inside them. A host that is already
// bracketed is not bracketed again, and a host name stays as it is.
TEST(HttpRequestText, HostHeaderBracketsIpv6) {
    EXPECT_EQ(http_text::HostHeaderValue("::1", 12110), "[::1]:12110");
    EXPECT_EQ(http_text::HostHeaderValue("fe80::2%eth0", 8080), "[fe80::2%eth0]:8080");
    EXPECT_EQ(http_text::HostHeaderValue("[::1]", 12110), "[::1]:12110");
    EXPECT_EQ(http_text::HostHeaderValue("service.lan", 12110), "service.lan:12110");
}

// The file name is the part after the last '/' or '\'. An empty name, or one containing a double
// quote, CR, LF, tab or DEL, is refused.
TEST(HttpRequestText, MultipartFileNameIsBaseNameWithoutHeaderBreakers) {
    const struct {
        const char* path;
        const char* name;  // null: refused
    } cases[] = {
        {"/tmp/fw/app_v2.zip", "app_v2.zip"},
        {"C:\\fw\\app.zip", "app.zip"},
        {"app.zip", "app.zip"},
        {"/tmp/fw/", nullptr},
        {"", nullptr},
        {"/tmp/a\"b.zip", nullptr},
        {"/tmp/a\r\nContent-Type: x.zip", nullptr},
        {"/tmp/a\tb.zip", nullptr},
        {"/tmp/a\x7f.zip", nullptr},
    };
    for (const auto& c : cases) {
        std::string name = "untouched";
        // The output starts as "untouched", so any write made by a refused call would show.
        const bool ok = http_text::MultipartFileName(c.path, name);
        EXPECT_EQ(ok, c.name != nullptr) << c.path;
        EXPECT_EQ(name, c.name != nullptr ? c.name : "untouched") << c.path;
    }
}

// The head is a "path" field carrying the path as written, without form encoding, followed by the
// file part's headers. The tail closes the boundary with "--". UploadHead writes the length it is
// given as the Content-Length.
TEST(HttpRequestText, UploadTextsAreExact) {
    const std::string boundary = "----VarnelloBoundary1vcsOzOgc6bA7nxW";
    const std::string head = http_text::MultipartHead("usb|1|2", "app.zip");
    EXPECT_EQ(head, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"path\"\r\n\r\nusb|1|2\r\n--" +
                        boundary +
                        "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"app.zip\"\r\n"
                        "Content-Type: application/x-zip-compressed\r\n\r\n");
    EXPECT_EQ(http_text::MultipartTail(), "--" + boundary + "--\r\n\r\n");
    EXPECT_EQ(http_text::UploadHead("127.0.0.1", 12110, 12345),
              "POST /upload/ HTTP/1.1\r\n" + kHeaders +
                  "Content-Length: 12345\r\nContent-Type: multipart/form-data; boundary=" + boundary + "\r\n\r\n");
}

// A code is read only from "HTTP/" followed by three digits and then a space or CR. A four-digit
// code, a cut line, a word before the code, another protocol or empty text all give -1.
TEST(HttpRequestText, StatusLine) {
    const struct {
        const char* reply;
        int32_t code;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n", 200}, {"HTTP/1.1 404 Not Found\r\n", 404}, {"HTTP/1.0 500\r\n", 500},
        {"HTTP/1.1 200\r\n", 200},    {"HTTP/1.1 2000 OK\r\n", -1},        {"HTTP/1.1 20", -1},
        {"HTTP/1.1 OK 200\r\n", -1},  {"FTP/1.1 200 OK\r\n", -1},          {"", -1},
    };
    for (const auto& c : cases) {
        const std::string text = c.reply;
        EXPECT_EQ(http_text::ParseStatusCode(reinterpret_cast<const uint8_t*>(text.data()), text.size()), c.code)
            << c.reply;
    }
}

// A reply passes only when "status" is the string "success" and "message" equals the expected
// text; a missing message passes when the expected text is empty. A non-object or a text that is
// not JSON gives -1.
TEST(HttpClientChecks, JsonStatusNeedsSuccessAndTheExactMessage) {
    const struct {
        const char* body;
        const char* expected;
        int32_t result;
    } cases[] = {
        {R"({"status":"success","message":""})", "", 0},
        {R"({"status":"success","message":"ok"})", "", -1},
        {R"({"status":"success"})", "", 0},
        {R"({"status":"success","message":"Done!"})", "Done!", 0},
        {R"({"status":"success","message":"Done"})", "Done!", -1},
        {R"({"status":"error","message":"Done!"})", "Done!", -1},
        {R"({"status":1,"message":""})", "", -1},
        {R"(["success"])", "", -1},
        {"Internal Server Error", "", -1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<JsonValue> tree = JsonValue::Parse(c.body);
        EXPECT_EQ(HTTPClient::CheckJsonStatus(tree.get(), c.expected), c.result) << c.body;
    }
}

// A file passes when its size is from 1 to kFirmwareMaxBytes bytes, and that size is written out.
// An empty file, one byte over the limit, a directory, a missing path and an empty path are all
// invalid input.
TEST(HttpClientChecks, FirmwareFileMustBeARegularFileOfBoundedSize) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("http_fw_check_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const auto empty = dir / "empty.zip";
    const auto one = dir / "one.zip";
    std::ofstream(empty, std::ios::binary).close();
    std::ofstream(one, std::ios::binary) << 'x';

    uint64_t size = 0;
    EXPECT_EQ(HTTPClient::CheckFirmwareFile(one.string(), size), 0);
    EXPECT_EQ(size, 1u);
    // Sparse files: the size is what counts.
    const auto largest = dir / "largest.zip";
    const auto larger = dir / "larger.zip";
    std::ofstream(largest, std::ios::binary).close();
    std::ofstream(larger, std::ios::binary).close();
    std::filesystem::resize_file(largest, HTTPClient::kFirmwareMaxBytes);
    std::filesystem::resize_file(larger, HTTPClient::kFirmwareMaxBytes + 1);
    EXPECT_EQ(HTTPClient::CheckFirmwareFile(largest.string(), size), 0);
    EXPECT_EQ(size, HTTPClient::kFirmwareMaxBytes);
    for (const std::string& bad :
         {empty.string(), larger.string(), dir.string(), (dir / "missing.zip").string(), std::string()}) {
        EXPECT_EQ(HTTPClient::CheckFirmwareFile(bad, size), QVTR_API_ERR_INVALID_INPUT) << bad;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qvtr
