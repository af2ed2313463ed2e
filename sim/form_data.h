// The two body forms of the service's POST requests: URL-encoded fields and multipart parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvtr::sim {

// Percent-decoding of a form value ('+' is a blank); empty for a malformed escape.
std::optional<std::string> PercentDecode(std::string_view text);

// The value of one field of an application/x-www-form-urlencoded body.
std::optional<std::string> FormField(std::string_view body, std::string_view name);

// The boundary parameter of a multipart/form-data content type; empty when there is none.
std::string MultipartBoundary(std::string_view contentType);

struct FormPart {
    std::string name;
    std::string fileName;
    std::string data;
};

// Splits a multipart/form-data body. The data of the last part runs up to the closing delimiter
// itself: clients of this service put no line end between the file bytes and it, so no bytes
// are taken off the file. Empty when the body is not such a form.
std::optional<std::vector<FormPart>> ParseMultipart(std::string_view body, std::string_view boundary);

}  // namespace qvtr::sim
