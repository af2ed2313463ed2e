// Load and unload hooks of the shared library. Linux does not tell an unload from the end of the
// process, so the unload hook always runs the full teardown when no cleanup came first.
#include "dal/core/root/dal_lifecycle.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad() {
    try {
        qvtr::DalInit();
    } catch (...) {
        // DalInit reports its own failures; nothing may escape into the loader.
    }
}

__attribute__((destructor)) void OnLibraryUnload() {
    try {
        qvtr::DalDetach();
    } catch (...) {}
}

}  // namespace
