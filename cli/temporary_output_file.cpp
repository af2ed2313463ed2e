#include "cli/temporary_output_file.h"

#include <utility>

#include "platform/temporary_file.h"

namespace qvtr {

TemporaryOutputFile::TemporaryOutputFile(std::string path, std::unique_ptr<vrl::platform::TemporaryFile> file)
    : OutputFile(std::move(path)), file_(std::move(file)) {}

TemporaryOutputFile::~TemporaryOutputFile() = default;

std::unique_ptr<OutputFile> TemporaryOutputFile::Open(const std::string& path, const std::string& target) {
    std::unique_ptr<vrl::platform::TemporaryFile> file = vrl::platform::TemporaryFile::CreateFor(target);
    if (!file) return nullptr;
    return std::unique_ptr<OutputFile>(new TemporaryOutputFile(path, std::move(file)));
}

size_t TemporaryOutputFile::AppendToFile(const void* data, size_t size) { return file_ ? file_->Write(data, size) : 0; }

void TemporaryOutputFile::MarkWholeUpTo(uint64_t bytes) {
    if (file_) file_->KeepWholeBytesOnInterrupt(bytes);
}

bool TemporaryOutputFile::CutTo(uint64_t bytes) { return file_ && file_->Truncate(bytes); }

bool TemporaryOutputFile::KeepAside() {
    // Kept in either case: whatever stands under that name now is not ours to remove.
    file_->Keep();
    const bool there = file_->StandsUnderItsOwnName();
    if (there) {
        SetSavedName(file_->Path());
    } else {
        MarkLost();
    }
    file_.reset();
    return there;
}

bool TemporaryOutputFile::Publish() {
    if (!file_) return false;
    // Synced before it is renamed: after a crash the name shows the old file or the whole new one.
    // A storage that reports a failure here may not hold the data whole, so the old file stays;
    // the data written is not deleted for it either.
    if (!file_->TakePermissionsOfTarget() || !file_->SyncToStorage()) {
        KeepAside();
        return false;
    }
    switch (file_->CloseAndRename()) {
        case vrl::platform::TemporaryFile::RenameResult::renamed:
            file_.reset();
            SetSavedName(Path());
            return true;
        case vrl::platform::TemporaryFile::RenameResult::renameFailed:
            // Whole and on its storage: only the name is not the one asked for, unless the file
            // went with its own name (its folder was removed or renamed meanwhile).
            return KeepAside();
        case vrl::platform::TemporaryFile::RenameResult::closeFailed: break;
    }
    KeepAside();
    return false;
}

void TemporaryOutputFile::Drop() { file_.reset(); }

}  // namespace qvtr
