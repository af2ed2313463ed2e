/*
 * Trims a typed host and answers it only when it is 1 to 253 UTF-8 bytes of ASCII host-name or
 * IP-literal characters.
 */
#include "gui/backend/connection/host_text.h"

namespace vrlgui {

std::optional<QString> checkedHost(const QString& typed) {
    const QString host = typed.trimmed();
    if (host.isEmpty() || host.toUtf8().size() > kMaxHostBytes) return std::nullopt;
    for (QChar c : host) {
        const char16_t u = c.unicode();
        // Compares UTF-16 units, so accented or other non-ASCII letters fail.
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.' ||
                        u == u'-' || u == u':' || u == u'[' || u == u']';
        if (!ok) return std::nullopt;
    }
    return host;
}

}  // namespace vrlgui
