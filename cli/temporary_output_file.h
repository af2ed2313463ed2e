// An output file written under a temporary name beside its target and renamed over it once whole
// (platform::TemporaryFile); its checkpoints are what an interrupt keeps.
#pragma once

#include <memory>
#include <string>

#include "cli/output_file.h"

namespace vrl::platform {
class TemporaryFile;
}

namespace qvtr {

class TemporaryOutputFile final : public OutputFile {
public:
    // Null when no file can be made beside the target.
    static std::unique_ptr<OutputFile> Open(const std::string& path, const std::string& target);
    ~TemporaryOutputFile() override;

private:
    TemporaryOutputFile(std::string path, std::unique_ptr<vrl::platform::TemporaryFile> file);

    size_t AppendToFile(const void* data, size_t size) override;
    void MarkWholeUpTo(uint64_t bytes) override;
    bool CutTo(uint64_t bytes) override;
    bool Publish() override;
    void Drop() override;
    // The whole data stays under the temporary file's own name; false (the file is lost) when that
    // name no longer holds it.
    bool KeepAside();

    std::unique_ptr<vrl::platform::TemporaryFile> file_;
};

}  // namespace qvtr
