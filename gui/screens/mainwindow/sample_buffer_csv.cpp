/*
 * Writes sample codes as one decimal number per CR LF line, and reads them back through a small
 * quote-aware scanner. firstFields collects the first field of up to the wanted number of lines.
 * codesFromCsv turns each field into an int only after checking that it is a complete number
 * within the given range, and fails the whole read otherwise.
 */
#include "gui/screens/mainwindow/sample_buffer_csv.h"

#include <charconv>
#include <string>

namespace vrlgui {

namespace {

// The first field of each CR LF line, with its quotes removed.
std::vector<std::string> firstFields(const QByteArray& text, size_t wanted) {
    std::vector<std::string> lines;
    std::string field;
    bool quoted = false;
    bool fieldDone = false;
    for (qsizetype i = 0; i < text.size() && lines.size() < wanted; ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.push_back(field);
            field.clear();
            fieldDone = false;
            ++i;
        } else if (c == '"' && field.empty() && !fieldDone) {
            quoted = true;
        } else if (c == ',') {
            fieldDone = true;  // only the first field counts; the rest of the line makes it invalid
            field += c;
        } else {
            field += c;
        }
    }
    if (lines.size() < wanted && !field.empty()) {
        lines.push_back(field);  // a last line without its CR LF
    }
    return lines;
}

}  // namespace

QByteArray codesToCsv(const std::vector<int>& codes) {
    QByteArray text;
    text.reserve(static_cast<qsizetype>(codes.size()) * 8);
    for (int code : codes) {
        text += QByteArray::number(code);
        text += "\r\n";
    }
    return text;
}

std::optional<std::vector<int>> codesFromCsv(const QByteArray& text, int sampleCount, int64_t minCode,
                                             int64_t maxCode) {
    // Zero or fewer samples gives an empty buffer, not a failure.
    if (sampleCount <= 0) {
        return std::vector<int>();
    }
    const std::vector<std::string> lines = firstFields(text, static_cast<size_t>(sampleCount));
    if (lines.size() < static_cast<size_t>(sampleCount)) {
        return std::nullopt;
    }
    std::vector<int> codes;
    codes.reserve(lines.size());
    for (const std::string& line : lines) {
        int64_t value = 0;
        // The value is read into 64 bits, so a number just past int's range is caught by the
        // bounds below. A trailing comma or space leaves end short of the line's end, and the line
        // is rejected.
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (line.empty() || error != std::errc() || end != line.data() + line.size() || value < minCode ||
            value > maxCode) {
            return std::nullopt;
        }
        codes.push_back(static_cast<int>(value));
    }
    return codes;
}

}  // namespace vrlgui
