/*
 * Lowers RLIMIT_FSIZE for the object's lifetime and ignores SIGXFSZ, so writes past the limit fail
 * instead of ending the process. The old limit and action are kept in saved_ only once both
 * changes succeeded, and the destructor restores them only then.
 */
#include "platform/testing/file_size_limit.h"

#include <signal.h>
#include <sys/resource.h>

namespace vrl::platform {

struct FileSizeLimit::Saved {
    struct rlimit limit {};
    struct sigaction action {};
};

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
    auto saved = std::make_unique<Saved>();
    if (::getrlimit(RLIMIT_FSIZE, &saved->limit) != 0) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGXFSZ, &ignore, &saved->action) != 0) return;
    struct rlimit limit = saved->limit;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    // A soft limit may not exceed a finite hard limit, so a larger request is cut down to the hard
    // limit.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        ::sigaction(SIGXFSZ, &saved->action, nullptr);
        return;
    }
    saved_ = std::move(saved);
}

FileSizeLimit::~FileSizeLimit() {
    if (!saved_) return;
    ::setrlimit(RLIMIT_FSIZE, &saved_->limit);
    ::sigaction(SIGXFSZ, &saved_->action, nullptr);
}

}  // namespace vrl::platform
