// An output file written in place under its own name: a device or a pipe, or an existing file
// whose name no new file can take. What it held is overwritten as the data comes, and a regular
// file is cut after the new data when it is saved.
#pragma once

#include <memory>
#include <string>

#include "cli/output_file.h"

namespace vrl::platform {
class InPlaceFile;
}

namespace qvtr {

class StreamOutputFile final : public OutputFile {
public:
    // Null when the file can not be opened for writing.
    static std::unique_ptr<OutputFile> Open(const std::string& path, const std::string& target);
    ~StreamOutputFile() override;

private:
    StreamOutputFile(std::string path, std::unique_ptr<vrl::platform::InPlaceFile> file);

    size_t AppendToFile(const void* data, size_t size) override;
    void MarkWholeUpTo(uint64_t bytes) override;
    bool CutTo(uint64_t bytes) override;
    bool Publish() override;
    void Drop() override;

    std::unique_ptr<vrl::platform::InPlaceFile> file_;
};

}  // namespace qvtr
