/*
 * Buffers a command's output up to 1 MiB and hands it to a subclass's AppendToFile, counting the
 * bytes taken and the last checkpoint. The subclass decides how the data is cut, published or
 * dropped. Create picks a TemporaryOutputFile or a StreamOutputFile for the resolved target, and
 * ReservedOutputFile checks the name and prints any refusal first, so a command can stop before
 * acquiring. After one failed write, Write, Print, Flush and Checkpoint all answer false. Save and
 * SaveUpToCheckpoint store their outcome in saved_, so a repeated call returns it.
 */
#include "cli/output_file.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cli/console_output.h"
#include "cli/output_file_target.h"
#include "cli/stream_output_file.h"
#include "cli/temporary_output_file.h"
#include "platform/files.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBufferBytes = 1u << 20;

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) { buffer_.reserve(kFileBufferBytes); }

OutputFile::~OutputFile() = default;

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path) {
    const OutputFileTarget target = ResolveOutputFileTarget(path);
    if (!target.refusal.empty()) return nullptr;
    std::error_code error;
    const fs::file_status status = fs::status(target.path, error);
    const bool existing = fs::exists(status);
    // Devices, pipes and other non-regular files can not be replaced by a rename, so they are
    // streamed in place.
    if (existing && !fs::is_regular_file(status)) return StreamOutputFile::Open(path, target.path);
    // A name that no renamed file can take is written in place, as is an existing file in a folder
    // that takes no new files.
    if (existing && !vrl::platform::MayRenameOver(target.path)) return StreamOutputFile::Open(path, target.path);
    if (std::unique_ptr<OutputFile> file = TemporaryOutputFile::Open(path, target.path)) return file;
    // When no temporary file can be made beside an existing file, that file is still written in
    // place; a new name gets no file.
    if (existing) return StreamOutputFile::Open(path, target.path);
    return nullptr;
}

bool OutputFile::WriteOut(const void* data, size_t size) {
    // A short append marks the file failed for good. written_ counts only what was taken, so a
    // checkpoint stays at a byte count the file really holds.
    const size_t taken = AppendToFile(data, size);
    written_ += taken;
    if (taken != size) failed_ = true;
    return !failed_;
}

bool OutputFile::Write(const void* data, size_t size) {
    if (failed_ || saved_) return false;
    if (size == 0) return true;
    // With 900 KiB buffered, a 200 KiB write first flushes the 900 KiB and is then buffered; a 2
    // MiB write flushes and goes straight to the file.
    if (buffer_.size() + size > kFileBufferBytes && !Flush()) return false;
    if (size >= kFileBufferBytes) return WriteOut(data, size);
    const auto* bytes = static_cast<const char*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return true;
}

bool OutputFile::Print(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A piece that failed to format, or that was cut to 511 characters, marks the whole file
    // failed instead of writing a cut piece.
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) {
        failed_ = true;
        return false;
    }
    return Write(text, static_cast<size_t>(n));
}

bool OutputFile::Flush() {
    if (failed_ || saved_) return false;
    const bool taken = buffer_.empty() || WriteOut(buffer_.data(), buffer_.size());
    buffer_.clear();
    return taken && !failed_;
}

bool OutputFile::Checkpoint() {
    if (!Flush()) return false;
    checkpoint_ = written_;
    MarkWholeUpTo(checkpoint_);
    return true;
}

bool OutputFile::Save() {
    if (saved_) return *saved_;
    if (!Flush()) {
        // A failed flush drops the file so the name keeps its old content, and saved_ is set so
        // that a later Save returns false at once.
        Drop();
        saved_ = false;
        return false;
    }
    saved_ = Publish();
    return *saved_;
}

bool OutputFile::SaveUpToCheckpoint() {
    if (saved_) return *saved_;
    // The buffered bytes come after the checkpoint and are not whole records, so they are
    // discarded.
    buffer_.clear();
    // The file holds exactly the bytes it took, so cutting it at the checkpoint leaves whole
    // records only. A device or a pipe has taken what it took.
    if (!CutTo(checkpoint_)) {
        Drop();
        saved_ = false;
        return false;
    }
    saved_ = Publish();
    return *saved_;
}

ReservedOutputFile::ReservedOutputFile(std::string path) : path_(std::move(path)) {}

std::unique_ptr<ReservedOutputFile> ReservedOutputFile::Reserve(const std::string& path, const char* overwriteNotice,
                                                                int indentLevel) {
    const OutputFileTarget target = ResolveOutputFileTarget(path);
    if (!target.refusal.empty()) {
        ConsolePrintError("%s", target.refusal.c_str());
        return nullptr;
    }
    std::error_code error;
    const fs::file_status status = fs::status(target.path, error);
    if (fs::is_directory(status)) {
        ConsolePrintError("'%s' is a directory", path.c_str());
        return nullptr;
    }
    // Asked, not tried: Open makes the file. An existing file that takes writes can be written
    // whatever its folder takes (in place when no new file can be made there).
    if (!vrl::platform::MayWriteFile(target.path)) {
        ConsolePrintError("Unable to create file '%s'", path.c_str());
        return nullptr;
    }
    if (fs::exists(status)) {
        ConsolePrintLine(indentLevel, "Warning: A file with the specified name '%s' already exists.", path.c_str());
        ConsolePrintLine(indentLevel, "%s", overwriteNotice);
    }
    return std::unique_ptr<ReservedOutputFile>(new ReservedOutputFile(path));
}

std::unique_ptr<OutputFile> ReservedOutputFile::Open() {
    std::unique_ptr<OutputFile> file = OutputFile::Create(path_);
    if (!file) {
        ConsolePrintError("Unable to create file '%s'", path_.c_str());
        return nullptr;
    }
    return file;
}

std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, const char* overwriteNotice, int indentLevel) {
    std::unique_ptr<ReservedOutputFile> reserved = ReservedOutputFile::Reserve(path, overwriteNotice, indentLevel);
    return reserved ? reserved->Open() : nullptr;
}

void PrintWriteFailure(const OutputFile& file, int indentLevel) {
    // A lost file has no kept name, so only the lost-file line is printed.
    if (file.Lost()) {
        ConsolePrintError(
            "Unable to keep the data of file '%s': the file or its folder was removed or renamed while it was written",
            file.Path().c_str());
        return;
    }
    ConsolePrintError("Unable to write file '%s'", file.Path().c_str());
    // The second line appears only when the data was kept under its temporary name.
    if (!file.SavedName().empty() && !file.SavedUnderItsName())
        ConsolePrintLine(indentLevel, "The data written is kept in file: %s", file.SavedName().c_str());
}

void PrintSavedAside(const OutputFile& file, int indentLevel) {
    if (file.SavedName().empty() || file.SavedUnderItsName()) return;
    ConsolePrintLine(indentLevel, "Warning: The file could not take the name '%s'; it keeps its temporary name.",
                     file.Path().c_str());
}

}  // namespace qvtr
