#include "cli/output_file_target.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkDepth = 40;

}  // namespace

OutputFileTarget ResolveOutputFileTarget(const std::string& path) {
    OutputFileTarget result;
    std::error_code error;
    fs::path target = fs::absolute(path, error);
    if (error) {
        result.path = path;
        return result;
    }
    for (int depth = 0; depth < kMaxLinkDepth && fs::is_symlink(fs::symlink_status(target, error)); ++depth) {
        if (!vrl::platform::LinkMayBeFollowed(target.string())) {
            result.refusal = "'" + path +
                             "' is a link of another user in a folder that others may write; it is not followed, "
                             "so nothing is written where it points";
            return result;
        }
        fs::path next = fs::read_symlink(target, error);
        if (error) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    result.path = target.string();
    return result;
}

}  // namespace qvtr
