#include "cli/stream_output_file.h"

#include <utility>

#include "platform/in_place_file.h"

namespace qvtr {

StreamOutputFile::StreamOutputFile(std::string path, std::unique_ptr<vrl::platform::InPlaceFile> file)
    : OutputFile(std::move(path)), file_(std::move(file)) {}

StreamOutputFile::~StreamOutputFile() = default;

std::unique_ptr<OutputFile> StreamOutputFile::Open(const std::string& path, const std::string& target) {
    std::unique_ptr<vrl::platform::InPlaceFile> file = vrl::platform::InPlaceFile::Open(target);
    if (!file) return nullptr;
    return std::unique_ptr<OutputFile>(new StreamOutputFile(path, std::move(file)));
}

size_t StreamOutputFile::AppendToFile(const void* data, size_t size) { return file_ ? file_->Write(data, size) : 0; }

void StreamOutputFile::MarkWholeUpTo(uint64_t bytes) {
    if (file_) file_->KeepWholeBytesOnInterrupt(bytes);
}

bool StreamOutputFile::CutTo(uint64_t bytes) { return file_ && file_->Truncate(bytes); }

bool StreamOutputFile::Publish() {
    const bool finished = file_ && file_->Finish();
    file_.reset();
    if (finished) SetSavedName(Path());
    return finished;
}

// What the file took stays: in place there is nothing older to go back to.
void StreamOutputFile::Drop() { file_.reset(); }

}  // namespace qvtr
