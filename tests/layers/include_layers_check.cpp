// Checks every include of the source tree against the order of the library's layers:
//   - a library folder includes nothing of a higher layer and nothing outside dal/ and platform/;
//   - only the C boundary (dal/core/api, dal/core/entry) includes the boundary's own files;
//   - cli/ and gui/ include of the library only the public header and the pieces the console
//     compiles in as its own copies (catalogue, log, timer).
// Known breaks are listed in layer_exceptions.txt. Prints each break and exits 1 when any is
// found, or when a listed exception no longer occurs.
// Usage: include_layers_check <source root> <exceptions file>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The layers of the library, lowest first: a path prefix and its rank.
struct Layer {
    std::string_view prefix;
    int rank;
};

constexpr int kPublicHeader = 0;
constexpr int kBoundary = 4;

constexpr std::array kLayers{
    Layer{"dal/core/qvtr_dal.h", kPublicHeader},
    Layer{"dal/core/qvtr_dal_exports.h", kPublicHeader},
    Layer{"dal/core/qvtr_dal_status.h", kPublicHeader},
    Layer{"dal/core/log/", 1},
    Layer{"dal/core/status/", 1},
    Layer{"dal/core/json/", 1},
    Layer{"dal/core/queue/", 1},
    Layer{"dal/core/ring/", 1},
    Layer{"dal/core/timer/", 1},
    Layer{"dal/core/catalog/", 1},
    Layer{"dal/link/", 2},
    Layer{"dal/analysis/", 2},
    Layer{"dal/core/ctrl/", 3},
    Layer{"dal/core/root/", 3},
    Layer{"dal/core/api/", kBoundary},
    Layer{"dal/core/entry/", kBoundary},
};

constexpr std::array kRankNames{"the public header", "the core foundation", "link and analysis",
                                "device control and the root object", "the C boundary"};

// The folders whose files are checked.
constexpr std::array kScannedFolders{"dal", "cli", "gui", "sim", "client", "platform", "tests", "bench", "fuzz"};

// What the programs may include of the library: the public header and their own copies.
constexpr std::array kProgramFolders{"cli/", "gui/"};
constexpr std::array kProgramMayInclude{"dal/core/qvtr_dal.h",
                                        "dal/core/qvtr_dal_exports.h",
                                        "dal/core/qvtr_dal_status.h",
                                        "dal/core/catalog/",
                                        "dal/core/log/",
                                        "dal/core/timer/"};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::optional<int> RankOf(const std::string& path) {
    for (const Layer& layer : kLayers)
        if (StartsWith(path, layer.prefix)) return layer.rank;
    return std::nullopt;
}

bool IsSourceFile(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".hpp" || extension == ".cpp" || extension == ".c";
}

// The quoted or angled includes of one file, as written.
std::vector<std::string> IncludesOf(const fs::path& file) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::vector<std::string> includes;
    std::ifstream in(file);
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_search(line, match, kInclude)) includes.push_back(match[1].str());
    return includes;
}

using Exception = std::pair<std::string, std::string>;

std::set<Exception> ReadExceptions(const fs::path& file, bool& ok) {
    std::set<Exception> exceptions;
    std::ifstream in(file);
    ok = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Exception exception;
        if (fields >> exception.first >> exception.second) exceptions.insert(exception);
    }
    return exceptions;
}

// The break of one include, or nothing when it keeps the order.
std::optional<std::string> Break(const std::string& from, const std::string& to) {
    const std::optional<int> toRank = RankOf(to);
    const std::optional<int> fromRank = RankOf(from);
    const bool toLibrary = StartsWith(to, "dal/");
    if (toRank && *toRank == kBoundary && !(fromRank && *fromRank == kBoundary))
        return "only the C boundary includes its own files";
    if (fromRank) {
        if (toRank && *toRank > *fromRank)
            return std::string(kRankNames[*fromRank]) + " may not use " + kRankNames[*toRank];
        if (!toLibrary && !StartsWith(to, "platform/") && fs::path(to).has_parent_path() &&
            std::any_of(kScannedFolders.begin(), kScannedFolders.end(),
                        [&](std::string_view folder) { return StartsWith(to, std::string(folder) + "/"); }))
            return "the library includes a program or a test";
        if (toLibrary && !toRank) return "a library file outside every layer";
    }
    const bool fromProgram = std::any_of(kProgramFolders.begin(), kProgramFolders.end(),
                                         [&](std::string_view folder) { return StartsWith(from, folder); });
    if (fromProgram && toLibrary &&
        std::none_of(kProgramMayInclude.begin(), kProgramMayInclude.end(),
                     [&](std::string_view allowed) { return StartsWith(to, allowed); }))
        return "a program includes more of the library than the public header and its own copies";
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: include_layers_check <source root> <exceptions file>\n");
        return 2;
    }
    const fs::path root = argv[1];
    bool exceptionsRead = false;
    const std::set<Exception> exceptions = ReadExceptions(argv[2], exceptionsRead);
    if (!exceptionsRead) {
        std::fprintf(stderr, "include_layers_check: cannot read %s\n", argv[2]);
        return 2;
    }

    std::vector<std::string> files;
    for (const char* folder : kScannedFolders) {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(root / folder, error); !error && it != fs::end(it);
             it.increment(error))
            if (it->is_regular_file() && IsSourceFile(it->path()))
                files.push_back(it->path().lexically_relative(root).generic_string());
    }
    std::sort(files.begin(), files.end());
    if (std::find(files.begin(), files.end(), "dal/core/qvtr_dal.h") == files.end()) {
        std::fprintf(stderr, "include_layers_check: %s is not the source tree\n", argv[1]);
        return 2;
    }

    int breaks = 0;
    std::set<Exception> seen;
    for (const std::string& from : files) {
        for (const std::string& to : IncludesOf(root / from)) {
            std::optional<std::string> reason = Break(from, to);
            if (!reason) continue;
            if (exceptions.count({from, to}) != 0) {
                seen.insert({from, to});
                continue;
            }
            std::printf("%s includes %s: %s\n", from.c_str(), to.c_str(), reason->c_str());
            ++breaks;
        }
    }
    for (const Exception& exception : exceptions) {
        if (seen.count(exception) != 0) continue;
        std::printf("%s no longer includes %s against the order: take it out of the exceptions\n",
                    exception.first.c_str(), exception.second.c_str());
        ++breaks;
    }
    std::printf("%zu files checked, %d breaks, %zu known exceptions\n", files.size(), breaks, seen.size());
    return breaks == 0 ? 0 : 1;
}
