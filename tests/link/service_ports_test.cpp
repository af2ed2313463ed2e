/*
 * Checks that ServicePortFromEnvironment takes a port from the named variable only when it is a
 * plain decimal from 1 to 65535. Otherwise it falls back to the given default, and it does the
 * same when the variable is unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "dal/link/service_ports.h"

namespace qvtr {
namespace {

TEST(ServicePorts, EnvironmentOverridesOnlyWithAValidPort) {
    const char* name = "QVTR_LINK_TEST_PORT";
    struct Case {
        const char* value;
        uint16_t port;
    };
    // Each rejected value (zero, 65536, trailing letters, empty, negative, leading space) must
    // give ServiceControlPort, which these cases expect to be 12120.
    const Case cases[] = {{"23456", 23456}, {"1", 1},    {"65535", 65535}, {"0", 12120},  {"65536", 12120},
                          {"12x", 12120},   {"", 12120}, {"-5", 12120},    {" 80", 12120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ::setenv(name, c.value, 1);
        EXPECT_EQ(ServicePortFromEnvironment(name, ServiceControlPort), c.port);
    }
    ::unsetenv(name);
    // With the variable unset, the fallback passed in (12110 here) is returned rather than the
    // control port.
    EXPECT_EQ(ServicePortFromEnvironment(name, 12110), 12110);
}

}  // namespace
}  // namespace qvtr
