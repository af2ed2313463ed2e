#include "cli/output_file_target.h"

#include <deque>
#include <filesystem>
#include <system_error>

namespace qvtr {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one name.
constexpr int kMaxLinks = 40;

std::deque<std::string> PartsOf(const fs::path& path) {
    std::deque<std::string> parts;
    for (const fs::path& part : path.relative_path()) {
        if (!part.empty()) parts.push_back(part.string());
    }
    return parts;
}

}  // namespace

std::string SharedFolderLinkRefusal(const std::string& path) {
    return "'" + path +
           "' is a link of another user in a folder that others may write; it is not followed, so nothing is "
           "written where it points";
}

OutputFileTarget ResolveOutputFileTarget(const std::string& path) {
    OutputFileTarget result;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) {
        result.path = path;
        return result;
    }
    // Part by part, as the kernel walks a name, so that a link is judged in the folder that holds
    // it, wherever in the name it stands.
    fs::path resolved = "/";
    std::deque<std::string> parts = PartsOf(absolute);
    int links = 0;
    while (!parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            resolved = resolved.parent_path();
            continue;
        }
        const fs::path next = resolved / part;
        const fs::file_status status = fs::symlink_status(next, error);
        if (!fs::is_symlink(status) || ++links > kMaxLinks) {
            // A name that does not exist (yet) or a loop: the open says what it is.
            resolved = next;
            continue;
        }
        if (!vrl::platform::LinkMayBeFollowed(next.string())) {
            result.refusal = SharedFolderLinkRefusal(path);
            return result;
        }
        const fs::path target = fs::read_symlink(next, error);
        if (error) {
            resolved = next;
            continue;
        }
        if (target.is_absolute()) resolved = "/";
        std::deque<std::string> linked = PartsOf(target);
        parts.insert(parts.begin(), linked.begin(), linked.end());
    }
    result.path = resolved.string();
    if (vrl::platform::OwnedByAnotherUserInSharedFolder(result.path)) {
        result.refusal = "'" + path +
                         "' is a file of another user in a folder that others may write; it is not written, so that "
                         "its owner does not receive the data";
        return result;
    }
    result.existing = vrl::platform::IdentityAt(result.path);
    return result;
}

}  // namespace qvtr
