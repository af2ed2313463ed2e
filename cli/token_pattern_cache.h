// Whole-token matching against the command table's patterns, each compiled once.
#pragma once

#include <memory>
#include <string>

namespace qvtr {

class TokenPatternCache {
public:
    TokenPatternCache();
    ~TokenPatternCache();
    TokenPatternCache(const TokenPatternCache&) = delete;
    TokenPatternCache& operator=(const TokenPatternCache&) = delete;

    // The pattern is an ECMAScript regular expression from a static table (the text's address
    // keys the cache); the whole token must match it.
    bool Matches(const char* pattern, const std::string& token);

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace qvtr
