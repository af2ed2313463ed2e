#include "cli/output_file.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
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

// Takes nothing and counts what it is given: the size a content will have, learnt before the
// first byte of it is written.
class MeasuringOutputFile final : public OutputFile {
public:
    explicit MeasuringOutputFile(OutputRecords records) : OutputFile(std::string(), records) {}
    uint64_t Bytes() const { return BytesWritten(); }

private:
    size_t AppendToFile(const void* /*data*/, size_t size) override { return size; }
    void MarkWholeUpTo(uint64_t /*bytes*/) override {}
    bool CutTo(uint64_t /*bytes*/) override { return true; }
    bool Publish() override { return false; }
    void CloseWithoutSaving() override {}
};

}  // namespace

OutputFile::OutputFile(std::string path, OutputRecords records) : path_(std::move(path)), records_(records) {
    buffer_.reserve(kFileBufferBytes);
}

OutputFile::~OutputFile() = default;

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, OutputRecords records) {
    return Create(path, ResolveOutputFileTarget(path), records, nullptr);
}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, const OutputFileTarget& target,
                                               OutputRecords records, std::string* refusal) {
    if (refusal != nullptr) refusal->clear();
    if (!target.refusal.empty()) {
        if (refusal != nullptr) *refusal = target.refusal;
        return nullptr;
    }
    const bool existing = target.existing.has_value();
    const bool regular = existing && target.existing->type == S_IFREG;
    std::unique_ptr<OutputFile> file;
    bool replaced = false;
    if (existing && !regular) {
        file = StreamOutputFile::Open(path, target, records, &replaced);
    } else if (regular && !vrl::platform::MayRenameOver(target.path)) {
        // A name that no renamed file can take is written in place.
        file = StreamOutputFile::Open(path, target, records, &replaced);
    } else {
        file = TemporaryOutputFile::Open(path, target.path, records, &replaced);
        // An existing file in a folder that takes no new files is written in place.
        if (!file && regular && !replaced) file = StreamOutputFile::Open(path, target, records, &replaced);
    }
    if (replaced && refusal != nullptr) *refusal = SharedFolderLinkRefusal(path);
    return file;
}

void OutputFile::CountWholeRecords(const char* taken, size_t size) {
    if (records_ == OutputRecords::kSampleWords) {
        wholeRecords_ = written_ / 2;
        wholeBytes_ = wholeRecords_ * 2;
        return;
    }
    const char* const end = taken + size;
    const char* lastLineEnd = nullptr;
    for (const char* at = taken; at < end;) {
        const auto* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        if (lineEnd == nullptr) break;
        ++wholeRecords_;
        lastLineEnd = lineEnd;
        at = lineEnd + 1;
    }
    if (lastLineEnd != nullptr) wholeBytes_ = written_ - size + static_cast<uint64_t>(lastLineEnd + 1 - taken);
}

bool OutputFile::WriteOut(const void* data, size_t size) {
    const size_t taken = AppendToFile(data, size);
    written_ += taken;
    CountWholeRecords(static_cast<const char*>(data), taken);
    if (taken > 0 && ReplacesInPlace()) {
        replacedEarlier_ = true;
        // From the first byte on, an interrupt cuts the file after its last whole record.
        MarkWholeUpTo(wholeBytes_);
    }
    if (taken != size) failed_ = true;
    return !failed_;
}

bool OutputFile::Write(const void* data, size_t size) {
    if (failed_ || saved_) return false;
    if (size == 0) return true;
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
    checkpointRecords_ = wholeRecords_;
    MarkWholeUpTo(ReplacesInPlace() ? wholeBytes_ : checkpoint_);
    return true;
}

bool OutputFile::SaveWhole(const std::function<bool(OutputFile&)>& write) {
    if (saved_) return *saved_;
    if (ReplacesInPlace()) {
        MeasuringOutputFile measure(records_);
        const bool measured = write(measure);
        contentBytes_ = measure.Bytes();
        lackedRoom_ = measured && !ReserveRoom(contentBytes_);
        if (!measured || lackedRoom_) {
            failed_ = true;
            CloseWithoutSaving();
            saved_ = false;
            return false;
        }
    }
    if (!write(*this)) failed_ = true;
    return Save();
}

bool OutputFile::Save() {
    if (saved_) return *saved_;
    if (!Flush()) {
        SaveWholeRecords();
        saved_ = false;
        return false;
    }
    saved_ = Publish();
    if (*saved_) keptRecords_ = wholeRecords_;
    return *saved_;
}

bool OutputFile::SaveWholeRecords() {
    if (saved_) return *saved_;
    buffer_.clear();
    // In place the earlier content went with the first byte, so every whole new record stays;
    // a temporary file replaces the earlier file only with the records a checkpoint marked.
    const bool inPlace = ReplacesInPlace();
    const uint64_t keepBytes = inPlace ? wholeBytes_ : checkpoint_;
    const uint64_t keepRecords = inPlace ? wholeRecords_ : checkpointRecords_;
    if (inPlace ? written_ == 0 : keepBytes == 0) {
        CloseWithoutSaving();
        saved_ = false;
        return false;
    }
    // The file holds exactly the bytes it took, so cutting it there leaves whole records only.
    // A device or a pipe has taken what it took.
    if (!CutTo(keepBytes)) {
        CloseWithoutSaving();
        saved_ = false;
        return false;
    }
    const bool published = Publish();
    if (published) keptRecords_ = keepRecords;
    saved_ = published && keepBytes > 0;
    return *saved_;
}

ReservedOutputFile::ReservedOutputFile(std::string path, OutputFileTarget target, OutputRecords records)
    : path_(std::move(path)), target_(std::move(target)), records_(records) {}

std::unique_ptr<ReservedOutputFile> ReservedOutputFile::Reserve(const std::string& path, const char* overwriteNotice,
                                                                int indentLevel, OutputRecords records) {
    OutputFileTarget target = ResolveOutputFileTarget(path);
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
    return std::unique_ptr<ReservedOutputFile>(new ReservedOutputFile(path, std::move(target), records));
}

std::unique_ptr<OutputFile> ReservedOutputFile::Open() {
    std::string refusal;
    std::unique_ptr<OutputFile> file = OutputFile::Create(path_, target_, records_, &refusal);
    if (!file) {
        if (!refusal.empty()) {
            ConsolePrintError("%s", refusal.c_str());
        } else {
            ConsolePrintError("Unable to create file '%s'", path_.c_str());
        }
        return nullptr;
    }
    return file;
}

std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, const char* overwriteNotice, int indentLevel,
                                           OutputRecords records) {
    std::unique_ptr<ReservedOutputFile> reserved =
        ReservedOutputFile::Reserve(path, overwriteNotice, indentLevel, records);
    return reserved ? reserved->Open() : nullptr;
}

void PrintWriteFailure(const OutputFile& file, int indentLevel) {
    if (file.Lost()) {
        ConsolePrintError(
            "Unable to keep the data of file '%s': the file or its folder was removed or renamed while it was written",
            file.Path().c_str());
        return;
    }
    ConsolePrintError("Unable to write file '%s'", file.Path().c_str());
    if (file.ReplacedEarlierContent()) {
        if (const std::optional<uint64_t> kept = file.WholeRecordsKept()) {
            ConsolePrintLine(indentLevel,
                             "The earlier content of the file was replaced: it holds the %llu whole %s written "
                             "before the failure.",
                             static_cast<unsigned long long>(*kept), file.RecordUnit());
        } else {
            // The cut or the sync after it failed: what the storage holds is not known.
            ConsolePrintLine(indentLevel,
                             "The earlier content of the file was replaced; how many whole %s it holds is not known.",
                             file.RecordUnit());
        }
        return;
    }
    if (file.LackedRoom()) {
        ConsolePrintLine(indentLevel,
                         "Its storage has no room for the %llu bytes of the new content; the file keeps its earlier "
                         "content.",
                         static_cast<unsigned long long>(file.ContentBytes()));
        return;
    }
    if (!file.SavedName().empty() && !file.SavedUnderItsName())
        ConsolePrintLine(indentLevel, "The data written is kept in file: %s", file.SavedName().c_str());
}

void PrintSavedAside(const OutputFile& file, int indentLevel) {
    if (file.SavedName().empty() || file.SavedUnderItsName()) return;
    ConsolePrintLine(indentLevel, "Warning: The file could not take the name '%s'; it keeps its temporary name.",
                     file.Path().c_str());
}

}  // namespace qvtr
