// The files the console writes: acquisitions and analysis results. Every write and the close are
// checked, so a command never reports a file as saved that did not reach the disk whole.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace qvtr {

class OutputFile {
public:
    ~OutputFile();  // closes without reporting; call Close to know the outcome
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file or truncates an existing one; null when it can not be opened for writing.
    static std::unique_ptr<OutputFile> Create(const std::string& path);

    const std::string& Path() const { return path_; }

    // Each returns false once any write has failed; later writes are skipped.
    bool Write(const void* data, size_t size);
    bool WriteText(std::string_view text) { return Write(text.data(), text.size()); }
    // One formatted piece of at most a few hundred characters.
    bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Flushes and closes; false when a write, the flush or the close failed. Closing twice is
    // harmless and gives the first answer again.
    bool Close();
    bool Failed() const { return failed_; }

private:
    OutputFile(std::FILE* file, std::string path);

    std::FILE* file_;
    std::string path_;
    bool failed_ = false;
};

// A command's output file, checked before the data it will hold is acquired, so that nothing is
// acquired that could not be kept. The console's rules: a directory is refused ("Error: '%s' is a
// directory"); a file that can not be written or created gets "Error: Unable to create file '%s'";
// an existing file is announced with the warning line and the command's notice (the second line,
// already indented as it is printed). The check makes nothing: until Open a new file does not
// exist and an existing one keeps its content, so a command that fails or is interrupted before
// it has data leaves the folder as it was.
class ReservedOutputFile {
public:
    // Null when refused, after the refusal's line.
    static std::unique_ptr<ReservedOutputFile> Reserve(const std::string& path, const char* overwriteNotice,
                                                       int indentLevel);
    ReservedOutputFile(const ReservedOutputFile&) = delete;
    ReservedOutputFile& operator=(const ReservedOutputFile&) = delete;

    // Creates or truncates the file for writing; null after "Error: Unable to create file '%s'"
    // (the folder or its rights changed since the check).
    std::unique_ptr<OutputFile> Open();
    const std::string& Path() const { return path_; }

private:
    explicit ReservedOutputFile(std::string path);

    std::string path_;
};

// Reserve and Open at once, for data that is already at hand.
std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path, const char* overwriteNotice, int indentLevel);

// "Error: Unable to write file '%s'": a write or the close failed.
void PrintWriteFailure(const OutputFile& file);

}  // namespace qvtr
