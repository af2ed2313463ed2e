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
// mount point), are written in place. Such a file never holds old bytes after new ones: until its
// first byte is written it is untouched (a single shot or a result reserves its room first, so
// that a full disk fails before that), and from then on it holds whole records of the new data
// only, cut after the last one when the writing ends early.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output_file_target.h"

namespace qvtr {

// What a file's records are: a file cut early keeps whole ones, and its failure line counts them.
enum class OutputRecords {
    kLines,        // text lines (result files)
    kSampleLines,  // one sample a text line
    kSampleWords,  // one sample a 16-bit word
};

class OutputFile {
public:
    // A temporary file that was not saved is removed, unless its data was written whole, and the
    // name keeps what stood there; a file written in place keeps its whole records (SaveWholeRecords).
    virtual ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the file for `path` (see the top of this file); null when none can be made.
    static std::unique_ptr<OutputFile> Create(const std::string& path, OutputRecords records = OutputRecords::kLines);
    // Makes the file for `path` as `target` resolved it when it was checked; a file written in
    // place must still be the file checked. Null when none can be made; then `refusal`, when not
    // null, says why when the name is refused (empty: the system could not make the file).
    static std::unique_ptr<OutputFile> Create(const std::string& path, const OutputFileTarget& target,
                                              OutputRecords records, std::string* refusal);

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
    // SaveWholeRecords and an interrupt keep. False once a write has failed.
    bool Checkpoint();

    // The whole content of a single shot or a result, written by `write` and saved as Save saves
    // it. A file written in place first learns the content's size (from a pass of `write` that
    // writes nothing) and reserves its room: a disk, quota or size limit without room fails the
    // save before a byte of the earlier content changes. False when `write` or the save failed.
    bool SaveWhole(const std::function<bool(OutputFile&)>& write);

    // Writes out the rest, puts the file on its storage and gives it its name, replacing a file
    // that stood there (and taking its permission bits). True when the data is whole on its
    // storage (SavedName says under which name). False when a write failed (nothing is kept: the
    // name keeps what stood there), or when the storage reported a failure at the sync or the close
    // (the file is kept under its temporary name). A second call gives the first answer again.
    bool Save();
    // Ends the file before its data is complete: after a failed write, or once the writer has
    // stopped at an interrupt or terminate request. Call it only while nothing writes. Keeps the
    // whole records under the name and lets the rest go, unwritten bytes and a cut record: a
    // temporary file keeps the records up to the last checkpoint and is saved as Save saves it
    // (none: it goes, and the name keeps what stood there); a file written in place that took no
    // byte is untouched, else it is cut after its last whole record and so holds new records only.
    // True when whole records were kept (SavedName says where); a second call answers the same.
    bool SaveWholeRecords();

    // The file was written in place over an existing file, which lost its earlier content from the
    // first byte on.
    bool ReplacedEarlierContent() const { return replacedEarlier_; }
    // Once saved or ended: how many whole records the file holds (lines or samples, RecordUnit);
    // none while that is not known (nothing was kept, or the cut or its sync failed).
    std::optional<uint64_t> WholeRecordsKept() const { return keptRecords_; }
    const char* RecordUnit() const { return records_ == OutputRecords::kLines ? "lines" : "samples"; }
    // The save failed before the first byte, as the storage had no room for the content's bytes
    // (ContentBytes): the file keeps its earlier content.
    bool LackedRoom() const { return lackedRoom_; }
    uint64_t ContentBytes() const { return contentBytes_; }

protected:
    OutputFile(std::string path, OutputRecords records);

    // The writer's own file: appends the bytes and answers how many it took.
    virtual size_t AppendToFile(const void* data, size_t size) = 0;
    // The first `bytes` of the file are whole records, which an interrupt keeps.
    virtual void MarkWholeUpTo(uint64_t bytes) = 0;
    // Cuts the file to its first `bytes`.
    virtual bool CutTo(uint64_t bytes) = 0;
    // Puts the file, whole at its present length, on its storage under its name; as Save answers.
    // Sets the saved name of what it kept.
    virtual bool Publish() = 0;
    // Closes the file unsaved: a temporary file goes, and the name keeps what it held; a file
    // written in place keeps what it holds.
    virtual void CloseWithoutSaving() = 0;
    // A regular file written in place under its name, whose earlier content the writes replace.
    virtual bool ReplacesInPlace() const { return false; }
    // Room for the first `bytes` before any is written; false when the storage has none.
    virtual bool ReserveRoom(uint64_t /*bytes*/) { return true; }

    void SetSavedName(std::string name) { savedName_ = std::move(name); }
    void MarkLost() { lost_ = true; }
    // Bytes written so far, buffered or not.
    uint64_t BytesWritten() const { return written_ + buffer_.size(); }

private:
    bool Flush();
    bool WriteOut(const void* data, size_t size);
    void CountWholeRecords(const char* taken, size_t size);

    std::string path_;
    std::string savedName_;
    std::vector<char> buffer_;
    OutputRecords records_;
    uint64_t written_ = 0;            // bytes the file took
    uint64_t wholeBytes_ = 0;         // of them, the bytes of whole records
    uint64_t wholeRecords_ = 0;       // and how many records these are
    uint64_t checkpoint_ = 0;         // bytes of the records the last checkpoint marked
    uint64_t checkpointRecords_ = 0;  // and how many records these are
    std::optional<uint64_t> keptRecords_;
    uint64_t contentBytes_ = 0;
    bool replacedEarlier_ = false;
    bool lackedRoom_ = false;
    bool failed_ = false;
    bool lost_ = false;
    std::optional<bool> saved_;
};

// A command's output file, checked before the data it will hold is acquired, so that nothing is
// acquired that could not be kept. The console's rules: a directory is refused ("Error: '%s' is a
// directory"); in a folder that others may write, a link that another user planted at any part of
// the name, and another user's file under it, are refused, saying why (ResolveOutputFileTarget);
// a name whose folder takes no new file, or a file that takes no writes, gets "Error: Unable to
// create file '%s'"; an existing file is announced with the warning line and the command's notice
// (the second line, already indented as it is printed). The check makes nothing: Open makes the
// file, before acquiring when the data is a single shot.
class ReservedOutputFile {
public:
    // Null when refused, after the refusal's line.
    static std::unique_ptr<ReservedOutputFile> Reserve(const std::string& path, const char* overwriteNotice,
                                                       int indentLevel, OutputRecords records = OutputRecords::kLines);
    ReservedOutputFile(const ReservedOutputFile&) = delete;
    ReservedOutputFile& operator=(const ReservedOutputFile&) = delete;

    // Makes the file; null after "Error: Unable to create file '%s'" (the folder or its rights
    // changed since the check, or the system refused what the rights allowed), or after the
    // shared-folder refusal when a file to be written in place is no longer the file checked (a
    // link or another file took its name).
    std::unique_ptr<OutputFile> Open();
    const std::string& Path() const { return path_; }

private:
    ReservedOutputFile(std::string path, OutputFileTarget target, OutputRecords records);

    std::string path_;
    OutputFileTarget target_;
    OutputRecords records_;
};

// Reserve and Open at once.
std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, const char* overwriteNotice, int indentLevel,
                                           OutputRecords records = OutputRecords::kLines);

// "Error: Unable to write file '%s'": a write failed, or the file could not be saved; then, for a
// file written in place, that its earlier content was replaced and how many whole records it
// holds, or when the data is kept under another name, where it is. A lost file gets a line that
// says so instead.
void PrintWriteFailure(const OutputFile& file, int indentLevel = 1);
// A file saved whole under its temporary name, as its name could not be taken: the warning that
// says so, before the command's "saved in file" line names it.
void PrintSavedAside(const OutputFile& file, int indentLevel);

}  // namespace qvtr
