/*
 * Formats the version as "Version:" followed by major.minor.patch. std::to_chars writes digits
 * with no terminator, and only the span up to result.ptr is appended. A 16-byte buffer holds any
 * int, so a value such as -1 gives "-1".
 */
#include "gui/backend/app/version.h"

#include <charconv>
#include <string>

namespace vrlgui {
namespace {

void appendNumber(std::string& text, int value) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

}  // namespace

QString Version::getVersionString() const {
    std::string text = "Version:";
    appendNumber(text, major);
    text += '.';
    appendNumber(text, minor);
    text += '.';
    appendNumber(text, patch);
    return QString::fromStdString(text);
}

}  // namespace vrlgui
