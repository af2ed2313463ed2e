#include "cli/stream_output_file.h"

#include <utility>

#include "platform/in_place_file.h"

namespace qvtr {

StreamOutputFile::StreamOutputFile(std::string path, OutputRecords records,
                                   std::unique_ptr<vrl::platform::InPlaceFile> file)
    : OutputFile(std::move(path), records), file_(std::move(file)), regular_(file_->IsRegularFile()) {}

StreamOutputFile::~StreamOutputFile() { SaveWholeRecords(); }

std::unique_ptr<OutputFile> StreamOutputFile::Open(const std::string& path, const OutputFileTarget& target,
                                                   OutputRecords records, bool* replaced) {
    if (replaced != nullptr) *replaced = false;
    // In place only what the check saw: nothing that stands there since then is written.
    if (!target.existing) return nullptr;
    std::unique_ptr<vrl::platform::InPlaceFile> file =
        vrl::platform::InPlaceFile::Open(target.path, *target.existing, replaced);
    if (!file) return nullptr;
    return std::unique_ptr<OutputFile>(new StreamOutputFile(path, records, std::move(file)));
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

bool StreamOutputFile::ReserveRoom(uint64_t bytes) {
    return file_ && file_->Reserve(bytes) != vrl::platform::InPlaceFile::Room::tooLittle;
}

// Only ever before the first byte or after the cut: what the file holds is its earlier content
// or whole new records.
void StreamOutputFile::CloseWithoutSaving() { file_.reset(); }

}  // namespace qvtr
