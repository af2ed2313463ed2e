/*
 * Decodes the two POST body forms. A URL-encoded field is found by splitting the body on '&' and
 * percent-decoding the matching value. A multipart body is cut at its delimiters into parts named
 * by their Content-Disposition header. HeaderParameter reads the quoted or bare parameters that
 * both the boundary and the part headers use. Failures come back as empty optionals or empty
 * strings, never as exceptions.
 */
#include "sim/form_data.h"

#include <algorithm>

namespace qvtr::sim {
namespace {

// Returns -1 for any non-hex character, which PercentDecode treats as a malformed escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A parameter of a header value: name="value" or name=value.
std::string HeaderParameter(std::string_view value, std::string_view name) {
    size_t at = 0;
    while ((at = value.find(name, at)) != std::string_view::npos) {
        // A match must start the value or follow a blank or ';', so a search for "name" skips the
        // "name" inside "filename".
        const bool startsWord = at == 0 || value[at - 1] == ' ' || value[at - 1] == ';';
        const size_t eq = at + name.size();
        if (!startsWord || eq >= value.size() || value[eq] != '=') {
            at = eq;
            continue;
        }
        std::string_view rest = value.substr(eq + 1);
        // A quoted value ends at the next quote, with no escape handling; an unclosed quote yields
        // an empty string.
        if (!rest.empty() && rest.front() == '"') {
            const size_t close = rest.find('"', 1);
            return close == std::string_view::npos ? std::string() : std::string(rest.substr(1, close - 1));
        }
        const size_t end = rest.find(';');
        std::string_view v = rest.substr(0, end);
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        return std::string(v);
    }
    return {};
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // A '%' with fewer than two hex digits after it, as in a trailing "%4", fails the
            // whole decode.
            const int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            const int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> FormField(std::string_view body, std::string_view name) {
    size_t start = 0;
    // The loop visits one empty pair after a trailing '&'; a pair without '=' is skipped, and the
    // first pair with a matching name wins.
    while (start <= body.size()) {
        const size_t end = std::min(body.find('&', start), body.size());
        std::string_view pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name) return PercentDecode(pair.substr(eq + 1));
        start = end + 1;
    }
    return std::nullopt;
}

std::string MultipartBoundary(std::string_view contentType) {
    if (contentType.rfind("multipart/form-data", 0) != 0) return {};
    return HeaderParameter(contentType, "boundary");
}

std::optional<std::vector<FormPart>> ParseMultipart(std::string_view body, std::string_view boundary) {
    if (boundary.empty()) return std::nullopt;
    const std::string first = "--" + std::string(boundary) + "\r\n";
    const std::string between = "\r\n--" + std::string(boundary) + "\r\n";
    const std::string closing = "--" + std::string(boundary) + "--";
    // The body must open with the delimiter and its line end, and the last closing delimiter must
    // lie after that opening.
    if (body.substr(0, first.size()) != first) return std::nullopt;
    const size_t closeAt = body.rfind(closing);
    if (closeAt == std::string_view::npos || closeAt < first.size()) return std::nullopt;
    std::string_view rest = body.substr(first.size(), closeAt - first.size());

    std::vector<FormPart> parts;
    while (true) {
        // With no further separator, substr(0, npos) takes everything left as the final part.
        const size_t next = rest.find(between);
        std::string_view part = rest.substr(0, next);
        const size_t headEnd = part.find("\r\n\r\n");
        if (headEnd == std::string_view::npos) return std::nullopt;
        FormPart fp;
        std::string_view head = part.substr(0, headEnd);
        size_t lineStart = 0;
        // Header lines are scanned one past the end so that the last line, which has no CRLF, is
        // still read; a later Content-Disposition line overwrites an earlier one.
        while (lineStart <= head.size()) {
            const size_t lineEnd = std::min(head.find("\r\n", lineStart), head.size());
            std::string_view line = head.substr(lineStart, lineEnd - lineStart);
            const std::string_view key = "Content-Disposition:";
            if (line.size() >= key.size() && line.substr(0, key.size()) == key) {
                std::string_view value = line.substr(key.size());
                fp.name = HeaderParameter(value, "name");
                fp.fileName = HeaderParameter(value, "filename");
            }
            lineStart = lineEnd + 2;
        }
        // A part without a name fails the whole form.
        if (fp.name.empty()) return std::nullopt;
        fp.data = std::string(part.substr(headEnd + 4));
        parts.push_back(std::move(fp));
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + between.size());
    }
    return parts;
}

}  // namespace qvtr::sim
