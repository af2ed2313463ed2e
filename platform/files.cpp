#include "platform/files.h"

#include <unistd.h>

#include <cerrno>

namespace vrl::platform {

LinkResult LinkUnderFreeName(const std::string& existing, const std::string& newName) {
    if (::link(existing.c_str(), newName.c_str()) == 0) return LinkResult::linked;
    return errno == EEXIST ? LinkResult::nameTaken : LinkResult::failed;
}

bool SyncToStorage(int fileDescriptor) { return ::fsync(fileDescriptor) == 0; }

}  // namespace vrl::platform
