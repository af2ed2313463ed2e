#include "cli/output_file.h"

#include <cstdarg>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cli/console_output.h"
#include "platform/files.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBufferBytes = 1u << 20;

}  // namespace

OutputFile::OutputFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {
    std::setvbuf(file_, nullptr, _IOFBF, kFileBufferBytes);
}

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path) {
    // Binary mode on every platform: the CSV forms write their CR LF line ends themselves.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return nullptr;
    return std::unique_ptr<OutputFile>(new OutputFile(file, path));
}

bool OutputFile::Write(const void* data, size_t size) {
    if (failed_ || file_ == nullptr) return false;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
    return !failed_;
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

bool OutputFile::Close() {
    if (file_ == nullptr) return !failed_;
    if (std::fflush(file_) != 0) failed_ = true;
    if (std::ferror(file_) != 0) failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

ReservedOutputFile::ReservedOutputFile(std::string path) : path_(std::move(path)) {}

std::unique_ptr<ReservedOutputFile> ReservedOutputFile::Reserve(const std::string& path, const char* overwriteNotice,
                                                                int indentLevel) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
        ConsolePrintError("'%s' is a directory", path.c_str());
        return nullptr;
    }
    // Asked, not tried: a probe file would stay behind when the program is interrupted before the
    // data is there.
    if (!vrl::platform::MayWriteFile(path)) {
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
