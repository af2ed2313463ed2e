/*
 * Accumulates fed bytes and cuts complete requests off the front of the buffer. Next skips stray
 * line ends and waits for the blank line that ends the head. It then parses the request line and
 * headers, and waits until the Content-Length body has arrived before removing the whole request.
 * Bytes after that request stay buffered for the next call.
 */
#include "sim/http_request.h"

#include <algorithm>
#include <cctype>

namespace qvtr::sim {
namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Characters pass through unsigned char because tolower of a negative char value is
               // undefined.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (SameNoCase(key, name)) return value;
    }
    return {};
}

void HttpRequestParser::Feed(const uint8_t* data, size_t length) {
    buffer_.append(reinterpret_cast<const char*>(data), length);
}

HttpRequestParser::Status HttpRequestParser::Next(HttpRequest& out) {
    // A buffer holding nothing but line ends is discarded entirely.
    const size_t start = buffer_.find_first_not_of("\r\n");
    if (start == std::string::npos) {
        buffer_.clear();
        return Status::kIncomplete;
    }
    buffer_.erase(0, start);
    const size_t headerEnd = buffer_.find("\r\n\r\n");
    if (headerEnd == std::string::npos) {
        // Without a complete head, a buffer already past kMaxHeaderBytes is refused rather than
        // left to grow.
        return buffer_.size() > kMaxHeaderBytes ? Status::kTooLarge : Status::kIncomplete;
    }
    if (headerEnd + 4 > kMaxHeaderBytes) return Status::kTooLarge;

    HttpRequest request;
    std::string_view head(buffer_.data(), headerEnd);
    size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    const size_t s1 = line.find(' ');
    const size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
    // Both spaces must exist, with a non-empty method and target between them; "GET / HTTP/1.1"
    // splits at 3 and 5.
    if (s1 == std::string_view::npos || s2 == std::string_view::npos || s1 == 0 || s2 == s1 + 1) return Status::kBad;
    request.method = std::string(line.substr(0, s1));
    request.target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
    request.version = std::string(line.substr(s2 + 1));
    if (request.version.rfind("HTTP/1.", 0) != 0) return Status::kBad;
    // Each pass takes the line after lineEnd; the loop ends after the last line of the head, which
    // has no CRLF following it.
    while (lineEnd != std::string_view::npos) {
        const size_t next = head.find("\r\n", lineEnd + 2);
        line = head.substr(lineEnd + 2, next == std::string_view::npos ? std::string_view::npos : next - lineEnd - 2);
        lineEnd = next;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return Status::kBad;
        request.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                     std::string(Trim(line.substr(colon + 1))));
    }
    // Any transfer coding is refused because bodies are framed only by Content-Length.
    if (!request.Header("Transfer-Encoding").empty()) return Status::kBad;

    size_t bodyLength = 0;
    const std::string length = request.Header("Content-Length");
    if (!length.empty()) {
        // At most 12 digits keeps stoull from overflowing, and the digit check keeps it from
        // throwing on signs or blanks.
        if (length.size() > 12 ||
            !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return Status::kBad;
        }
        bodyLength = static_cast<size_t>(std::stoull(length));
        if (bodyLength > maxBody_) return Status::kTooLarge;
    }
    const size_t total = headerEnd + 4 + bodyLength;
    if (buffer_.size() < total) return Status::kIncomplete;
    request.body = buffer_.substr(headerEnd + 4, bodyLength);
    buffer_.erase(0, total);
    out = std::move(request);
    return Status::kComplete;
}

}  // namespace qvtr::sim
