// An existing file written in place under its own name: a device or a named pipe, which takes the
// data as it comes, or a regular file whose name no new file can take (its folder takes no new
// files, or the name is a mount point). Nothing is created, and nothing is cut before the first
// byte is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vrl::platform {

class InPlaceFile {
public:
    // Opens the file at `path` for writing from its start, without creating or cutting it; a
    // regular file is then looked after by the end of the process by a signal as a temporary file
    // is (EndInterruptedFiles): it keeps what it holds, cut to its whole bytes when they are known.
    // Null when it can not be opened.
    static std::unique_ptr<InPlaceFile> Open(const std::string& path);
    ~InPlaceFile();  // closes
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;

    bool IsRegularFile() const { return regular_; }

    // Appends the bytes; how many the file took, all of them unless writing failed.
    size_t Write(const void* data, size_t size);
    // A regular file: cuts it to its first `size` bytes. Nothing to do (true) for a device or a pipe.
    bool Truncate(uint64_t size);
    // The first `bytes` are whole records: the end of the process by a signal cuts a regular file there.
    void KeepWholeBytesOnInterrupt(uint64_t bytes);
    // Cuts a regular file after what was written (the rest of an older, longer file goes), puts it on
    // its storage and closes it; false when any of these failed.
    bool Finish();

private:
    InPlaceFile(int fd, bool regular, int entry);

    int fd_;
    bool regular_;
    int entry_;
    uint64_t length_ = 0;
};

}  // namespace vrl::platform
