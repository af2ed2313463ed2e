#include "cli/output_file.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cli/console_output.h"
#include "platform/files.h"
#include "platform/temporary_file.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBufferBytes = 1u << 20;
constexpr int kMaxLinkDepth = 40;

// The file a name stands for. Absolute, so that a later change of the current folder (setcli
// wkdir while a continuous acquisition runs) still saves where the command was told to; a link in
// the last place is followed to the file it names, which is the file that gets replaced, as
// writing through the link would have changed it.
std::string ResolveTarget(const std::string& path) {
    std::error_code error;
    fs::path target = fs::absolute(path, error);
    if (error) return path;
    for (int depth = 0; depth < kMaxLinkDepth && fs::is_symlink(fs::symlink_status(target, error)); ++depth) {
        fs::path next = fs::read_symlink(target, error);
        if (error) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.string();
}

std::string FolderOf(const std::string& target) {
    fs::path folder = fs::path(target).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

}  // namespace

OutputFile::OutputFile(std::string path, std::string target) : path_(std::move(path)), target_(std::move(target)) {
    buffer_.reserve(kFileBufferBytes);
}

OutputFile::~OutputFile() { Drop(); }

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path) {
    std::unique_ptr<OutputFile> file(new OutputFile(path, ResolveTarget(path)));
    if (!file->Open()) return nullptr;
    return file;
}

bool OutputFile::Open() {
    std::error_code error;
    const fs::file_status status = fs::status(target_, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // Binary mode on every platform: the CSV forms write their CR LF line ends themselves.
        inPlace_ = std::fopen(target_.c_str(), "wb");
        return inPlace_ != nullptr;
    }
    file_ = vrl::platform::TemporaryFile::CreateIn(FolderOf(target_));
    return file_ != nullptr;
}

bool OutputFile::Take(const void* data, size_t size) {
    const size_t taken = inPlace_ != nullptr ? std::fwrite(data, 1, size, inPlace_)
                         : file_             ? file_->Write(data, size)
                                             : 0;
    written_ += taken;
    if (taken != size) failed_ = true;
    return !failed_;
}

bool OutputFile::Write(const void* data, size_t size) {
    if (failed_ || saved_) return false;
    if (size == 0) return true;
    if (buffer_.size() + size > kFileBufferBytes && !Flush()) return false;
    if (size >= kFileBufferBytes) return Take(data, size);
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
    const bool taken = Take(buffer_.data(), buffer_.size());
    buffer_.clear();
    if (taken && inPlace_ != nullptr && std::fflush(inPlace_) != 0) failed_ = true;
    return !failed_;
}

bool OutputFile::Checkpoint() {
    if (!Flush()) return false;
    checkpoint_ = written_;
    return true;
}

bool OutputFile::Publish() {
    bool published = false;
    if (inPlace_ != nullptr) {
        published = std::fclose(inPlace_) == 0;
        inPlace_ = nullptr;
    } else if (file_) {
        // Synced before it is renamed: after a crash the name shows the old file or the whole
        // new one.
        published = file_->TakePermissionsOf(target_) && file_->SyncToStorage() && file_->CloseAndRenameTo(target_);
        file_.reset();  // removes the temporary file unless it now has its name
    }
    saved_ = published;
    return published;
}

void OutputFile::Drop() {
    if (inPlace_ != nullptr) std::fclose(inPlace_);
    inPlace_ = nullptr;
    file_.reset();
    buffer_.clear();
}

bool OutputFile::Save() {
    if (saved_) return *saved_;
    if (!Flush()) {
        Drop();
        saved_ = false;
        return false;
    }
    return Publish();
}

bool OutputFile::SaveUpToCheckpoint() {
    if (saved_) return *saved_;
    buffer_.clear();
    // The file holds exactly the bytes it took, so cutting it at the checkpoint leaves whole
    // records only. A device or a pipe has taken what it took.
    if (file_ && !file_->Truncate(checkpoint_)) {
        Drop();
        saved_ = false;
        return false;
    }
    return Publish();
}

ReservedOutputFile::ReservedOutputFile(std::string path) : path_(std::move(path)) {}

std::unique_ptr<ReservedOutputFile> ReservedOutputFile::Reserve(const std::string& path, const char* overwriteNotice,
                                                                int indentLevel) {
    const std::string target = ResolveTarget(path);
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (fs::is_directory(status)) {
        ConsolePrintError("'%s' is a directory", path.c_str());
        return nullptr;
    }
    // Asked, not tried: a probe file would stay behind when the program is interrupted before the
    // data is there. A device or a pipe is written in place.
    const bool inPlace = fs::exists(status) && !fs::is_regular_file(status);
    if (!(inPlace ? vrl::platform::MayWriteFile(target) : vrl::platform::MayReplaceFile(target))) {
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

void PrintWriteFailure(const OutputFile& file) { ConsolePrintError("Unable to write file '%s'", file.Path().c_str()); }

}  // namespace qvtr
