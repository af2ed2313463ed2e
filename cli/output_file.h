// The files the console writes: acquisitions and analysis results. A file is written under a
// temporary name in the folder of the name it is meant for, and takes that name in one step only
// once it is whole and on its storage. So no command reports a file as saved that did not reach
// the disk whole, and a command that fails or is interrupted leaves a new name free and an
// existing file with its bytes. A name that stands for no regular file (a device such as
// /dev/null, a named pipe) is written in place, as it takes the data as it comes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrl::platform {
class TemporaryFile;
}

namespace qvtr {

class OutputFile {
public:
    ~OutputFile();  // a file that was not saved is removed; the name keeps what stood there
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary file for `path`; null when none can be made in its folder.
    static std::unique_ptr<OutputFile> Create(const std::string& path);

    // The name as the command was given it.
    const std::string& Path() const { return path_; }

    // Each returns false once any write has failed; later writes are skipped.
    bool Write(const void* data, size_t size);
    bool WriteText(std::string_view text) { return Write(text.data(), text.size()); }
    // One formatted piece of at most a few hundred characters.
    bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Failed() const { return failed_; }

    // Writes out what is buffered: everything written so far is whole records, which
    // SaveUpToCheckpoint keeps. False once a write has failed.
    bool Checkpoint();

    // Writes out the rest, puts the file on its storage and gives it its name, replacing a file
    // that stood there (and taking its permission bits). False when a write or any of these steps
    // failed: the temporary file is then removed and the name keeps what stood there. A second
    // call gives the first answer again.
    bool Save();
    // After a failed write: the file as the last checkpoint left it is saved as Save saves it.
    bool SaveUpToCheckpoint();

private:
    OutputFile(std::string path, std::string target);
    bool Open();
    bool Take(const void* data, size_t size);
    bool Flush();
    bool Publish();
    void Drop();

    std::unique_ptr<vrl::platform::TemporaryFile> file_;
    std::FILE* inPlace_ = nullptr;  // a device or a pipe
    std::string path_;
    std::string target_;  // absolute, a link in the last place followed
    std::vector<char> buffer_;
    uint64_t written_ = 0;     // bytes the file took
    uint64_t checkpoint_ = 0;  // bytes of whole records
    bool failed_ = false;
    std::optional<bool> saved_;
};

// A command's output file, checked before the data it will hold is acquired, so that nothing is
// acquired that could not be kept. The console's rules: a directory is refused ("Error: '%s' is a
// directory"); a name whose folder takes no new file, or a file that takes no writes, gets "Error:
// Unable to create file '%s'"; an existing file is announced with the warning line and the
// command's notice (the second line, already indented as it is printed). The check makes nothing:
// until Open nothing is created, so a command that fails or is interrupted before it has data
// leaves the folder as it was.
class ReservedOutputFile {
public:
    // Null when refused, after the refusal's line.
    static std::unique_ptr<ReservedOutputFile> Reserve(const std::string& path, const char* overwriteNotice,
                                                       int indentLevel);
    ReservedOutputFile(const ReservedOutputFile&) = delete;
    ReservedOutputFile& operator=(const ReservedOutputFile&) = delete;

    // Makes the temporary file; null after "Error: Unable to create file '%s'" (the folder or its
    // rights changed since the check).
    std::unique_ptr<OutputFile> Open();
    const std::string& Path() const { return path_; }

private:
    explicit ReservedOutputFile(std::string path);

    std::string path_;
};

// Reserve and Open at once, for data that is already at hand.
std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, const char* overwriteNotice, int indentLevel);

// "Error: Unable to write file '%s'": a write failed, or the file could not be saved.
void PrintWriteFailure(const OutputFile& file);

}  // namespace qvtr
