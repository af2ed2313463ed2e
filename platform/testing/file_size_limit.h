// For tests only: the product never links it.
// A limit on the size of the files this process writes, as tests set it to meet a full disk: a
// write past the limit fails with an error, as it would on a full disk, because the signal that
// would otherwise end the process is ignored while the limit holds. Programs this process starts
// inherit both. The limit and the signal's action before it come back at the end.
#pragma once

#include <cstdint>
#include <memory>

namespace vrl::platform {

class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the system refused the limit (nothing was changed then).
    bool Active() const { return saved_ != nullptr; }

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace vrl::platform
