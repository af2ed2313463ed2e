// An output file written in place under its own name: a device or a pipe, or an existing file
// whose name no new file can take. What a regular file held goes from the first byte written on:
// it holds the new records only, cut after the last whole one when the writing ends (saved, ended
// early or abandoned).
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
    // Null when the file can not be opened for writing, or (`replaced` set) when the file under
    // the name is no longer the one `target` checked.
    static std::unique_ptr<OutputFile> Open(const std::string& path, const OutputFileTarget& target,
                                            OutputRecords records, bool* replaced);
    // A file that was neither saved nor ended keeps its whole records (SaveWholeRecords).
    ~StreamOutputFile() override;

private:
    StreamOutputFile(std::string path, OutputRecords records, std::unique_ptr<vrl::platform::InPlaceFile> file);

    size_t AppendToFile(const void* data, size_t size) override;
    void MarkWholeUpTo(uint64_t bytes) override;
    bool CutTo(uint64_t bytes) override;
    bool Publish() override;
    void CloseWithoutSaving() override;
    bool ReplacesInPlace() const override { return regular_; }
    bool ReserveRoom(uint64_t bytes) override;

    std::unique_ptr<vrl::platform::InPlaceFile> file_;
    bool regular_;
};

}  // namespace qvtr
