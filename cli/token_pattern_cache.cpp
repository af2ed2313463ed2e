// g++ 12 reports a false maybe-uninitialized inside <regex> when built with sanitizers.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "cli/token_pattern_cache.h"

#include <regex>
#include <unordered_map>

namespace qvtr {

struct TokenPatternCache::Compiled {
    // Keyed by the pattern's address, not its text: the same text at two addresses is compiled
    // twice.
    std::unordered_map<const char*, std::regex> patterns;
};

TokenPatternCache::TokenPatternCache() : compiled_(std::make_unique<Compiled>()) {}

TokenPatternCache::~TokenPatternCache() = default;

bool TokenPatternCache::Matches(const char* pattern, const std::string& token) {
    auto found = compiled_->patterns.find(pattern);
    // Compiled on first use only; a pattern that does not compile throws std::regex_error and
    // nothing is stored.
    if (found == compiled_->patterns.end())
        found = compiled_->patterns.emplace(pattern, std::regex(pattern, std::regex::ECMAScript)).first;
    return std::regex_match(token, found->second);
}

}  // namespace qvtr
