/*
 * Parses a trimmed decimal or "0x"-prefixed hexadecimal integer. Every character is checked before
 * std::from_chars runs, so a sign or stray text refuses the whole input instead of being partly
 * read.
 */
#include "gui/backend/device/strict_integer.h"

#include <QString>
#include <charconv>

namespace vrlgui {

std::optional<qint64> parseStrictInteger(QStringView text) {
    const QStringView trimmed = text.trimmed();
    int base = 10;
    QStringView digits = trimmed;
    // Requiring more than two characters leaves a bare "0x" in base 10, where the digit check then
    // refuses the 'x'.
    if (trimmed.size() > 2 && trimmed[0] == u'0' && (trimmed[1] == u'x' || trimmed[1] == u'X')) {
        base = 16;
        digits = trimmed.mid(2);
    }
    // The 20-character cap bounds the Latin-1 copy. from_chars still refuses values above qint64's
    // maximum, such as 0x8000000000000000, as out of range.
    if (digits.isEmpty() || digits.size() > 20) return std::nullopt;
    const QByteArray ascii = digits.toLatin1();
    for (char c : ascii) {
        const bool ok = base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
        if (!ok) return std::nullopt;
    }
    qint64 value = 0;
    const auto [end, error] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value, base);
    if (error != std::errc() || end != ascii.constData() + ascii.size()) return std::nullopt;
    return value;
}

}  // namespace vrlgui
