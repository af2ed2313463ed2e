// HTTP/1.1 requests as the service's HTTP port reads them from a kept-alive connection: request
// line, headers, and a body framed by Content-Length. Stray line ends between requests are
// skipped (a client may send one after a form body without counting it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvtr::sim {

struct HttpRequest {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of a header (name compared without case); empty when absent.
    std::string Header(std::string_view name) const;
};

class HttpRequestParser {
public:
    static constexpr size_t kMaxHeaderBytes = 8192;

    explicit HttpRequestParser(size_t maxBodyBytes) : maxBody_(maxBodyBytes) {}

    void Feed(const uint8_t* data, size_t length);

    enum class Status {
        kIncomplete,  // more bytes needed
        kComplete,    // one request taken off the front
        kBad,         // not a request this service reads; the connection cannot go on
        kTooLarge,    // a header block or body above the limits
    };
    Status Next(HttpRequest& out);

    size_t Buffered() const { return buffer_.size(); }

private:
    size_t maxBody_;
    std::string buffer_;
};

}  // namespace qvtr::sim
