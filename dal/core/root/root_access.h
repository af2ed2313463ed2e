// What an export holds while it uses the root: cleanup waits for it, and after cleanup (or a
// failed load) it is empty and the export refuses with API_ERR_INVALID_REQUEST.
#pragma once

#include "dal/core/root/dal_lifecycle.h"

namespace qvtr {

class RootAccess {
public:
    RootAccess() : RootAccess(TheDalLifecycle()) {}
    explicit RootAccess(DalLifecycle& lifecycle) : lifecycle_(lifecycle), root_(lifecycle.EnterCall()) {}
    ~RootAccess() { lifecycle_.LeaveCall(); }

    RootAccess(const RootAccess&) = delete;
    RootAccess& operator=(const RootAccess&) = delete;

    explicit operator bool() const { return root_ != nullptr; }
    DeviceAccess* get() const { return root_; }
    DeviceAccess* operator->() const { return root_; }
    DeviceAccess& operator*() const { return *root_; }

private:
    DalLifecycle& lifecycle_;
    DeviceAccess* root_;
};

}  // namespace qvtr
