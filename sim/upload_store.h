// Where uploaded firmware images end up: files with generated names in one folder (by default a
// fresh folder under the system's temporary folder, removed again at the end), each size-capped
// and the whole capped too. The images are kept as bytes only: never run, never unpacked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qvtr::sim {

class UploadStore {
public:
    static constexpr size_t kDefaultMaxFileBytes = 16u << 20;
    static constexpr size_t kDefaultMaxTotalBytes = 64u << 20;

    // An empty folder: a generated one, removed by the destructor.
    UploadStore(std::filesystem::path folder, size_t maxFileBytes, size_t maxTotalBytes);
    ~UploadStore();
    UploadStore(const UploadStore&) = delete;
    UploadStore& operator=(const UploadStore&) = delete;

    enum class Result { kStored, kTooLarge, kFull, kFailed };

    // Stores one image; `stored` gets the file's path.
    Result Save(std::string_view data, std::filesystem::path& stored);

    size_t MaxFileBytes() const { return maxFileBytes_; }

    struct Entry {
        std::filesystem::path path;
        size_t bytes = 0;
    };
    std::vector<Entry> Entries();

private:
    bool EnsureFolder();

    std::mutex lock_;
    std::filesystem::path folder_;
    bool generated_;
    bool created_ = false;
    size_t maxFileBytes_;
    size_t maxTotalBytes_;
    size_t totalBytes_ = 0;
    uint32_t next_ = 1;
    std::vector<Entry> entries_;
};

}  // namespace qvtr::sim
