// A file that is written under a name of its own beside the file it becomes, and takes that
// file's name in one step once it is whole; until then nothing under the final name changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"

namespace vrl::platform {

class TemporaryFile {
public:
    // Makes a new, empty file in the folder of `target` under the name "<target's name>.<random>.part",
    // with an exclusive create: whatever already stands under a name (a file or a link another
    // user planted) is never opened, the next name is tried instead. Its rights are from the start
    // those the finished file will have: the permission bits of the file at `target`, else those
    // a new file gets (0666 less the process's file mode mask); never wider at any moment. Until it
    // is renamed or removed, a signal that ends the process removes it, or keeps its whole bytes
    // (KeepWholeBytesOnInterrupt, EndInterruptedFiles). `target` is a name without links (as the
    // console resolves it): a link found in it now sets `linkInTheName` and makes nothing. Null
    // when no file could be made there.
    static std::unique_ptr<TemporaryFile> CreateFor(const std::string& target, bool* linkInTheName = nullptr);

    // Closes the file and removes it unless it was renamed or kept.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return path_; }
    const std::string& Target() const { return target_; }

    // Appends the bytes; answers how many the file took, all of them unless writing failed (a full
    // disk, a file size limit), in which case the file holds exactly those first bytes.
    size_t Write(const void* data, size_t size);
    // Cuts the file to its first `size` bytes; false on failure.
    bool Truncate(uint64_t size);
    // The file's first `bytes` are whole records: a signal that ends the process cuts it there and
    // gives it the target's name (0: removes it, as without this call).
    void KeepWholeBytesOnInterrupt(uint64_t bytes);
    // Writes what the system still holds of the file to its storage; false on failure.
    bool SyncToStorage();
    // Gives the file the permission bits of the file at the target; nothing to do (true) when no
    // file is there.
    bool TakePermissionsOfTarget();

    enum class RenameResult {
        renamed,       // the file has the target's name, and the folder's entry is on its storage
        closeFailed,   // the close reported a failed write (network file systems); still its own name
        renameFailed,  // the target's name could not be taken; the file is whole under its own name
    };
    // Closes the file, which is whole at its present length, and gives it the target's name in
    // one step, replacing what stood there; a signal that ends the process meanwhile gives it that
    // name too.
    RenameResult CloseAndRename();
    // The file stays under its own name when this object goes.
    void Keep() { kept_ = true; }
    // Whether the file is still there under its own name, also after the close: not when it was
    // removed or moved away (its folder removed or renamed) while it was written.
    bool StandsUnderItsOwnName() const;

private:
    TemporaryFile(int fd, std::string path, std::string target, int entry, std::optional<FileIdentity> identity);

    int fd_;
    std::string path_;
    std::string target_;
    int entry_;  // its entry in the list of files that the end of the process looks after
    std::optional<FileIdentity> identity_;
    uint64_t length_ = 0;
    bool renamed_ = false;
    bool kept_ = false;
};

}  // namespace vrl::platform
