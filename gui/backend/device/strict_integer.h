#pragma once
// Integers as register maps write them: decimal digits, or hexadecimal digits after "0x" or
// "0X", with surrounding white space. Anything else (signs, blanks inside, trailing text,
// values beyond 64 bits) is no integer.

#include <QStringView>
#include <optional>

namespace vrlgui {

std::optional<qint64> parseStrictInteger(QStringView text);

}  // namespace vrlgui
