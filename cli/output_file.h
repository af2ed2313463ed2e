// The files the console writes: acquisitions and analysis results. A file is written under a
// temporary name beside the name it is meant for ("<name>.<random>.part", so that a user who finds
// one after a crash sees what it is), and takes that name in one step only once it is whole and on
// its storage. So no command reports a file as saved that did not reach the disk whole, and a
// command that fails leaves a new name free and an existing file with its bytes. Data written
// whole is never deleted: when the name can not be taken at the end, the file keeps its temporary
// name and the command says where the data is. A recording's passes are whole records as they
// are written (Checkpoint): an interrupt, a terminate request or a closed terminal keeps them under
// the name. A name that stands for no regular file (a device such as /dev/null, a named pipe), and
// an existing file whose name no new file can take (its folder takes no new files, the name is a
// mount point, or another user's file in a sticky folder), are written in place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvtr {

class OutputFile {
public:
    // A file that was not saved is removed, unless its data was written whole; the name keeps
    // what stood there.
    virtual ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the file for `path` (see the top of this file); null when none can be made.
    static std::unique_ptr<OutputFile> Create(const std::string& path);

    // The name as the command was given it.
    const std::string& Path() const { return path_; }
    // Once saved or kept: the file that holds the data, Path() or, when the name could not be
    // taken, the temporary file's own (absolute) name. Empty while nothing is kept.
    const std::string& SavedName() const { return savedName_; }
    bool SavedUnderItsName() const { return savedName_ == path_; }
    // The file was removed or moved away while it was written (its folder removed or renamed, say),
    // so its data is under no name this program knows: nothing was saved or kept.
    bool Lost() const { return lost_; }

    // Each returns false once any write has failed; later writes are skipped.
    bool Write(const void* data, size_t size);
    bool WriteText(std::string_view text) { return Write(text.data(), text.size()); }
    // One formatted piece of at most a few hundred characters.
    bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Failed() const { return failed_; }

    // Writes out what is buffered: everything written so far is whole records, which
    // SaveUpToCheckpoint and an interrupt keep. False once a write has failed.
    bool Checkpoint();

    // Writes out the rest, puts the file on its storage and gives it its name, replacing a file
    // that stood there (and taking its permission bits). True when the data is whole on its
    // storage (SavedName says under which name). False when a write failed (nothing is kept: the
    // name keeps what stood there), or when the storage reported a failure at the sync or the close
    // (the file is kept under its temporary name). A second call gives the first answer again.
    bool Save();
    // After a failed write: the file as the last checkpoint left it is saved as Save saves it.
    bool SaveUpToCheckpoint();

protected:
    explicit OutputFile(std::string path);

    // The writer's own file: appends the bytes and answers how many it took.
    virtual size_t AppendToFile(const void* data, size_t size) = 0;
    // The first `bytes` of the file are whole records.
    virtual void MarkWholeUpTo(uint64_t bytes) = 0;
    // Cuts the file to its first `bytes`.
    virtual bool CutTo(uint64_t bytes) = 0;
    // Puts the file, whole at its present length, on its storage under its name; as Save answers.
    // Sets the saved name of what it kept.
    virtual bool Publish() = 0;
    // Lets a file that is not whole go: the name keeps what it held.
    virtual void Drop() = 0;

    void SetSavedName(std::string name) { savedName_ = std::move(name); }
    void MarkLost() { lost_ = true; }

private:
    bool Flush();
    bool WriteOut(const void* data, size_t size);

    std::string path_;
    std::string savedName_;
    std::vector<char> buffer_;
    uint64_t written_ = 0;     // bytes the file took
    uint64_t checkpoint_ = 0;  // bytes of whole records
    bool failed_ = false;
    bool lost_ = false;
    std::optional<bool> saved_;
};

// A command's output file, checked before the data it will hold is acquired, so that nothing is
// acquired that could not be kept. The console's rules: a directory is refused ("Error: '%s' is a
// directory"); a link that another user planted in a folder that others may write is refused
// (see LinkMayBeFollowed); a name whose folder takes no new file, or a file that takes no writes,
// gets "Error: Unable to create file '%s'"; an existing file is announced with the warning line
// and the command's notice (the second line, already indented as it is printed). The check makes
// nothing: Open makes the file, before acquiring when the data is a single shot.
class ReservedOutputFile {
public:
    // Null when refused, after the refusal's line.
    static std::unique_ptr<ReservedOutputFile> Reserve(const std::string& path, const char* overwriteNotice,
                                                       int indentLevel);
    ReservedOutputFile(const ReservedOutputFile&) = delete;
    ReservedOutputFile& operator=(const ReservedOutputFile&) = delete;

    // Makes the file; null after "Error: Unable to create file '%s'" (the folder or its rights
    // changed since the check, or the system refused what the rights allowed).
    std::unique_ptr<OutputFile> Open();
    const std::string& Path() const { return path_; }

private:
    explicit ReservedOutputFile(std::string path);

    std::string path_;
};

// Reserve and Open at once.
std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, const char* overwriteNotice, int indentLevel);

// "Error: Unable to write file '%s'": a write failed, or the file could not be saved; then, when
// the data is kept under another name, where it is. A lost file gets a line that says so instead.
void PrintWriteFailure(const OutputFile& file, int indentLevel = 1);
// A file saved whole under its temporary name, as its name could not be taken: the warning that
// says so, before the command's "saved in file" line names it.
void PrintSavedAside(const OutputFile& file, int indentLevel);

}  // namespace qvtr
