// Reading a file that must be a regular file, such as a firmware image: the open never waits for
// a writer (a named pipe) or a device, and anything but a regular file is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vrl::platform {

class RegularFileReader {
public:
    RegularFileReader() = default;
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;
    ~RegularFileReader();

    // Opens `path` for reading without blocking; false (nothing left open) when it cannot be
    // opened or is not a regular file.
    bool Open(const std::string& path);
    bool IsOpen() const { return descriptor_ >= 0; }
    // The size the file had when it was opened.
    uint64_t Size() const { return size_; }
    // Reads exactly `length` bytes; false at the end of the file or on an error.
    bool ReadExactly(void* buffer, size_t length);
    void Close();

private:
    int descriptor_ = -1;
    uint64_t size_ = 0;
};

}  // namespace vrl::platform
