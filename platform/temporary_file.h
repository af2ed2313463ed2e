// A file that is written under a name of its own in the folder of the file it becomes, and takes
// that file's name in one step once it is whole; until then nothing under the final name changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vrl::platform {

class TemporaryFile {
public:
    // Makes a new, empty file in `folder` under a fresh random name, with an exclusive create:
    // whatever already stands under a name (a file or a link another user planted) is never
    // opened, the next name is tried instead. The file gets the rights a newly created file gets
    // (the process's file mode mask applies). Until it is renamed or removed, an interrupt or
    // terminate request that ends the process removes it (RemoveTemporaryFilesOnInterrupt).
    // Null when no file could be made there.
    static std::unique_ptr<TemporaryFile> CreateIn(const std::string& folder);

    // Closes and removes the file unless it was renamed.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return path_; }

    // Appends the bytes; answers how many the file took, all of them unless writing failed (a full
    // disk, a file size limit), in which case the file holds exactly those first bytes.
    size_t Write(const void* data, size_t size);
    // Cuts the file to its first `size` bytes; false on failure.
    bool Truncate(uint64_t size);
    // Writes what the system still holds of the file to its storage; false on failure.
    bool SyncToStorage();
    // Gives the file the permission bits of the file at `path`; nothing to do (true) when no file
    // is there.
    bool TakePermissionsOf(const std::string& path);
    // Closes the file and gives it the name `target` in one step, replacing what stood there;
    // false (the file is then still under its own name) when that failed.
    bool CloseAndRenameTo(const std::string& target);

private:
    TemporaryFile(int fd, std::string path, int slot);
    void Unlist();

    int fd_;
    std::string path_;
    int slot_;  // its entry in the list of files an interrupt removes
    bool renamed_ = false;
};

// Installs handlers for interrupt and terminate requests that remove every temporary file not
// yet renamed and then end the process as the request would have ended it without the handler
// (an interrupted console ends with exit status 130 in a shell). Later calls change nothing.
void RemoveTemporaryFilesOnInterrupt();

}  // namespace vrl::platform
