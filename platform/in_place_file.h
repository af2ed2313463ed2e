// An existing file written in place under its own name: a device or a named pipe, which takes the
// data as it comes, or a regular file whose name no new file can take (its folder takes no new
// files, or the name is a mount point). Nothing is created, and nothing is cut before the first
// byte is written; the caller cuts a regular file to its whole records once it has written any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/files.h"

namespace vrl::platform {

class InPlaceFile {
public:
    // Opens the file at `path` for writing from its start, without creating or cutting it and
    // without following a link in any part of `path` (a name resolved to one without links), and
    // only when the open file is still the one `checked` saw (the same device, inode and type): a
    // link or another file put under the name since the check sets `replaced` and opens nothing. A
    // regular file is then looked after by the end of the process by a signal as a temporary file
    // is (EndInterruptedFiles): it keeps what it holds, cut to its whole bytes when they are known.
    // Null when it can not be opened.
    static std::unique_ptr<InPlaceFile> Open(const std::string& path, const FileIdentity& checked, bool* replaced);
    ~InPlaceFile();  // closes
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;

    bool IsRegularFile() const { return regular_; }

    enum class Room {
        reserved,     // the storage holds room for that many bytes
        notReserved,  // the file system can not reserve room (or this is no regular file)
        tooLittle,    // the storage, a quota or the file size limit has no room: nothing was written
    };
    // Reserves room for the first `bytes` of a regular file before they are written, so that a
    // write that would meet a full disk fails before the first byte changes. The file's length and
    // content stay as they are.
    Room Reserve(uint64_t bytes);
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
    bool markedWhole_ = false;  // the end of the process knows the whole bytes
    uint64_t length_ = 0;
};

}  // namespace vrl::platform
