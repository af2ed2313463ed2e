/*
 * Reads a TCP port from an environment variable, with a default when the variable is unset or
 * invalid.
 */
#include "dal/link/service_ports.h"

#include <cerrno>
#include <cstdlib>

namespace qvtr {

uint16_t ServicePortFromEnvironment(const char* name, uint16_t fallback) {
    const char* text = name != nullptr ? std::getenv(name) : nullptr;
    // Requiring a leading digit rejects an empty value, a sign and leading spaces, all of which
    // strtoul would accept.
    if (text == nullptr || *text < '0' || *text > '9') return fallback;
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(text, &end, 10);
    // errno catches overflow, and *end rejects trailing text such as "80x".
    if (errno != 0 || *end != '\0' || value < 1 || value > 65535) return fallback;
    return static_cast<uint16_t>(value);
}

uint16_t ConfiguredControlPort() { return ServicePortFromEnvironment("QVTR_DAL_CONTROL_PORT", ServiceControlPort); }

}  // namespace qvtr
