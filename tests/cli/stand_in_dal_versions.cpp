// The stand-in's start-up and end entries. STAND_IN_DAL_VERSION="major.minor.patch.devel" picks
// the versions it reports (1.4.0.5 when unset); STAND_IN_DAL_VERSION_FAILS=1 makes the version
// query fail. Calls the tests look for are announced on standard output.

#include <cstdio>
#include <cstdlib>

#include "dal/core/qvtr_dal.h"

namespace {

struct Versions {
    unsigned major = 1, minor = 4, patch = 0, devel = 5;
};

Versions Chosen() {
    Versions v;
    if (const char* text = std::getenv("STAND_IN_DAL_VERSION"))
        std::sscanf(text, "%u.%u.%u.%u", &v.major, &v.minor, &v.patch, &v.devel);
    return v;
}

bool VersionFails() {
    const char* text = std::getenv("STAND_IN_DAL_VERSION_FAILS");
    return text != nullptr && text[0] == '1';
}

void Announce(const char* call, int value) {
    std::printf("stand-in: %s(%d)\n", call, value);
    std::fflush(stdout);
}

}  // namespace

extern "C" {

ApiErrorCode QVTR_DAL_GetAPIVersion(uint8_t* major, uint8_t* minor, uint8_t* patch) {
    if (VersionFails()) return -300;
    Versions v = Chosen();
    *major = static_cast<uint8_t>(v.major);
    *minor = static_cast<uint8_t>(v.minor);
    *patch = static_cast<uint8_t>(v.patch);
    return 0;
}

ApiErrorCode QVTR_DAL_GetAPIDevelVersion(uint8_t* devel) {
    *devel = static_cast<uint8_t>(Chosen().devel);
    return 0;
}

ApiErrorCode QVTR_DAL_SetLogLevel(int32_t level) {
    Announce("QVTR_DAL_SetLogLevel", level);
    return 0;
}

ApiErrorCode QVTR_DAL_GetErrorMessage(ApiErrorCode code, const char** message) {
    *message = code == -300 ? "Invalid request" : "Unknown error";
    return 0;
}

#ifndef STAND_IN_DAL_INCOMPLETE
ApiErrorCode QVTR_DAL_Cleanup(void) {
    Announce("QVTR_DAL_Cleanup", 0);
    return 0;
}
#endif

}  // extern "C"
