/*
 * Writes uploaded images into one folder under a mutex, checking the per-file and total caps
 * before anything touches the disk. EnsureFolder creates the folder on the first save that passes
 * those caps, as either a newly named folder under the temporary folder or the given path. Only a
 * generated folder is removed, with its contents, by the destructor. Each stored file takes its
 * number from a counter and is recorded with its size.
 */
#include "sim/upload_store.h"

#include <cstdio>
#include <fstream>
#include <random>

#include "dal/core/log/log.h"

namespace qvtr::sim {

UploadStore::UploadStore(std::filesystem::path folder, size_t maxFileBytes, size_t maxTotalBytes)
    : folder_(std::move(folder)),
      generated_(folder_.empty()),
      maxFileBytes_(maxFileBytes),
      maxTotalBytes_(maxTotalBytes) {}

UploadStore::~UploadStore() {
    if (generated_ && created_) {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

bool UploadStore::EnsureFolder() {
    if (created_) return true;
    std::error_code ec;
    if (generated_) {
        std::random_device seed;
        // Two 32-bit draws from random_device form the 64-bit seed for the folder name suffix.
        std::mt19937_64 rng((static_cast<uint64_t>(seed()) << 32) ^ seed());
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) return false;
        // Up to 16 names are tried; if none can be created, created_ stays false and the next Save
        // tries again from scratch.
        for (int attempt = 0; attempt < 16 && !created_; ++attempt) {
            char name[40];
            std::snprintf(name, sizeof name, "pontavo_sim_%016llx", static_cast<unsigned long long>(rng()));
            folder_ = base / name;
            // create_directory is false for a folder that already exists: never reuse one.
            created_ = std::filesystem::create_directory(folder_, ec) && !ec;
        }
    } else {
        std::filesystem::create_directories(folder_, ec);
        created_ = !ec && std::filesystem::is_directory(folder_, ec);
    }
    return created_;
}

UploadStore::Result UploadStore::Save(std::string_view data, std::filesystem::path& stored) {
    std::lock_guard<std::mutex> guard(lock_);
    if (data.size() > maxFileBytes_) return Result::kTooLarge;
    // The total only counts images that were saved, so a failed write leaves the remaining
    // allowance unchanged.
    if (totalBytes_ + data.size() > maxTotalBytes_) return Result::kFull;
    if (!EnsureFolder()) {
        LogMessage(LOG_ERROR, "upload folder cannot be created");
        return Result::kFailed;
    }
    char name[32];
    // The counter advances even when the write then fails, so file numbers can skip; %04u pads to
    // at least four digits.
    std::snprintf(name, sizeof name, "firmware_%04u.bin", next_++);
    const std::filesystem::path path = folder_ / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    // Checked after close so a failed flush counts as a failure too; the partial file is then
    // removed.
    if (!out) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        LogMessage(LOG_ERROR, "upload cannot be written to %s", path.string().c_str());
        return Result::kFailed;
    }
    totalBytes_ += data.size();
    entries_.push_back({path, data.size()});
    stored = path;
    return Result::kStored;
}

std::vector<UploadStore::Entry> UploadStore::Entries() {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_;
}

}  // namespace qvtr::sim
